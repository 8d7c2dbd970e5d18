// TMainForm: the main window. It lists the jobs of one device, carries the job commands, starts
// runs (one at a time) and shows their progress, and keeps the program settings for its life.
//
// Connection monitoring, scheduling, the device menu and the tray are built on this window:
// they reach it through the public members below (the device binding, the current device,
// "start a run of kind N", "is a run active", the timers, menus and status labels) and come in
// through NotificationArea for the tray.
#pragma once

#include "app/dialog_launchers.h"
#include "app/program_settings.h"
#include "storage/datadir.h"

#include <QMainWindow>
#include <QPoint>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QToolButton;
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
}
namespace tervane::engine {
class TJobExec;
}
namespace tervane::system {
class PowerControl;
class RecycleBin;
class Registry;
struct AutoStartOptions;
}

namespace tervane::app {

class AuxCommands;
class ConnectionMonitor;
class DeviceMenu;
class GuiRunObserver;
class HelpPages;
class JobListView;
class MessageBoxes;
class NotificationArea;
class RegistrationControl;
class RegistrationWatch;
class RunView;
class SaveFileChooser;
class Scheduler;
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

// The window's commands, for menus and tests. Names are the object names.
struct MainFormActions
{
    QMenu* FileMenu = nullptr;
    QMenu* DeviceMenu = nullptr;       // miSelDevice
    QAction* DeleteDevice = nullptr;   // miDeleteDevice
    QAction* Exit = nullptr;           // Exit1
    QMenu* JobMenu = nullptr;
    QAction* RunAll = nullptr;         // Sync1
    QAction* RunSelected = nullptr;    // Sync2
    QAction* Edit = nullptr;
    QAction* Add = nullptr;
    QAction* Delete = nullptr;
    QAction* Copy = nullptr;
    QAction* Paste = nullptr;
    QMenu* ViewMenu = nullptr;
    QAction* ShowToolbar = nullptr;    // ShowToobar
    QAction* ShowCaption = nullptr;
    QMenu* ToolMenu = nullptr;
    QAction* Option = nullptr;         // Option1
    QAction* LogShow = nullptr;
    QAction* OpenPCFolder = nullptr;   // OpenPCFolder1
    QAction* OpenCEFolder = nullptr;   // OpenCEFolder1
    QMenu* ShortcutMenu = nullptr;     // Taskmere
    QAction* MakeShortCut = nullptr;
    QMenu* HelpMenu = nullptr;
    QAction* Help = nullptr;           // Help2
    QAction* Version = nullptr;        // V1
    // The job list's pop-up menu (pmJobControl).
    QMenu* JobPopup = nullptr;
    QAction* JobEdit = nullptr;
    QAction* JobDelete = nullptr;
    QAction* JobCopy = nullptr;
    QAction* JobPaste = nullptr;
    QAction* OpenPCFolderPopup = nullptr; // OpenPCFolder2
    QAction* OpenCEFolderPopup = nullptr; // OpenCEFolder2
    QAction* ItemUp = nullptr;
    QAction* ItemDown = nullptr;
    // Toolbar buttons.
    QToolButton* RunAllButton = nullptr;      // btSync1
    QToolButton* RunSelectedButton = nullptr; // btSync2
    QToolButton* StopButton = nullptr;        // btStop
    QToolButton* OptionButton = nullptr;      // btOption
};

class TMainForm final : public QMainWindow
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
    TOptionForm* OptionForm() const { return m_optionForm; }

    // --- what the scheduling, device menu and tray build on -------------------------------
    device::TRapiFunc& Rapi() { return *m_rapi; }
    MessageBoxes& Boxes() { return *m_services.Boxes; }
    common::Sleeper& Sleeper() { return *m_services.Sleeper; }
    TickClock& Clock() { return *m_services.Clock; }
    const storage::DataDir& Data() const { return m_dataDir; }
    ProgramSettings& Settings() { return m_settings; }
    const MainFormActions& Actions() const { return m_actions; }
    JobListView& JobList() { return *m_jobList; }

    // The device whose jobs are shown; "-" while none is.
    const std::string& CurrentDevice() const { return m_currentDevice; }
    std::string CurrentDeviceFolder() const;
    bool HasCurrentDevice() const;
    bool Connected() const { return m_connected; }
    void SetConnected(bool connected);

