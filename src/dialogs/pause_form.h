// TPauseForm: the question before a job whose option asks for it, with a choice per conflict of
// the job. Not modal; the answer goes to the run through a PauseAnswer. Created for one question
// and destroyed after it.
#pragma once

#include "engine/run_observer.h"

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace tervane::storage {
class IniFile;
}

namespace tervane::dialogs {

class TPauseForm final : public QDialog
{
    Q_OBJECT

public:
    // settings: the program settings file, where PauseFormPos is kept (may be null). The place
    // is read here and written back by the destructor; without one the form centres on owner.
    TPauseForm(const std::string& jobName, int itemCount, engine::PauseAnswer& answer,
               storage::IniFile* settings, QWidget* owner = nullptr);
    ~TPauseForm() override;

    // Shows the question without waiting (answer.DialogOpen is expected to be set by the run).
    void Ask();

    // The text shown: message 1219 with the name and the count.
    QString QuestionText() const;
    QLabel* Label() const { return m_label; }
    QPushButton* OkButton() const { return m_btOK; }
    QPushButton* CancelButton() const { return m_btCancel; }
    // One choice per conflict of the job, in the order of answer.Conflicts: PC wins, device
    // wins, skip this time; the rule's choice is preset.
    const std::vector<QComboBox*>& ConflictChoices() const { return m_choices; }

    // Every way of closing ends here: OK answers yes, anything else no (QDialog turns the title
    // bar's close button and Escape into reject()).
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Relayout();

    engine::PauseAnswer& m_answer;
    storage::IniFile* m_settings;
    QLabel* m_icon = nullptr;
    QWidget* m_panel = nullptr;
    QLabel* m_label = nullptr;
    QWidget* m_buttonBar = nullptr;
    QPushButton* m_btOK = nullptr;
    QPushButton* m_btCancel = nullptr;
    QString m_text;
    std::vector<QComboBox*> m_choices;
};

} // namespace tervane::dialogs
