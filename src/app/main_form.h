// TMainForm: the main window. It owns the pieces that do the work and joins them: the shown
// device and its job list, the job commands, run control, the connection check, automatic runs,
// the device menu, the auxiliary commands and the program's end. Each piece reaches the window
// only through its own small host interface; the tray and the start-up code come in through the
// public members below.
#pragma once

#include "app/connection_monitor.h"
#include "app/dialog_launchers.h"
#include "app/job_commands.h"
#include "app/main_form_actions.h"
#include "app/main_form_widgets.h"
#include "app/options_command.h"
#include "app/program_end.h"
#include "app/program_settings.h"
#include "app/scheduler.h"
#include "app/window_timers.h"
#include "storage/datadir.h"

#include <QMainWindow>
#include <QPoint>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QWidget;

namespace tervane::common {
class Sleeper;
}
namespace tervane::controls {
class TStreamBar;
}
namespace tervane::device {
class TRapiFunc;
class RapiNotifier;
} // namespace tervane::device
namespace tervane::engine {
class TJobExec;
}
namespace tervane::system {
class PowerControl;
class RecycleBin;
class Registry;
struct AutoStartOptions;
} // namespace tervane::system

namespace tervane::app {

class AuxCommands;
class DeviceMenu;
class HelpPages;
class JobListView;
class MessageBoxes;
class NotificationArea;
class RunControl;
class SaveFileChooser;
class ShownDevice;
class TickClock;
class TOptionForm;
class UrlOpener;

// The objects the window uses but does not own. Those marked optional may stay null.
struct MainFormServices
{
    MessageBoxes* Boxes = nullptr;
    common::Sleeper* Sleeper = nullptr;
    TickClock* Clock = nullptr;
    system::RecycleBin* RecycleBin = nullptr;
    system::Registry* Registry = nullptr;
    // Optional: without it the shutdown offer never powers anything off.
    system::PowerControl* Power = nullptr;
    // Optional: without it Add and Edit do nothing.
    JobEditorLauncher* JobEditor = nullptr;
    // Optional: a plain text viewer stands in.
    ErrorLogViewer* ErrorLog = nullptr;
    // Optional: without it a non-administrator cannot change the registration.
    AdminRequestLauncher* AdminRequest = nullptr;
    // Optional run windows: no detail view, a plain question, no conversion.
    DetailView* Detail = nullptr;
    PauseQuestion* Pause = nullptr;
    ConversionWindow* Conversion = nullptr;
    // Whether the user may write the registration; the registry's answer when empty.
    std::function<bool()> IsAdmin;
    // Optional: the desktop opens files and folders, a file dialog asks where a shortcut goes.
    UrlOpener* Urls = nullptr;
    SaveFileChooser* Files = nullptr;
};

struct MainFormPaths
{
    // The data directory, ending with '/'.
    std::string DataDir;
    // The program the auto-start values start.
    std::string ProgramPath;
    // The device library.
    std::string RapiLibraryPath;
    uint32_t DevicePauseMs = 20;
    // The conversion component is installed.
    bool ConversionInstalled = false;
    // The help pages: their folder (beside the program when empty) and language.
    std::string HelpFolder;
    bool JapaneseHelp = false;
};

class TMainForm final : public QMainWindow,
                        private ConnectionHost,
                        private SchedulerHost,
                        private JobCommandsHost,
                        private ProgramEndHost,
                        private OptionsHost
{
    Q_OBJECT

public:
    TMainForm(MainFormServices services, MainFormPaths paths, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The creation sequence: device binding, settings, working folder, first connection
    // check. False when the program cannot go on (the window is then closing).
    bool Initialize();
    // The options dialog exists from here on (it is created after the main window).
    void CreateOptionForm();
    TOptionForm* OptionForm() const;

    // --- what the tray, the start-up code and tests build on ------------------------------
    device::TRapiFunc& Rapi() { return *m_rapi; }
    MessageBoxes& Boxes() { return *m_services.Boxes; }
    common::Sleeper& Sleeper() { return *m_services.Sleeper; }
    TickClock& Clock() { return *m_services.Clock; }
    const storage::DataDir& Data() const { return m_dataDir; }
    ProgramSettings& Settings() { return m_settings; }
    const MainFormActions& Actions() const { return m_actions; }
    JobListView& JobList() { return *m_widgets.JobList; }

    // The device whose jobs are shown; "-" while none is.
    const std::string& CurrentDevice() const;
    std::string CurrentDeviceFolder() const;
    bool HasCurrentDevice() const;
    bool Connected() const override { return m_connected; }
    void SetConnected(bool connected) override;

    // Status area: device name, progress text, file being worked on, remaining time.
    QLabel& DeviceLabel() { return *m_widgets.DeviceLabel; }
    QLabel& ProgressLabel() { return *m_widgets.ProgressLabel; }
    QLabel& FileLabel() { return *m_widgets.FileLabel; }
    QLabel& RemainingTimeLabel() { return *m_widgets.RemainLabel; }
    QLabel& StatusPicture() { return *m_widgets.StatusPicture; }
    controls::TStreamBar& RunProgress() { return *m_widgets.RunProgress; }
    controls::TStreamBar& FileProgress() { return *m_widgets.FileProgress; }
    QWidget& LedPanel() { return *m_widgets.LedPanel; }
    QWidget& ShutDownPanel() { return *m_widgets.ShutDownPanel; }
    QCheckBox& ShutDownCheck() { return *m_widgets.ShutDownCheck; }

    // Their ticks call ConnectionTimerTick, PeriodicTimerTick and CountdownTimerTick.
    QTimer& ConnectionTimer() { return m_timers.Connection; }
    QTimer& PeriodicTimer() { return m_timers.Periodic; }
    QTimer& CountdownTimer() { return m_timers.Countdown; }

    void SetNotificationArea(NotificationArea* area) { m_notification = area; }
    NotificationArea* Notification() const { return m_notification; }
    // A balloon at the tray icon when the settings allow, titled with the device name.
    void ShowBalloon(int message, bool warning) override;
    void ShowBalloonText(const QString& text, bool warning);

    // --- job list -------------------------------------------------------------------------
    // Makes deviceName current (its folder and marker are created) and lists its jobs.
    // False when the folder cannot be prepared: message 1001 has been shown and the window
    // is closing.
    bool LoadDeviceJobs(const std::string& deviceName);
    void ReloadCurrentDevice();
    bool AnyPeriodicJob() const;
    void RecomputeAnyPeriodicJob();
    void SaveJobOrder();
    const std::vector<std::string>& JobClipboard() const { return m_jobCommands->Clipboard(); }
    void ClearCurrentDevice();

    // --- runs -----------------------------------------------------------------------------
    // Kind 0 automatic, 1 all jobs, 2 the selected rows. Checks the connection first; false
    // when no run was started.
    bool StartRun(int kind) override;
    bool RunActive() const override;
    // Stops the run, or cancels the countdown before an automatic run.
    void StopClick();
    void SetRunningState(bool running) override;
    bool Running() const override { return m_running; }
    bool FirstAutomaticRun() const override { return m_firstAutomaticRun; }
    void SetFirstAutomaticRun(bool first) { m_firstAutomaticRun = first; }
    bool CountdownCancelled() const;
    void SetCountdownCancelled(bool cancelled);

    // --- connection and timers ------------------------------------------------------------
    // Is a device connected and its name read; shows it when it changed.
    bool ConnectionCheck() override;
    void ConnectionTimerTick();
    void PeriodicTimerTick() override;
    void CountdownTimerTick();
    void RestartCountdownBase() override;
    int64_t CountdownBase() const;
    bool RemainingTimeWanted() const override;
    void SetPeriodicCheck(bool on) override;
    // The countdown before an automatic run (a connection change or the interval passed).
    void BeginCountdown() override;
    // Another program asks for the job list to be read again (message 1126).
    void ReloadRequest();
    Scheduler& Schedule() { return *m_scheduler; }
    DeviceMenu& Devices() { return *m_deviceMenu; }
    ConnectionMonitor& Monitor() { return *m_monitor; }
    AuxCommands& Aux() { return *m_aux; }
    HelpPages& Help() { return *m_help; }

    // --- settings, options, registration ---------------------------------------------------
    void LoadSettings();
    // False when the settings file could not be written.
    bool SaveSettings();
    bool SettingsLoaded() const { return m_settingsLoaded; }
    void ShowOptions();
    // Registration result (wParam 1 success): the auto options follow the options dialog.
    void RegistrationResult(int wParam);
    // Writes the registration directly (administrator) or through the credentials dialog.
    void ApplyRegistration(const system::AutoStartOptions& wanted);
    bool IsAdmin() const;
    void ShowToolbar(bool show);
    void ShowCaptions(bool show);

    // --- job commands ---------------------------------------------------------------------
    void AddClick() { m_jobCommands->Add(); }
    void EditClick() { m_jobCommands->Edit(); }
    void DeleteClick() { m_jobCommands->Delete(); }
    void CopyClick() { m_jobCommands->Copy(); }
    void PasteClick() { m_jobCommands->Paste(); }
    void MoveUp() { m_jobCommands->MoveUp(); }
    void MoveDown() { m_jobCommands->MoveDown(); }
    void RunAllClick();
    void RunSelectedClick();
    void UpdateCommandStates() { m_jobCommands->UpdateStates(); }
    void OpenErrorLog(int row, const QPoint& at) { m_jobCommands->OpenErrorLog(row, at); }
    void ShowJobPopup(const QPoint& globalPos) { m_jobCommands->ShowPopup(globalPos); }
    // The last run report of the selected job, or of the named one; says so when there is none.
    void ShowRunReport();
    void ShowRunReportOf(const std::string& jobName);
    // After a run's balloon: the report of the first job of that run that failed, else of its
    // first job.
    void ShowLastRunReport();

    // --- ending ---------------------------------------------------------------------------
    bool Closing() const override { return m_end.Closing(); }
    void SetClosing(bool closing) { m_end.SetClosing(closing); }
    // Ends the program: waits for a run to finish (without stopping it), saves the settings
    // and the job order, and closes the window.
    void EndProgram() override { m_end.End(); }
    // The session ends (SIGTERM, SIGHUP): a running run stops after its current step, then the
    // program ends as through Exit.
    void EndForSignal();

Q_SIGNALS:
    void runStarted();
    void runEnded();
    void runningStateChanged(bool running);
    void connectionChanged(bool connected);
    void periodicCheckChanged(bool on);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // ConnectionHost, SchedulerHost, JobCommandsHost, ProgramEndHost, OptionsHost
    bool ShowDeviceJobs(const std::string& deviceName) override;
    void EndForLostLibrary() override;
    void ConnectionChanged(bool connected) override;
    NotificationArea* Tray() const override { return m_notification; }
    bool CheckingConnection() const override;
    void JobsChanged() override;
    bool HasTrayIcon() const override { return m_notification != nullptr; }
    void HideWindow() override { hide(); }
    void CloseWindow() override;
    void ReleaseForEnd() override;
    void SettingsChanged() override;

    void CreatePieces();
    void ConnectCommands();
    void ReadWindowPlace();
    void OnRunEnded();
    // Closes the window because the program cannot go on.
    void EndForFailure();
    // Keeps the detail view against the window when the settings stick it there.
    void FollowDetailView();

    MainFormServices m_services;
    MainFormPaths m_paths;
    storage::DataDir m_dataDir;
    std::string m_settingsPath;
    std::unique_ptr<device::RapiNotifier> m_rapiNotifier;
    std::unique_ptr<device::TRapiFunc> m_rapi;
    std::unique_ptr<ErrorLogViewer> m_fallbackErrorLog;
    std::unique_ptr<PauseQuestion> m_fallbackPause;
    ProgramSettings m_settings;
    MainFormActions m_actions;
    MainFormWidgets m_widgets;
    WindowTimers m_timers;
    NotificationArea* m_notification = nullptr;

    ShownDevice* m_device = nullptr;
    std::unique_ptr<JobCommands> m_jobCommands;
    std::unique_ptr<RunControl> m_runs;
    DeviceMenu* m_deviceMenu = nullptr;
    Scheduler* m_scheduler = nullptr;
    std::unique_ptr<ConnectionMonitor> m_monitor;
    std::unique_ptr<UrlOpener> m_desktopUrls;
    std::unique_ptr<UrlOpener> m_fallbackUrls;
    std::unique_ptr<SaveFileChooser> m_fallbackFiles;
    std::unique_ptr<HelpPages> m_help;
    AuxCommands* m_aux = nullptr;
    std::unique_ptr<OptionsCommand> m_options;
    ProgramEnd m_end{*this};

    bool m_connected = false;
    bool m_running = false;
    bool m_firstAutomaticRun = true;
    bool m_settingsLoaded = false;
};

} // namespace tervane::app
