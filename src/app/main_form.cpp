/*
 * Ties the main window's parts together: it creates the pieces for the shown device, job commands,
 * runs, connection, schedule and options, and gives them pointers to its own settings, timers,
 * widgets and actions. Many methods only pass a call on to the piece concerned. The constructor
 * builds everything, then Initialize opens the device library, reads the settings and starts the
 * connection timer. A run goes from StartRun to RunControl and comes back through OnRunEnded, with
 * SetRunningState switching the controls at both ends. Closing is decided by m_end, which
 * closeEvent asks.
 */
#include "app/main_form.h"

#include "app/aux_commands.h"
#include "app/aux_services.h"
#include "app/device_menu.h"
#include "app/fallback_dialogs.h"
#include "app/fallback_url_opener.h"
#include "app/help_pages.h"
#include "app/job_list_view.h"
#include "app/main_form_layout.h"
#include "app/message_boxes.h"
#include "app/message_text.h"
#include "app/notification_area.h"
#include "app/options_command.h"
#include "app/options_dialog.h"
#include "app/run_control.h"
#include "app/run_report_window.h"
#include "app/run_view.h"
#include "app/scheduler_light.h"
#include "app/shown_device.h"
#include "app/status_look.h"
#include "app/tick_clock.h"
#include "controls/stream_bar.h"
#include "device/rapi_func.h"
#include "engine/job_exec.h"
#include "storage/ini_file.h"
#include "storage/job_folder.h"
#include "storage/run_report.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QToolButton>

#include <algorithm>

