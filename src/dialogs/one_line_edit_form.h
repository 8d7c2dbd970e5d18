// TOneLineEditForm: one file pattern or one relative folder typed by the user. Created for one
// use; OK checks the text by the mode and keeps the dialog open when it is refused.
#pragma once

#include "dialogs/dialog_prompts.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace tervane::dialogs {

// The message refusing text in mode (1068 or 1069), or 0 when it is accepted.
int CheckOneLine(const QString& text, OneLineMode mode);

class TOneLineEditForm final : public QDialog
{
    Q_OBJECT

public:
    TOneLineEditForm(DialogPrompts& prompts, const QString& caption, OneLineMode mode,
                     const QString& text, QWidget* owner = nullptr);

    QString Text() const;
    QLineEdit* Edit() const { return m_edit1; }
    QPushButton* OkButton() const { return m_btOk; }

    // OK: accepts when the text passes, else shows the message and stays.
    void OkClick();

private:
    DialogPrompts& m_prompts;
    OneLineMode m_mode;
    QLineEdit* m_edit1 = nullptr;
    QPushButton* m_btOk = nullptr;
    QPushButton* m_btCancel = nullptr;
};

} // namespace tervane::dialogs
