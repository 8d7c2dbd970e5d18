// Every message box of the program goes through MessageBoxes, so that tests answer them.
#pragma once

#include <QString>

class QWidget;

namespace tervane::app {

enum class BoxIcon
{
    None,
    Information,
    Warning,
    Error,
};

enum class BoxButtons
{
    Ok,
    OkCancel,
    YesNo,
    // Yes and No with No as the default: Enter or closing the box does not go ahead.
    YesNoDefaultNo,
};

enum class BoxAnswer
{
    Ok,
    Cancel,
    Yes,
    No,
};

class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;
    // Modal; returns the button the user chose (closing the box counts as Cancel or No).
    virtual BoxAnswer Show(QWidget* parent, const QString& caption, const QString& text,
                           BoxIcon icon, BoxButtons buttons) = 0;
    virtual void Beep() = 0;
};

// QMessageBox.
class QtMessageBoxes final : public MessageBoxes
{
public:
    BoxAnswer Show(QWidget* parent, const QString& caption, const QString& text, BoxIcon icon,
                   BoxButtons buttons) override;
    void Beep() override;
};

// The error stream, for roles that run without a display: nothing is asked, Ok and No answer.
class StreamMessageBoxes final : public MessageBoxes
{
public:
    BoxAnswer Show(QWidget* parent, const QString& caption, const QString& text, BoxIcon icon,
                   BoxButtons buttons) override;
    void Beep() override {}
};

// The captions the program uses for its boxes.
QString ProgramCaption(); // "Tervane"
QString ErrorCaption();   // "Error"
QString WarningCaption(); // "Warning"

} // namespace tervane::app