namespace tervane::app {

namespace {

constexpr int kMsgSearchingTargets = 1013;
constexpr int kMsgSynchronizing = 1016;
constexpr int kMsgSyncStopped = 1025;
constexpr int kMsgConnected = 1053;
constexpr int kMsgSyncEnds = 1105;

constexpr int kBalloonSeconds = 10;

// The binding's failures as message boxes of the main window.
class BoxRapiNotifier final : public device::RapiNotifier
{
public:
    // Both are borrowed. The window owns this notifier and passes itself as owner, so the boxes
    // appear over it.
    BoxRapiNotifier(MessageBoxes& boxes, QWidget* owner) : m_boxes(boxes), m_owner(owner) {}
    void ShowError(const std::string& text) override
    {
        m_boxes.Show(m_owner, ErrorCaption(), ToQ(text), BoxIcon::Error, BoxButtons::Ok);
    }
    void ShowPlain(const std::string& text) override
    {
        m_boxes.Show(m_owner, ProgramCaption(), ToQ(text), BoxIcon::None, BoxButtons::Ok);
    }

private:
    MessageBoxes& m_boxes;
    QWidget* m_owner;
};

} // namespace

// Missing services are replaced before CreatePieces copies the pointers into its setup structures;
// a replacement made later would not reach the pieces. The layout also has to come first, because
// the pieces are given its widgets and actions.
TMainForm::TMainForm(MainFormServices services, MainFormPaths paths, QWidget* parent)
    : QMainWindow(parent), m_services(std::move(services)), m_paths(std::move(paths)),
      m_dataDir(m_paths.DataDir), m_settingsPath(m_dataDir.SettingsPath())
{
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(ProgramCaption());
    // The notifier is made before the binding, which is handed a reference to it.
    m_rapiNotifier = std::make_unique<BoxRapiNotifier>(*m_services.Boxes, this);
    m_rapi = std::make_unique<device::TRapiFunc>(*m_rapiNotifier, *m_services.Sleeper,
                                                 m_paths.RapiLibraryPath, m_paths.DevicePauseMs);
    if (m_services.ErrorLog == nullptr) {
        m_fallbackErrorLog = std::make_unique<PlainErrorLogViewer>();
        m_services.ErrorLog = m_fallbackErrorLog.get();
    }
    if (m_services.Pause == nullptr) {
        m_fallbackPause = std::make_unique<PlainPauseQuestion>();
        m_services.Pause = m_fallbackPause.get();
    }
    if (m_services.Urls == nullptr) {
        m_desktopUrls = std::make_unique<DesktopUrlOpener>();
        m_services.Urls = m_desktopUrls.get();
    }
    // Without a desktop opener, pages and logs show in a window of our own.
    m_fallbackUrls = std::make_unique<FallbackUrlOpener>(*m_services.Urls, *m_services.Boxes, this);
    // The wrapper is already bound to the opener found above, so replacing the pointer does not
    // make it wrap itself. From here on every piece that opens a page goes through the wrapper.
    m_services.Urls = m_fallbackUrls.get();
    if (m_services.Files == nullptr) {
        m_fallbackFiles = std::make_unique<DialogSaveFileChooser>();
        m_services.Files = m_fallbackFiles.get();
    }

    BuildMainFormLayout(*this, m_actions, m_widgets);
    CreatePieces();
    ConnectCommands();

    resize(620, 400);
    // These calls use the settings' built-in values; LoadSettings repeats them with the stored
    // ones. They must follow CreatePieces, because SetRunningState can reach the scheduler.
    ShowToolbar(m_settings.ToolBarShow);
    ShowCaptions(m_settings.CaptionShow);
    SetRunningState(false);
    UpdateCommandStates();
}

TMainForm::~TMainForm()
{
    // The tick handlers call into m_scheduler and m_monitor, so the timers fall silent before any
    // piece is taken down.
    m_timers.Connection.stop();
    m_timers.Periodic.stop();
    m_timers.Countdown.stop();
    // A run still going on ends here, while the window it reports to exists.
    m_runs.reset();
}

void TMainForm::CreatePieces()
{
    // The shown device comes first because the commands, runs, device menu, scheduler, monitor and
    // auxiliary commands are all given its pointer.
    m_device = new ShownDevice(m_dataDir, *m_widgets.JobList, *m_widgets.DeviceLabel,
                               *m_services.Boxes, *this);
    // The handler reaches m_scheduler, which is made further down. No jobs may therefore be listed
    // before CreatePieces has finished.
    connect(m_device, &ShownDevice::jobsListed, this, [this] {
        RestartCountdownBase();
        UpdateCommandStates();
    });
    connect(m_device, &ShownDevice::cannotGoOn, this, &TMainForm::EndForFailure);

    JobCommandsSetup commands;
    commands.JobList = m_widgets.JobList;
    commands.Actions = &m_actions;
    commands.Timers = &m_timers;
    commands.Device = m_device;
    commands.Boxes = m_services.Boxes;
    commands.ErrorLog = m_services.ErrorLog;
    commands.JobEditor = m_services.JobEditor;
    // The window is passed in two parts: as the host that answers questions about its state, and
    // as the plain widget the commands belong to.
    JobCommandsHost& commandsHost = *this;
    m_jobCommands = std::make_unique<JobCommands>(commandsHost, commands, *this);

    RunControlSetup runs;
    runs.Window = this;
    runs.Widgets = &m_widgets;
    runs.Rapi = m_rapi.get();
    runs.Sleeper = m_services.Sleeper;
    runs.RecycleBin = m_services.RecycleBin;
    runs.Boxes = m_services.Boxes;
    runs.Power = m_services.Power;
    runs.Data = &m_dataDir;
    runs.Device = m_device;
    runs.Settings = &m_settings;
    // The callbacks look up m_notification when they are called, not now. The notification area
    // may thus be set later or be absent, in which case the text is dropped.
    runs.WarningBalloon = [this](const QString& text) { ShowBalloonText(text, true); };
    runs.NowMs = [this] { return m_services.Clock->NowMs(); };
    runs.ProgressShown = [this](const QString& text) {
        if (m_notification != nullptr)
            m_notification->SetProgressTip(text);
    };
    // The pause question cannot be null here, since the constructor supplied one.
    m_runs = std::make_unique<RunControl>(
        runs, RunWindows{m_services.Detail, m_services.Pause, m_services.Conversion});
    connect(m_runs.get(), &RunControl::ended, this, &TMainForm::OnRunEnded);

    DeviceMenuSetup devices;
    devices.Window = this;
    devices.Actions = &m_actions;
    devices.Data = &m_dataDir;
    devices.Boxes = m_services.Boxes;
    devices.Device = m_device;
    // A callback rather than a copied value, so the menu sees the connection as it is at the
    // moment it asks.
    devices.Connected = [this] { return m_connected; };
    m_deviceMenu = new DeviceMenu(devices);
    connect(m_deviceMenu, &DeviceMenu::cannotGoOn, this, &TMainForm::EndForFailure);

    SchedulerSetup schedule;
    schedule.Window = this;
    schedule.Settings = &m_settings;
    schedule.Widgets = &m_widgets;
    schedule.Timers = &m_timers;
    schedule.Device = m_device;
    schedule.Clock = m_services.Clock;
    m_scheduler = new Scheduler(*this, schedule, this);
    // The light hears every SetPeriodicCheck, including the one in LoadSettings that gives it its
    // first stored value.
    connect(this, &TMainForm::periodicCheckChanged, &m_scheduler->Light(), &IndicatorLight::SetOn);

    ConnectionMonitorSetup monitor;
    monitor.Rapi = m_rapi.get();
    monitor.Sleeper = m_services.Sleeper;
    monitor.Settings = &m_settings;
    monitor.Actions = &m_actions;
    monitor.Widgets = &m_widgets;
    monitor.ConnectionTimer = &m_timers.Connection;
    monitor.Device = m_device;
    ConnectionHost& monitorHost = *this;
    m_monitor = std::make_unique<ConnectionMonitor>(monitorHost, monitor);

    const QString programFolder = QFileInfo(ToQ(m_paths.ProgramPath)).absolutePath();
    // An empty help folder means the default one, worked out from the program's folder.
    m_help = std::make_unique<HelpPages>(
        m_paths.HelpFolder.empty() ? DefaultHelpFolder(programFolder) : ToQ(m_paths.HelpFolder),
        m_paths.JapaneseHelp, *m_services.Urls);
    AuxCommandsSetup aux;
    aux.Window = this;
    aux.Actions = &m_actions;
    aux.JobList = m_widgets.JobList;
    aux.Device = m_device;
    aux.Data = &m_dataDir;
    aux.Boxes = m_services.Boxes;
    aux.Rapi = m_rapi.get();
    aux.Sleeper = m_services.Sleeper;
    aux.Timers = &m_timers;
    aux.AfterPause = [this] { UpdateCommandStates(); };
    aux.Urls = m_services.Urls;
    aux.Files = m_services.Files;
    aux.Help = m_help.get();
    aux.Registry = m_services.Registry;
    aux.ProgramFolder = programFolder;
    aux.ProgramFile = ToQ(m_paths.ProgramPath);
    aux.RapiLibraryPath = m_paths.RapiLibraryPath;
    m_aux = new AuxCommands(aux);

    OptionsCommandSetup options;
    options.Window = this;
    options.Settings = &m_settings;
    options.Timers = &m_timers;
    options.Boxes = m_services.Boxes;
    options.Registry = m_services.Registry;
    options.ProgramPath = m_paths.ProgramPath;
    options.IsAdmin = m_services.IsAdmin;
    options.AdminRequest = m_services.AdminRequest;
    // The callback uses m_aux, so the auxiliary commands have to exist before an options form is
    // created.
    options.FormCreated = [this](TOptionForm& form) { m_aux->AttachOptionsHelp(form); };
    OptionsHost& optionsHost = *this;
    m_options = std::make_unique<OptionsCommand>(optionsHost, std::move(options));
}

void TMainForm::ConnectCommands()
{
    // A command's menu entry and toolbar button lead to the same slot, so both follow the same
    // checks.
    MainFormActions& a = m_actions;
    connect(a.RunAll, &QAction::triggered, this, &TMainForm::RunAllClick);
    connect(a.RunAllButton, &QToolButton::clicked, this, &TMainForm::RunAllClick);
    connect(a.RunSelected, &QAction::triggered, this, &TMainForm::RunSelectedClick);
    connect(a.RunSelectedButton, &QToolButton::clicked, this, &TMainForm::RunSelectedClick);
    connect(a.StopButton, &QToolButton::clicked, this, &TMainForm::StopClick);
    connect(a.Option, &QAction::triggered, this, &TMainForm::ShowOptions);
    connect(a.OptionButton, &QToolButton::clicked, this, &TMainForm::ShowOptions);
    // The signal carries the new check mark as the show argument. Qt emits triggered for the
    // user's action but not for setChecked, so ShowToolbar can set the mark without calling itself
    // again.
    connect(a.ShowToolbar, &QAction::triggered, this, &TMainForm::ShowToolbar);
    connect(a.ShowCaption, &QAction::triggered, this, &TMainForm::ShowCaptions);
    connect(a.Exit, &QAction::triggered, this, &TMainForm::EndProgram);
    connect(a.RunReport, &QAction::triggered, this, &TMainForm::ShowRunReport);
    // The row is turned into the job's name at once, because report files are found by name.
    connect(m_widgets.JobList, &JobListView::reportLinkClicked, this,
            [this](int row) { ShowRunReportOf(m_widgets.JobList->Caption(row)); });
    connect(&m_timers.Connection, &QTimer::timeout, this, &TMainForm::ConnectionTimerTick);
    connect(&m_timers.Periodic, &QTimer::timeout, this, &TMainForm::PeriodicTimerTick);
    connect(&m_timers.Countdown, &QTimer::timeout, this, &TMainForm::CountdownTimerTick);
}

// ---------------------------------------------------------------------------------------------
// Creation sequence and settings

bool TMainForm::Initialize()
{
    // Stays true until the first run has ended and is handed to RunControl with each start.
    m_firstAutomaticRun = true;
    m_jobCommands->ClearClipboard();
    if (!m_rapi->RapiInit()) {
        EndForFailure();
        return false;
    }
    try {
        m_widgets.ProgressLabel->clear();
        if (m_notification != nullptr)
            m_notification->SetTrayState(TrayState::NotConnected);
        // A failure here returns without calling EndForFailure; that is reached through the menu's
        // cannotGoOn signal.
        if (!m_deviceMenu->Rebuild())
            return false;
        LoadSettings();
        // Loading the last device's jobs can raise cannotGoOn, which starts the end of the program
        // from inside LoadSettings. The flag is the only sign of it here.
        if (Closing())
            return false;
        // A stored version of 0 is passed over; the library update runs only for a nonzero version
        // below the limit.
        if (m_settings.ProgramVersion != 0 && m_settings.ProgramVersion < kUpdateBelowVersion)
            m_aux->RunUpdateLibrary();
        m_dataDir.PrepareWorkFolder();
        // The first check is made at once instead of waiting for the timer's first tick. Its
        // result is not used, because starting without a connected device is no failure.
        ConnectionCheck();
        m_timers.Connection.start();
    } catch (const std::exception&) {
        EndForFailure();
        return false;
    }
    // The connection check can also end the program, through EndForLostLibrary, so success is
    // decided only now.
    return !Closing();
}

void TMainForm::EndForFailure()
{
    // The flag is raised first because close() delivers closeEvent before it returns. Callers such
    // as Initialize also look at it after steps that may end up here.
    SetClosing(true);
    close();
}

void TMainForm::CreateOptionForm()
{
    m_options->CreateForm();
}

TOptionForm* TMainForm::OptionForm() const
{
    return m_options->Form();
}

void TMainForm::ShowOptions()
{
    m_options->Show();
}

bool TMainForm::IsAdmin() const
{
    return m_options->IsAdmin();
}

void TMainForm::ApplyRegistration(const system::AutoStartOptions& wanted)
{
    m_options->ApplyRegistration(wanted);
}

void TMainForm::RegistrationResult(int wParam)
{
    m_options->RegistrationResult(wParam);
}

void TMainForm::LoadSettings()
{
    const storage::IniFile file(m_settingsPath);
    m_settings.Load(file);
    // Set only once Load has returned. If reading throws, the flag stays false and neither
    // ReleaseForEnd nor SettingsChanged writes the file.
    m_settingsLoaded = true;
    ReadWindowPlace();
    m_widgets.JobList->SetColumnWidths({m_settings.ColumnNameWidth, m_settings.ColumnPathWidth,
                                        m_settings.ColumnModeWidth, m_settings.ColumnStatusWidth});
    ShowToolbar(m_settings.ToolBarShow);
    ShowCaptions(m_settings.CaptionShow);
    // Starts the periodic timer when the stored setting is on, and tells the light.
    SetPeriodicCheck(m_settings.PeriodicalCheck);

    m_options->CheckRegistrationAtStart();

    if (!m_settings.LastDeviceName.empty()) {
        std::vector<std::string> devices;
        // The last device is shown again only if its folder still exists; otherwise the window
        // starts with no device.
        m_dataDir.ListDeviceFolders(devices);
        // The folders carry mapped names: a device named "A/B" lives in folder "A_B".
        const std::string folder = storage::DeviceFolderName(m_settings.LastDeviceName);
        for (const std::string& device : devices) {
            if (device == folder) {
                // The load takes the device's own name, "A/B" in the example above, not the name
                // of the folder it was matched by.
                LoadDeviceJobs(m_settings.LastDeviceName);
                break;
            }
        }
    }
}

bool TMainForm::SaveSettings()
{
    // x() and y() include the window frame, as move() expects, while width() and height() leave it
    // out, as resize() does. ReadWindowPlace can therefore put the values back unchanged.
    m_settings.MainFormPos = {x(), y()};
    m_settings.MainFormSize = {width(), height()};
    // A window that is hidden or minimized now is saved as not shown, and ReadWindowPlace then
    // starts it minimized.
    m_settings.MainFormShow = isVisible() && !isMinimized();
    const auto widths = m_widgets.JobList->ColumnWidths();
    m_settings.ColumnNameWidth = widths[kColumnName];
    m_settings.ColumnPathWidth = widths[kColumnPath];
    m_settings.ColumnModeWidth = widths[kColumnMode];
    m_settings.ColumnStatusWidth = widths[kColumnStatus];
    // From here on these locals hide the window's own x() and y(), so its place has to be read
    // above them.
    int x = 0;
    int y = 0;
    if (m_services.JobEditor != nullptr && m_services.JobEditor->Place(x, y))
        m_settings.JobFormPos = {x, y};
    m_options->KeepFormPlace();
    m_settings.LastDeviceName = HasCurrentDevice() ? m_device->Name() : std::string();
    try {
        storage::IniFile file(m_settingsPath);
        m_settings.Save(file);
    } catch (const storage::IniWriteError&) {
        return false;
    }
    return true;
}

void TMainForm::ReadWindowPlace()
{
    // The size comes first because the fitting below uses width() and height().
    if (m_settings.MainFormSize.HasSize())
        resize(m_settings.MainFormSize.Width, m_settings.MainFormSize.Height);
    if (m_settings.MainFormPos.HasPosition()) {
        QPoint place(m_settings.MainFormPos.X, m_settings.MainFormPos.Y);
        const QScreen* screen = QGuiApplication::screenAt(place);
        // A place that lies on no present screen is fitted into the primary one.
        if (screen == nullptr)
            screen = QGuiApplication::primaryScreen();
        if (screen != nullptr) {
            const QRect desktop = screen->availableGeometry();
            // On a desktop whose right edge is 1919, a window 620 wide stored at x 1500 would
            // reach 2120, so it moves to 1299. The left and top limits are applied last: a window
            // larger than the screen keeps its upper left corner in view.
            if (place.x() + width() > desktop.right())
                place.setX(desktop.right() - width());
            if (place.y() + height() > desktop.bottom())
                place.setY(desktop.bottom() - height());
            // A place on a screen that is gone, or above and left of this one, comes back too.
            place.setX(std::max(place.x(), desktop.left()));
            place.setY(std::max(place.y(), desktop.top()));
        }
        move(place);
    }
    if (!m_settings.MainFormShow)
        setWindowState(windowState() | Qt::WindowMinimized);
}

void TMainForm::ShowToolbar(bool show)
{
    m_settings.ToolBarShow = show;
    m_actions.ShowToolbar->setChecked(show);
    m_widgets.HeadPanel->setVisible(show);
    // The captions belong to the toolbar, so their menu entry is of use only while the toolbar is
    // shown.
    m_actions.ShowCaption->setEnabled(show);
}

void TMainForm::ShowCaptions(bool show)
{
    m_settings.CaptionShow = show;
    ShowToolbarCaptions(m_actions, *m_widgets.HeadPanel, show);
}

// ---------------------------------------------------------------------------------------------
// Shown device

const std::string& TMainForm::CurrentDevice() const
{
    return m_device->Name();
}

std::string TMainForm::CurrentDeviceFolder() const
{
    return m_device->Folder();
}

bool TMainForm::HasCurrentDevice() const
{
    return m_device->Has();
}

void TMainForm::SetConnected(bool connected)
{
    // This sets the flag and the commands only. The connectionChanged signal is sent separately,
    // by ConnectionChanged.
    m_connected = connected;
    UpdateCommandStates();
}

bool TMainForm::LoadDeviceJobs(const std::string& deviceName)
{
    return m_device->Load(deviceName);
}

void TMainForm::ClearCurrentDevice()
{
    m_device->Clear();
}

void TMainForm::ReloadCurrentDevice()
{
    m_device->Reload();
}

bool TMainForm::AnyPeriodicJob() const
{
    return m_device->AnyPeriodicJob();
}

void TMainForm::RecomputeAnyPeriodicJob()
{
    m_device->RecomputeAnyPeriodicJob();
}

void TMainForm::SaveJobOrder()
{
    m_device->SaveJobOrder();
}

void TMainForm::JobsChanged()
{
    // The answer is worked out anew before the tick, so that nothing reached from it still goes by
    // the old list.
    RecomputeAnyPeriodicJob();
    PeriodicTimerTick();
}

bool TMainForm::ShowDeviceJobs(const std::string& deviceName)
{
    // The menu is rebuilt only after a successful load; a failed load returns false straight away.
    return m_device->Load(deviceName) && m_deviceMenu->Rebuild();
}

// ---------------------------------------------------------------------------------------------
// Runs

void TMainForm::RunAllClick()
{
    StartRun(engine::kRunAll);
}

void TMainForm::RunSelectedClick()
{
    if (m_widgets.JobList->SelectedCount() > 0)
        StartRun(engine::kRunSelected);
}

void TMainForm::ShowBalloon(int message, bool warning)
{
    ShowBalloonText(Msg(message), warning);
}

void TMainForm::ShowBalloonText(const QString& text, bool warning)
{
    // Without a notification area, or with balloons switched off in the settings, the message is
    // dropped silently.
    if (m_notification == nullptr || !m_settings.ShowBalloonHint)
        return;
    m_notification->ShowBalloon(ToQ(m_device->Name()), text,
                                warning ? BalloonIcon::Warning : BalloonIcon::Information,
                                kBalloonSeconds);
}

bool TMainForm::RunActive() const
{
    return m_runs->Active();
}

bool TMainForm::StartRun(int kind)
{
    if (RunActive() || !HasCurrentDevice())
        return false;
    // The connection is tested afresh here, since m_connected tells only what an earlier check
    // found.
    if (!ConnectionCheck())
        return false;
    ShowBalloon(kMsgSynchronizing, false);
    m_widgets.RunProgress->SetStreamMode(true);
    m_widgets.ProgressLabel->setText(Msg(kMsgSearchingTargets));
    // The window goes into its running state before the run starts, so that the list and menus are
    // already locked when RunControl begins its work.
    SetRunningState(true);
    if (m_runs->Start(kind, m_firstAutomaticRun)) {
        Q_EMIT runStarted();
        return true;
    }
    // The run did not begin, so OnRunEnded cannot be relied on to undo the steps above. The label
    // goes back to "connected" because the check has just succeeded.
    m_widgets.ProgressLabel->setText(Msg(kMsgConnected));
    SetRunningState(false);
    return false;
}

void TMainForm::OnRunEnded()
{
    ShowBalloon(kMsgSyncEnds, false);
    m_widgets.ProgressLabel->setText(Msg(kMsgConnected));
    SetRunningState(false);
    JobListView& list = *m_widgets.JobList;
    // Takes the focus off its row but leaves the selected rows selected, which is what NoUpdate is
    // for.
    if (QItemSelectionModel* selection = list.selectionModel())
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    list.viewport()->update();
    // Cleared after a run of whatever kind, one started by hand included.
    m_firstAutomaticRun = false;
    // The base is renewed before the tick below, so that the remaining time is counted from the
    // end of this run.
    RestartCountdownBase();
    if (RemainingTimeWanted()) {
        m_widgets.RemainLabel->show();
        PeriodicTimerTick();
    }
    UpdateCommandStates();
    Q_EMIT runEnded();
    // The end logic hears of it last, when the window is idle again and the listeners of runEnded
    // have been served.
    m_end.RunEnded();
}

void TMainForm::ShowRunReport()
{
    const std::vector<int> rows = m_widgets.JobList->SelectedRows();
    // A report belongs to one job, so nothing happens with no row or several rows selected.
    if (rows.size() == 1)
        ShowRunReportOf(m_widgets.JobList->Caption(rows.front()));
}

void TMainForm::ShowRunReportOf(const std::string& jobName)
{
    storage::JobRunReport report;
    // A report that cannot be loaded is answered with the message that the job has not run, and no
    // window opens.
    if (!storage::LoadRunReport(
            storage::JobFilePath(m_device->Folder(), jobName, storage::kRunReportExtension),
            report)) {
        m_services.Boxes->Show(this, ProgramCaption(),
                               tr("The job '%1' has not run since it was made.").arg(ToQ(jobName)),
                               BoxIcon::Information, BoxButtons::Ok);
        return;
    }
    RunReportWindow window(ToQ(jobName), std::move(report), ToQ(m_dataDir.SessionLogPath()), this);
    // exec() returns only when the window is closed, so the window can live on the stack.
    window.exec();
}

void TMainForm::ShowLastRunReport()
{
    const std::vector<std::string>& jobs = m_runs->LastReportedJobs();
    if (jobs.empty() || RunActive())
        return;
    // The first job with failures wins, else the first job of the run. With failures of 0, 2 and 1
    // for jobs A, B and C, B is shown; with none, A. A report that does not load is passed over.
    std::string chosen = jobs.front();
    for (const std::string& job : jobs) {
        storage::JobRunReport report;
        if (storage::LoadRunReport(
                storage::JobFilePath(m_device->Folder(), job, storage::kRunReportExtension),
                report) &&
            report.Failed > 0) {
            chosen = job;
            break;
        }
    }
    // The main window is brought back first, as the report window opens with it as parent.
    if (isHidden() || isMinimized())
        showNormal();
    ShowRunReportOf(chosen);
}

void TMainForm::StopClick()
{
    // The stop button is enabled for the whole running state, which covers the countdown before a
    // run too. With no run active, the click therefore means the countdown.
    if (RunActive()) {
        m_runs->Stop();
        return;
    }
    ShowBalloon(kMsgSyncStopped, true);
    SetCountdownCancelled(true);
    // The tick is called directly so that the cancelled flag is acted on now, not at the timer's
    // next turn.
    CountdownTimerTick();
}

void TMainForm::SetRunningState(bool running)
{
    MainFormActions& a = m_actions;
    // Compared before the flag is overwritten. A repeated call with the same value still refreshes
    // every control, for example after m_connected has changed, but sends no signal.
    const bool changed = running != m_running;
    m_running = running;
    if (running) {
        // No periodic tick may come during a run; the branch below starts the timer again
        // afterwards.
        m_timers.Periodic.stop();
    } else if (m_settings.PeriodicalCheck && !m_timers.Periodic.isActive()) {
        // Only a timer that was stopped gets a new base. Repeated calls in the idle state thus do
        // not keep pushing the next run back.
        RestartCountdownBase();
        m_timers.Periodic.start();
    }
    a.RunAll->setEnabled(!running && m_connected);
    a.RunAllButton->setEnabled(!running && m_connected);
    a.OptionButton->setEnabled(!running);
    a.StopButton->setEnabled(running);
    for (QMenu* menu : {a.FileMenu, a.JobMenu, a.ViewMenu, a.ToolMenu, a.HelpMenu})
        menu->menuAction()->setEnabled(!running);
    a.JobMenu->setEnabled(!running);
    m_widgets.RunProgress->setVisible(running);
    if (!running)
        m_widgets.RunProgress->SetStreamMode(false);
    m_widgets.StatusPicture->setVisible(!running);
    m_widgets.JobList->setEnabled(!running);
    m_widgets.RemainLabel->setVisible(!running && RemainingTimeWanted());
    // Running takes precedence over the connection in the tray picture.
    if (m_notification != nullptr)
        m_notification->SetTrayState(running       ? TrayState::Running
                                     : m_connected ? TrayState::Connected
                                                   : TrayState::NotConnected);
    UpdateCommandStates();
    if (changed)
        Q_EMIT runningStateChanged(running);
}

// ---------------------------------------------------------------------------------------------
// Connection and timers

bool TMainForm::ConnectionCheck()
{
    return m_monitor->Check();
}

bool TMainForm::CheckingConnection() const
{
    return m_monitor->Checking();
}

void TMainForm::ConnectionChanged(bool connected)
{
    Q_EMIT connectionChanged(connected);
}

void TMainForm::EndForLostLibrary()
{
    EndForFailure();
}

void TMainForm::ConnectionTimerTick()
{
    m_scheduler->ConnectionTick();
}

void TMainForm::BeginCountdown()
{
    m_scheduler->BeginCountdown();
}

void TMainForm::ReloadRequest()
{
    m_scheduler->ReloadRequest();
}

bool TMainForm::RemainingTimeWanted() const
{
    // The remaining time has a meaning only when all three hold: a connected device, at least one
    // periodic job and the periodic check switched on.
    return m_connected && AnyPeriodicJob() && m_settings.PeriodicalCheck;
}

void TMainForm::RestartCountdownBase()
{
    m_scheduler->RestartCountdownBase();
}

int64_t TMainForm::CountdownBase() const
{
    return m_scheduler->CountdownBase();
}

bool TMainForm::CountdownCancelled() const
{
    return m_scheduler->CountdownCancelled();
}

void TMainForm::SetCountdownCancelled(bool cancelled)
{
    m_scheduler->SetCountdownCancelled(cancelled);
}

void TMainForm::SetPeriodicCheck(bool on)
{
    RestartCountdownBase();
    m_settings.PeriodicalCheck = on;
    // During a run only the setting is stored; SetRunningState(false) starts the timer when the
    // run is over.
    if (on && !m_running)
        m_timers.Periodic.start();
    else
        m_timers.Periodic.stop();
    m_widgets.RemainLabel->setVisible(!m_running && RemainingTimeWanted());
    // Sent even when the value has not changed, so listeners must accept repeats.
    Q_EMIT periodicCheckChanged(on);
}

void TMainForm::PeriodicTimerTick()
{
    m_scheduler->PeriodicTick();
}

void TMainForm::CountdownTimerTick()
{
    m_scheduler->CountdownTick();
}

// ---------------------------------------------------------------------------------------------
// Ending and window events

void TMainForm::CloseWindow()
{
    m_timers.Connection.stop();
    m_timers.Periodic.stop();
    close();
}

void TMainForm::EndForSignal()
{
    // An active run is asked to stop before the end is requested; OnRunEnded reports to m_end once
    // it is over.
    if (RunActive())
        m_runs->Stop();
    m_end.End();
}

void TMainForm::SettingsChanged()
{
    // Settings never read must not replace the file with defaults.
    if (m_settingsLoaded)
        SaveSettings();
}

void TMainForm::ReleaseForEnd()
{
    // The ticks are stopped first, because they could otherwise use the device library that is
    // released at the end of this method.
    m_timers.Connection.stop();
    m_timers.Periodic.stop();
    m_timers.Countdown.stop();
    if (m_settingsLoaded) {
        // The result is ignored: a failed write must not hold up the end. A failure in the job
        // order is swallowed likewise, so the library's release below is still reached.
        SaveSettings();
        try {
            SaveJobOrder();
        } catch (const std::exception&) {
            // Nothing more can be done at this point.
        }
    }
    m_rapi->RapiUninit();
}

void TMainForm::FollowDetailView()
{
    // A stick value of 0 means the detail view is not attached to the main window and keeps its
    // own place.
    if (m_services.Detail != nullptr && m_settings.DetailStickAt != 0)
        m_services.Detail->FollowMainWindow(this, m_settings.DetailStickAt);
}

void TMainForm::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    FollowDetailView();
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FollowDetailView();
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The detail view is told that the window is visible before it is placed beside it.
    if (m_services.Detail != nullptr)
        m_services.Detail->MainWindowShown(true);
    FollowDetailView();
}

void TMainForm::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    if (m_services.Detail != nullptr)
        m_services.Detail->MainWindowShown(false);
}

void TMainForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // A desktop theme switched while the program runs: the status colours follow it.
    // Once every child has the new palette too.
    if (event->type() == QEvent::PaletteChange)
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Queued, this runs after the present event has been dealt with. Naming the window
                // as context drops the call if the window is destroyed before that.
                RefreshTextLooks(*this);
                ApplyPaletteColours(m_widgets, palette());
            },
            Qt::QueuedConnection);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // An ignored event keeps the window open, so close() is only a request until m_end agrees.
    if (m_end.CloseRequested())
        event->accept();
    else
        event->ignore();
}

} // namespace tervane::app
