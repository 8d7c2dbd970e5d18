// TOptionForm: the options dialog. Two pages: the periodic check, its interval, the log size
// and the auto start / auto end registration; then the view options. It only shows and
// collects values; the main window takes them over on OK.
#pragma once

#include "app/program_settings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace tervane::app {

class MessageBoxes;

class TOptionForm final : public QDialog
{
    Q_OBJECT

public:
    explicit TOptionForm(MessageBoxes& boxes, QWidget* parent = nullptr);

    // Fills the controls from the run-time settings; a wait above 600 seconds is lowered to
    // 600 in settings too. Never warns.
    void Fill(ProgramSettings& settings, bool isAdmin);

    bool PeriodicalCheck() const;
    // hours * 3600 + minutes * 60
    int IntervalSec() const;
    int LogLines() const;
    bool AutoStart() const;
    bool AutoEnd() const;
    bool ExecWait() const;
    // The seconds field as it stands (also when the wait is off).
    int WaitSeconds() const;
    bool BalloonHint() const;
    bool DetailView() const;
    int StickAt() const;
    bool ShutDown() const;
    // Percent, 0 to 100; 0 turns the guard against mass deletion off.
    int MassDeleteGuard() const;

    // Where the dialog goes the first time: the stored place, else 50 pixels right of and below
    // the owner's top-left corner; kept inside the desktop.
    void Place(const WindowPlace& stored, const QWidget* owner);

    QCheckBox& PeriodicalBox() { return *m_periodical; }
    QSpinBox& HourBox() { return *m_hour; }
    QSpinBox& MinuteBox() { return *m_minute; }
    QSpinBox& LogLinesBox() { return *m_logLines; }
    QCheckBox& AutoStartBox() { return *m_autoStart; }
    QCheckBox& ExecWaitBox() { return *m_execWait; }
    QSpinBox& WaitSecBox() { return *m_waitSec; }
    QCheckBox& AutoEndBox() { return *m_autoEnd; }
    QCheckBox& BalloonHintBox() { return *m_balloonHint; }
    QCheckBox& DetailViewBox() { return *m_detailView; }
    QComboBox& StickModeBox() { return *m_stickMode; }
    QCheckBox& ShutDownBox() { return *m_shutDown; }
    QSpinBox& MassDeleteGuardBox() { return *m_massDeleteGuard; }
    QWidget& IntervalPanel() { return *m_intervalPanel; }
    QTabWidget& Pages() { return *m_pages; }
    QPushButton& HelpButton() { return *m_help; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* BuildMainPage();
    QWidget* BuildViewPage();
    void PeriodicalClicked();
    void HourChanged();
    void MinuteChanged();
    void AutoStartClicked();
    void ExecWaitClicked();
    void DetailViewClicked();
    void AdminWarning();
    void EnableAutoControls();

    MessageBoxes& m_boxes;
    bool m_isAdmin = false;
    bool m_warned = false;
    bool m_filling = false;

    QTabWidget* m_pages = nullptr;
    QCheckBox* m_periodical = nullptr;
    QWidget* m_intervalPanel = nullptr;
    QSpinBox* m_hour = nullptr;
    QSpinBox* m_minute = nullptr;
    QSpinBox* m_logLines = nullptr;
    QCheckBox* m_autoStart = nullptr;
    QCheckBox* m_execWait = nullptr;
    QSpinBox* m_waitSec = nullptr;
    QCheckBox* m_autoEnd = nullptr;
    QCheckBox* m_balloonHint = nullptr;
    QCheckBox* m_detailView = nullptr;
    QLabel* m_stickLabel = nullptr;
    QComboBox* m_stickMode = nullptr;
    QCheckBox* m_shutDown = nullptr;
    QSpinBox* m_massDeleteGuard = nullptr;
    QPushButton* m_help = nullptr;
};

} // namespace tervane::app