    // Status area: device name, progress text, file being worked on, remaining time.
    QLabel& DeviceLabel() { return *m_deviceLabel; }
    QLabel& ProgressLabel() { return *m_progressLabel; }
    QLabel& FileLabel() { return *m_fileLabel; }
    QLabel& RemainingTimeLabel() { return *m_remainLabel; }
    QLabel& StatusPicture() { return *m_statusPicture; }
    controls::TStreamBar& RunProgress() { return *m_runProgress; }
    controls::TStreamBar& FileProgress() { return *m_fileProgress; }
    // The indicator light's place at the right end of the toolbar (pnLed).
    QWidget& LedPanel() { return *m_ledPanel; }
    // Shown during runs when the settings offer it (pnShutDown / cbShutDown).
    QWidget& ShutDownPanel() { return *m_shutDownPanel; }
    QCheckBox& ShutDownCheck() { return *m_shutDownCheck; }

    // Connection check every 4 s, periodic timer 5 s (1 s in the last minute), countdown 5 s
    // before an automatic run. The window switches them as its states ask; their ticks call
    // ConnectionTimerTick, PeriodicTimerTick and CountdownTimerTick.
    QTimer& ConnectionTimer() { return m_connectionTimer; }
    QTimer& PeriodicTimer() { return m_periodicTimer; }
    QTimer& CountdownTimer() { return m_countdownTimer; }

    void SetNotificationArea(NotificationArea* area) { m_notification = area; }
    NotificationArea* Notification() const { return m_notification; }
    // A balloon at the tray icon when the settings allow, titled with the device name.
    void ShowBalloon(int message, bool warning);
    void ShowBalloonText(const QString& text, bool warning);

    // --- job list -------------------------------------------------------------------------
    // Makes deviceName current (its folder and marker are created) and lists its jobs.
    // False when the folder cannot be prepared: message 1001 has been shown and the window
    // is closing.
    bool LoadDeviceJobs(const std::string& deviceName);
    void ReloadCurrentDevice();
    bool AnyPeriodicJob() const { return m_anyPeriodicJob; }
    void RecomputeAnyPeriodicJob();
    // Writes each row's position into its job file as Index.
    void SaveJobOrder();
    const std::vector<std::string>& JobClipboard() const { return m_clipboard; }

    // --- runs -----------------------------------------------------------------------------
    // Kind 0 automatic, 1 all jobs, 2 the selected rows. Checks the connection first; false
    // when no run was started.
    bool StartRun(int kind);
    bool RunActive() const { return m_exec != nullptr; }
    // Stops the run, or cancels the countdown before an automatic run.
    void StopClick();
    void SetRunningState(bool running);
    bool Running() const { return m_running; }
    bool FirstAutomaticRun() const { return m_firstAutomaticRun; }
    void SetFirstAutomaticRun(bool first) { m_firstAutomaticRun = first; }
    bool CountdownCancelled() const { return m_countdownCancelled; }
    void SetCountdownCancelled(bool cancelled) { m_countdownCancelled = cancelled; }

    // --- connection and timers ------------------------------------------------------------
    // Is a device connected and its name read; shows it when it changed.
    bool ConnectionCheck();
    void ConnectionTimerTick();
    void PeriodicTimerTick();
    void CountdownTimerTick();
    // The start of the current periodic interval.
    void RestartCountdownBase();
    int64_t CountdownBase() const { return m_countdownBase; }
    // Periodic check on and a device connected with a periodic job: the remaining time shows.
    bool RemainingTimeWanted() const;
    void SetPeriodicCheck(bool on);
    // The countdown before an automatic run (a connection change or the interval passed).
    void BeginCountdown();
    // Another program asks for the job list to be read again (message 1126).
    void ReloadRequest();
    Scheduler& Schedule() { return *m_scheduler; }
    DeviceMenu& Devices() { return *m_deviceMenu; }
    ConnectionMonitor& Monitor() { return *m_monitor; }
    AuxCommands& Aux() { return *m_aux; }
    HelpPages& Help() { return *m_help; }
    // No device is shown any more ("-", empty list), e.g. after its records were deleted.
    void ClearCurrentDevice();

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
    void AddClick();
    void EditClick();
    void DeleteClick();
    void CopyClick();
    void PasteClick();
    void MoveUp();
    void MoveDown();
    void RunAllClick();
    void RunSelectedClick();
    void UpdateCommandStates();
    // The link in a row's status: the job's error log.
    void OpenErrorLog(int row, const QPoint& at);
    void ShowJobPopup(const QPoint& globalPos);

    // --- ending ---------------------------------------------------------------------------
    bool Closing() const { return m_closing; }
    void SetClosing(bool closing) { m_closing = closing; }
    // Ends the program: waits for a run to finish (without stopping it), saves the settings
    // and the job order, and closes the window.
    void EndProgram();

Q_SIGNALS:
    void runStarted();
    void runEnded();
    void runningStateChanged(bool running);
    void connectionChanged(bool connected);
    void periodicCheckChanged(bool on);

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void BuildActions();
    void BuildMenus();
    void BuildToolbar();
    void BuildStatusArea();
    void ConnectCommands();
    void ApplyWindowPlace();
    void ReadWindowPlace();
    void OnRunEnded();
    void FinishEnd();
    void ReleaseAtClose();
    // Keeps the detail view against the window when the settings stick it there.
    void FollowDetailView();
    void DeleteRowFiles(int row);
    void SwapSelected(int offset);
    // Switches the two timers off while a job dialog is open, and back as they were.
    class TimerPause;

    MainFormServices m_services;
    MainFormPaths m_paths;
    storage::DataDir m_dataDir;
    std::string m_settingsPath;
    std::unique_ptr<device::RapiNotifier> m_rapiNotifier;
    std::unique_ptr<device::TRapiFunc> m_rapi;
    std::unique_ptr<RegistrationControl> m_registration;
    std::unique_ptr<RegistrationWatch> m_registrationWatch;
    std::unique_ptr<ErrorLogViewer> m_fallbackErrorLog;
    std::unique_ptr<PauseQuestion> m_fallbackPause;
    ProgramSettings m_settings;
    MainFormActions m_actions;

    JobListView* m_jobList = nullptr;
    QWidget* m_headPanel = nullptr;
    QWidget* m_ledPanel = nullptr;
    QLabel* m_deviceLabel = nullptr;
    QLabel* m_progressLabel = nullptr;
    QLabel* m_fileLabel = nullptr;
    QLabel* m_remainLabel = nullptr;
    QLabel* m_statusPicture = nullptr;
    controls::TStreamBar* m_runProgress = nullptr;
    controls::TStreamBar* m_fileProgress = nullptr;
    QWidget* m_shutDownPanel = nullptr;
    QCheckBox* m_shutDownCheck = nullptr;
    TOptionForm* m_optionForm = nullptr;
    NotificationArea* m_notification = nullptr;

    QTimer m_connectionTimer;
    QTimer m_periodicTimer;
    QTimer m_countdownTimer;
    QObject* m_runContext = nullptr;

    std::unique_ptr<RunView> m_runView;
    std::unique_ptr<GuiRunObserver> m_runObserver;
    std::unique_ptr<engine::TJobExec> m_exec;
    DeviceMenu* m_deviceMenu = nullptr;
    Scheduler* m_scheduler = nullptr;
    std::unique_ptr<ConnectionMonitor> m_monitor;
    std::unique_ptr<UrlOpener> m_desktopUrls;
    std::unique_ptr<UrlOpener> m_fallbackUrls;
    std::unique_ptr<SaveFileChooser> m_fallbackFiles;
    std::unique_ptr<HelpPages> m_help;
    AuxCommands* m_aux = nullptr;

    std::string m_currentDevice = storage::kNoDeviceName;
    std::vector<std::string> m_clipboard;
    QPoint m_popupPos;
    int64_t m_countdownBase = 0;
    bool m_connected = false;
    bool m_running = false;
    bool m_anyPeriodicJob = false;
    bool m_firstAutomaticRun = true;
    bool m_countdownCancelled = false;
    bool m_closing = false;
    bool m_endPending = false;
    bool m_settingsLoaded = false;
    bool m_destroying = false;
    bool m_released = false;
    // The shutdown offer was made for the run now going on.
    bool m_shutDownOffered = false;
    bool m_optionFormPlaced = false;
};

} // namespace tervane::app
