#include "app/main_form.h"

#include "app/aux_commands.h"
#include "app/aux_services.h"
#include "app/connection_monitor.h"
#include "app/device_menu.h"
#include "app/fallback_dialogs.h"
#include "app/gui_run_observer.h"
#include "app/fallback_url_opener.h"
#include "controls/stream_bar.h"
#include "app/help_pages.h"
#include "app/job_list_view.h"
#include "app/message_boxes.h"
#include "app/message_text.h"
#include "app/notification_area.h"
#include "app/options_dialog.h"
#include "app/registration_control.h"
#include "app/registration_watch.h"
#include "app/run_view.h"
#include "app/scheduler.h"
#include "app/tick_clock.h"
#include "app/tray_pictures.h"
#include "device/device_name.h"
#include "device/rapi_func.h"
#include "engine/job_exec.h"
#include "storage/ini_file.h"
#include "storage/job_folder.h"
#include "system/shutdown.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace tervane::app {

namespace {

constexpr int kMsgNotConnected = 1000;
constexpr int kMsgCannotCreate = 1001;
constexpr int kMsgSearchingTargets = 1013;
constexpr int kMsgSynchronizing = 1016;
constexpr int kMsgSyncStopped = 1025;
constexpr int kMsgErrorLogMissing = 1039;
constexpr int kMsgDeleteOne = 1041;
constexpr int kMsgCannotUndo = 1042;
constexpr int kMsgDeleteSeveral = 1043;
constexpr int kMsgConnected = 1053;
constexpr int kMsgAllJobs = 1089;
constexpr int kMsgSelectedJobs = 1090;
constexpr int kMsgStop = 1091;
constexpr int kMsgOption = 1092;
constexpr int kMsgSyncEnds = 1105;
constexpr int kMsgNoFolderName = 1201;

constexpr int kConnectionCheckMs = 4000;
constexpr int kPeriodicMs = 5000;
constexpr int kCountdownMs = 5000;
constexpr int kBalloonSeconds = 10;
constexpr int kStatusPictureSize = 36;

// The binding's failures as message boxes of the main window.
class BoxRapiNotifier final : public device::RapiNotifier
{
public:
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

QAction* NewAction(QObject* parent, const char* name, const QString& text,
                   const QKeySequence& shortcut = {})
{
    auto* action = new QAction(text, parent);
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

QToolButton* NewButton(const char* name, const char* iconName)
{
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(ToolbarIcon(iconName));
    button->setAutoRaise(true);
    return button;
}

bool FileExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

} // namespace

// Switches the connection check and periodic timers off while a job dialog is open, and back on
// as they were.
class TMainForm::TimerPause final
{
public:
    explicit TimerPause(TMainForm& form)
        : m_form(form), m_periodic(form.m_periodicTimer.isActive()),
          m_connection(form.m_connectionTimer.isActive())
    {
        form.m_periodicTimer.stop();
        form.m_connectionTimer.stop();
    }
    ~TimerPause() { Restore(); }
    TimerPause(const TimerPause&) = delete;
    TimerPause& operator=(const TimerPause&) = delete;

    void Restore()
    {
        if (m_restored)
            return;
        m_restored = true;
        if (m_periodic)
            m_form.m_periodicTimer.start();
        if (m_connection)
            m_form.m_connectionTimer.start();
        m_form.UpdateCommandStates();
    }

private:
    TMainForm& m_form;
    bool m_periodic;
    bool m_connection;
    bool m_restored = false;
};

TMainForm::TMainForm(MainFormServices services, MainFormPaths paths, QWidget* parent)
    : QMainWindow(parent), m_services(std::move(services)), m_paths(std::move(paths)),
      m_dataDir(m_paths.DataDir), m_settingsPath(m_dataDir.SettingsPath())
{
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(ProgramCaption());
    m_rapiNotifier = std::make_unique<BoxRapiNotifier>(*m_services.Boxes, this);
    m_rapi = std::make_unique<device::TRapiFunc>(*m_rapiNotifier, *m_services.Sleeper,
                                                 m_paths.RapiLibraryPath, m_paths.DevicePauseMs);
    m_registration = std::make_unique<RegistrationControl>(
        *m_services.Registry, m_paths.ProgramPath, *m_services.Boxes, this, m_services.IsAdmin);
    m_registrationWatch = std::make_unique<RegistrationWatch>(
        [this](const system::AutoStartOptions& wanted) {
            return m_registration->RegistryHolds(wanted);
        },
        [this] { RegistrationResult(1); });
    if (m_services.ErrorLog == nullptr) {
        m_fallbackErrorLog = std::make_unique<PlainErrorLogViewer>();
        m_services.ErrorLog = m_fallbackErrorLog.get();
    }
    if (m_services.Pause == nullptr) {
        m_fallbackPause = std::make_unique<PlainPauseQuestion>();
        m_services.Pause = m_fallbackPause.get();
    }
    m_runContext = new QObject(this);

    BuildActions();
    BuildMenus();
    BuildStatusArea();
    ConnectCommands();
    m_deviceMenu = new DeviceMenu(*this);
    m_scheduler = new Scheduler(*this);
    m_monitor = std::make_unique<ConnectionMonitor>(*this, *m_deviceMenu, *m_scheduler);
    if (m_services.Urls == nullptr) {
        m_desktopUrls = std::make_unique<DesktopUrlOpener>();
        m_services.Urls = m_desktopUrls.get();
    }
    // Without a desktop opener, pages and logs show in a window of our own.
    m_fallbackUrls = std::make_unique<FallbackUrlOpener>(*m_services.Urls, this);
    m_services.Urls = m_fallbackUrls.get();
    if (m_services.Files == nullptr) {
        m_fallbackFiles = std::make_unique<DialogSaveFileChooser>();
        m_services.Files = m_fallbackFiles.get();
    }
    const QString programFolder = QFileInfo(ToQ(m_paths.ProgramPath)).absolutePath();
    m_help = std::make_unique<HelpPages>(m_paths.HelpFolder.empty()
                                             ? DefaultHelpFolder(programFolder)
                                             : ToQ(m_paths.HelpFolder),
                                         m_paths.JapaneseHelp, *m_services.Urls);
    AuxCommandsSetup aux;
    aux.Urls = m_services.Urls;
    aux.Files = m_services.Files;
    aux.Help = m_help.get();
    aux.Registry = m_services.Registry;
    aux.ProgramFolder = programFolder;
    aux.ProgramFile = ToQ(m_paths.ProgramPath);
    aux.RapiLibraryPath = m_paths.RapiLibraryPath;
    m_aux = new AuxCommands(*this, aux);

    m_connectionTimer.setInterval(kConnectionCheckMs);
    m_periodicTimer.setInterval(kPeriodicMs);
    m_countdownTimer.setInterval(kCountdownMs);
    m_countdownTimer.setSingleShot(true);
    connect(&m_connectionTimer, &QTimer::timeout, this, &TMainForm::ConnectionTimerTick);
    connect(&m_periodicTimer, &QTimer::timeout, this, &TMainForm::PeriodicTimerTick);
    connect(&m_countdownTimer, &QTimer::timeout, this, &TMainForm::CountdownTimerTick);

    resize(620, 400);
    ShowToolbar(m_settings.ToolBarShow);
    ShowCaptions(m_settings.CaptionShow);
    SetRunningState(false);
    UpdateCommandStates();
}

TMainForm::~TMainForm()
{
    m_destroying = true;
    m_connectionTimer.stop();
    m_periodicTimer.stop();
    m_countdownTimer.stop();
    if (m_exec) {
        // Serve the calls the worker is waiting for until it has ended; nothing else runs.
        m_exec->Terminate();
        while (!m_runObserver->Ended()) {
            QCoreApplication::sendPostedEvents(m_runContext);
            QThread::yieldCurrentThread();
        }
        m_exec->WaitFor();
        QCoreApplication::removePostedEvents(m_runContext);
        m_exec.reset();
        m_runObserver.reset();
        m_runView.reset();
    }
}

// ---------------------------------------------------------------------------------------------
// Building the window

void TMainForm::BuildActions()
{
    MainFormActions& a = m_actions;
    a.DeleteDevice = NewAction(this, "miDeleteDevice", tr("&Delete Device Setting"),
                               QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    a.Exit = NewAction(this, "Exit1", tr("E&xit"));
    a.RunAll = NewAction(this, "Sync1", tr("Synchronize &All Jobs"),
                         QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_J));
    a.RunSelected = NewAction(this, "Sync2", tr("Synchronize &Selected Jobs"),
                              QKeySequence(Qt::CTRL | Qt::Key_J));
    a.Edit = NewAction(this, "Edit", tr("&Edit"), QKeySequence(Qt::CTRL | Qt::Key_E));
    a.Add = NewAction(this, "Add", tr("&Add"), QKeySequence(Qt::CTRL | Qt::Key_A));
    a.Delete = NewAction(this, "Delete", tr("&Delete"), QKeySequence(Qt::Key_Delete));
    a.Copy = NewAction(this, "Copy", tr("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    a.Paste = NewAction(this, "Paste", tr("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    a.ShowToolbar = NewAction(this, "ShowToobar", tr("&Toolbar"));
    a.ShowToolbar->setCheckable(true);
    a.ShowCaption = NewAction(this, "ShowCaption", tr("&Caption"));
    a.ShowCaption->setCheckable(true);
    a.Option = NewAction(this, "Option1", tr("&Option..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    a.LogShow = NewAction(this, "LogShow", tr("Show Log"), QKeySequence(Qt::CTRL | Qt::Key_L));
    a.OpenPCFolder = NewAction(this, "OpenPCFolder1", tr("Open &PC Folder"),
                               QKeySequence(Qt::CTRL | Qt::Key_P));
    a.OpenCEFolder = NewAction(this, "OpenCEFolder1", tr("Open &CE Folder"));
    a.MakeShortCut = NewAction(this, "MakeShortCut", tr("Make a &ShortCut"));
    a.Help = NewAction(this, "Help2", tr("&Help"), QKeySequence(Qt::Key_F1));
    a.Version = NewAction(this, "V1", tr("&Version Info"));

    a.JobEdit = NewAction(this, "JobEdit", tr("&Edit"));
    a.JobDelete = NewAction(this, "JobDelete", tr("&Delete"));
    a.JobCopy = NewAction(this, "JobCopy", tr("&Copy"));
    a.JobPaste = NewAction(this, "JobPaste", tr("&Paste"));
    a.OpenPCFolderPopup = NewAction(this, "OpenPCFolder2", tr("Open &PC Folder"));
    a.OpenCEFolderPopup = NewAction(this, "OpenCEFolder2", tr("Open &CE Folder"));
    a.ItemUp = NewAction(this, "ItemUp", tr("Move &Up"));
    a.ItemDown = NewAction(this, "ItemDown", tr("Move Do&wn"));
}

void TMainForm::BuildMenus()
{
    MainFormActions& a = m_actions;
    a.FileMenu = menuBar()->addMenu(tr("&File"));
    a.DeviceMenu = a.FileMenu->addMenu(tr("&Select Device"));
    a.DeviceMenu->setObjectName(QStringLiteral("miSelDevice"));
    a.DeviceMenu->menuAction()->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    a.FileMenu->addAction(a.DeleteDevice);
    a.FileMenu->addSeparator();
    a.FileMenu->addAction(a.Exit);

    a.JobMenu = menuBar()->addMenu(tr("&Job"));
    a.JobMenu->addAction(a.RunAll);
    a.JobMenu->addAction(a.RunSelected);
    a.JobMenu->addSeparator();
    a.JobMenu->addAction(a.Edit);
    a.JobMenu->addAction(a.Add);
    a.JobMenu->addAction(a.Delete);
    a.JobMenu->addSeparator();
    a.JobMenu->addAction(a.Copy);
    a.JobMenu->addAction(a.Paste);

    a.ViewMenu = menuBar()->addMenu(tr("&View"));
    a.ViewMenu->addAction(a.ShowToolbar);
    a.ViewMenu->addAction(a.ShowCaption);

    a.ToolMenu = menuBar()->addMenu(tr("&Tool"));
    a.ToolMenu->addAction(a.Option);
    a.ToolMenu->addAction(a.LogShow);
    a.ToolMenu->addSeparator();
    a.ToolMenu->addAction(a.OpenPCFolder);
    a.ToolMenu->addAction(a.OpenCEFolder);
    a.ShortcutMenu = a.ToolMenu->addMenu(tr("Task&mere"));
    a.ShortcutMenu->setObjectName(QStringLiteral("Taskmere"));
    a.ShortcutMenu->addAction(a.MakeShortCut);

    a.HelpMenu = menuBar()->addMenu(tr("&Help"));
    a.HelpMenu->addAction(a.Help);
    a.HelpMenu->addAction(a.Version);

    a.JobPopup = new QMenu(this);
    a.JobPopup->setObjectName(QStringLiteral("pmJobControl"));
    a.JobPopup->addAction(a.JobEdit);
    a.JobPopup->addAction(a.JobDelete);
    a.JobPopup->addSeparator();
    a.JobPopup->addAction(a.JobCopy);
    a.JobPopup->addAction(a.JobPaste);
    a.JobPopup->addSeparator();
    a.JobPopup->addAction(a.OpenPCFolderPopup);
    a.JobPopup->addAction(a.OpenCEFolderPopup);
    a.JobPopup->addSeparator();
    a.JobPopup->addAction(a.ItemUp);
    a.JobPopup->addAction(a.ItemDown);
}

void TMainForm::BuildToolbar()
{
    MainFormActions& a = m_actions;
    m_headPanel = new QWidget;
    m_headPanel->setObjectName(QStringLiteral("pnHead"));
    a.RunAllButton = NewButton("btSync1", kIconRunAll);
    a.RunSelectedButton = NewButton("btSync2", kIconRunSelected);
    a.StopButton = NewButton("btStop", kIconStop);
    a.OptionButton = NewButton("btOption", kIconOptions);
    m_ledPanel = new QWidget;
    m_ledPanel->setObjectName(QStringLiteral("pnLed"));
    m_ledPanel->setToolTip(tr("Periodical Check"));
    m_ledPanel->setFixedWidth(24);

    auto* layout = new QHBoxLayout(m_headPanel);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(a.RunAllButton);
    layout->addWidget(a.RunSelectedButton);
    layout->addWidget(a.StopButton);
    layout->addWidget(a.OptionButton);
    layout->addStretch();
    layout->addWidget(m_ledPanel);
}

void TMainForm::BuildStatusArea()
{
    BuildToolbar();

    auto* top = new QWidget;
    top->setObjectName(QStringLiteral("pnTop"));
    m_deviceLabel = new QLabel(ToQ(m_currentDevice));
    m_deviceLabel->setObjectName(QStringLiteral("lbDevice"));
    QFont deviceFont = m_deviceLabel->font();
    deviceFont.setBold(true);
    deviceFont.setPointSizeF(deviceFont.pointSizeF() * 1.4);
    m_deviceLabel->setFont(deviceFont);
    // Device names come from the device: never markup.
    m_deviceLabel->setTextFormat(Qt::PlainText);
    m_progressLabel = new QLabel;
    m_progressLabel->setObjectName(QStringLiteral("lbProgress"));
    m_progressLabel->setTextFormat(Qt::PlainText);
    m_runProgress = new controls::TStreamBar;
    m_runProgress->setObjectName(QStringLiteral("ProgressBar"));
    m_runProgress->SetInterval(100);
    m_runProgress->SetStep(5);
    m_runProgress->SetBackColor(Qt::white);
    m_runProgress->SetForeColor(QColor(0, 0, 128)); // navy
    m_runProgress->SetMax(100);
    m_runProgress->SetRandomColor(true);
    m_runProgress->setFixedHeight(20);
    m_runProgress->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_fileProgress = new controls::TStreamBar;
    m_fileProgress->setObjectName(QStringLiteral("ProgressBarFile"));
    m_fileProgress->SetInterval(100);
    m_fileProgress->SetStep(5);
    m_fileProgress->SetBackColor(Qt::white);
    m_fileProgress->SetForeColor(QColor(128, 0, 128)); // purple
    m_fileProgress->SetMax(100);
    m_fileProgress->SetBlockDraw(false);
    m_fileProgress->setFixedHeight(5);
    m_fileProgress->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_fileProgress->hide();
    m_remainLabel = new QLabel;
    m_remainLabel->setObjectName(QStringLiteral("lbRemain"));
    m_remainLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_statusPicture = new QLabel;
    m_statusPicture->setObjectName(QStringLiteral("imStatus"));
    m_statusPicture->setFixedSize(kStatusPictureSize, kStatusPictureSize);

    auto* texts = new QVBoxLayout;
    texts->addWidget(m_deviceLabel);
    texts->addWidget(m_progressLabel);
    texts->addWidget(m_runProgress);
    texts->addWidget(m_fileProgress);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(8, 4, 16, 4);
    topLayout->addLayout(texts, 1);
    topLayout->addWidget(m_remainLabel);
    topLayout->addWidget(m_statusPicture);

    m_shutDownPanel = new QWidget;
    m_shutDownPanel->setObjectName(QStringLiteral("pnShutDown"));
    m_shutDownPanel->setAutoFillBackground(true);
    QPalette white = m_shutDownPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_shutDownPanel->setPalette(white);
    m_shutDownCheck = new QCheckBox(tr("Shut down the computer when this run ends."));
    m_shutDownCheck->setObjectName(QStringLiteral("cbShutDown"));
    auto* shutDownLayout = new QHBoxLayout(m_shutDownPanel);
    shutDownLayout->setContentsMargins(8, 4, 8, 4);
    shutDownLayout->addWidget(m_shutDownCheck);
    m_shutDownPanel->hide();

    m_jobList = new JobListView;

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_headPanel);
    layout->addWidget(top);
    layout->addWidget(m_shutDownPanel);
    layout->addWidget(m_jobList, 1);
    setCentralWidget(central);

    m_fileLabel = new QLabel;
    m_fileLabel->setObjectName(QStringLiteral("FileLabel1"));
    m_fileLabel->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(m_fileLabel, 1);
}

void TMainForm::ConnectCommands()
{
    MainFormActions& a = m_actions;
    connect(a.RunAll, &QAction::triggered, this, &TMainForm::RunAllClick);
    connect(a.RunAllButton, &QToolButton::clicked, this, &TMainForm::RunAllClick);
    connect(a.RunSelected, &QAction::triggered, this, &TMainForm::RunSelectedClick);
    connect(a.RunSelectedButton, &QToolButton::clicked, this, &TMainForm::RunSelectedClick);
    connect(a.StopButton, &QToolButton::clicked, this, &TMainForm::StopClick);
    connect(a.Option, &QAction::triggered, this, &TMainForm::ShowOptions);
    connect(a.OptionButton, &QToolButton::clicked, this, &TMainForm::ShowOptions);
    connect(a.Add, &QAction::triggered, this, &TMainForm::AddClick);
    for (QAction* edit : {a.Edit, a.JobEdit})
        connect(edit, &QAction::triggered, this, &TMainForm::EditClick);
    for (QAction* remove : {a.Delete, a.JobDelete})
        connect(remove, &QAction::triggered, this, &TMainForm::DeleteClick);
    for (QAction* copy : {a.Copy, a.JobCopy})
        connect(copy, &QAction::triggered, this, &TMainForm::CopyClick);
    for (QAction* paste : {a.Paste, a.JobPaste})
        connect(paste, &QAction::triggered, this, &TMainForm::PasteClick);
    connect(a.ItemUp, &QAction::triggered, this, &TMainForm::MoveUp);
    connect(a.ItemDown, &QAction::triggered, this, &TMainForm::MoveDown);
    connect(a.ShowToolbar, &QAction::triggered, this, &TMainForm::ShowToolbar);
    connect(a.ShowCaption, &QAction::triggered, this, &TMainForm::ShowCaptions);
    connect(a.Exit, &QAction::triggered, this, &TMainForm::EndProgram);

    connect(m_jobList, &QTreeWidget::itemSelectionChanged, this,
            &TMainForm::UpdateCommandStates);
    connect(m_jobList, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_actions.JobMenu->isEnabled())
            EditClick();
    });
    connect(m_jobList, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        ShowJobPopup(m_jobList->viewport()->mapToGlobal(pos));
    });
    connect(m_jobList, &JobListView::errorLinkClicked, this,
            [this](int row) { OpenErrorLog(row, QCursor::pos()); });
}

// ---------------------------------------------------------------------------------------------
// Creation sequence and settings

bool TMainForm::Initialize()
{
    m_firstAutomaticRun = true;
    m_clipboard.clear();
    if (!m_rapi->RapiInit()) {
        m_closing = true;
        close();
        return false;
    }
    try {
        m_progressLabel->clear();
        if (m_notification != nullptr)
            m_notification->SetTrayState(TrayState::NotConnected);
        if (!m_deviceMenu->Rebuild())
            return false;
        LoadSettings();
        if (m_closing)
            return false;
        if (m_settings.ProgramVersion != 0 && m_settings.ProgramVersion < kUpdateBelowVersion)
            m_aux->RunUpdateLibrary();
        m_dataDir.PrepareWorkFolder();
        ConnectionCheck();
        m_connectionTimer.start();
    } catch (const std::exception&) {
        m_closing = true;
        close();
        return false;
    }
    return !m_closing;
}

void TMainForm::CreateOptionForm()
{
    if (m_optionForm != nullptr)
        return;
    m_optionForm = new TOptionForm(*m_services.Boxes, this);
    m_aux->AttachOptionsHelp(*m_optionForm);
}

void TMainForm::LoadSettings()
{
    const storage::IniFile file(m_settingsPath);
    m_settings.Load(file);
    m_settingsLoaded = true;
    ReadWindowPlace();
    m_jobList->SetColumnWidths({m_settings.ColumnNameWidth, m_settings.ColumnPathWidth,
                                m_settings.ColumnModeWidth, m_settings.ColumnStatusWidth});
    ShowToolbar(m_settings.ToolBarShow);
    ShowCaptions(m_settings.CaptionShow);
    SetPeriodicCheck(m_settings.PeriodicalCheck);

    if (!m_registration->CheckAtStart(m_settings))
        ApplyRegistration({m_settings.AutoStart, m_settings.AutoEnd, m_settings.WaitSec});
    if (IsAdmin())
        m_registration->CleanFilterEntries();

    if (!m_settings.LastDeviceName.empty()) {
        std::vector<std::string> devices;
        m_dataDir.ListDeviceFolders(devices);
        // The folders carry mapped names: a device named "A/B" lives in folder "A_B".
        const std::string folder = storage::DeviceFolderName(m_settings.LastDeviceName);
        for (const std::string& device : devices) {
            if (device == folder) {
                LoadDeviceJobs(m_settings.LastDeviceName);
                break;
            }
        }
    }
}

bool TMainForm::SaveSettings()
{
    m_settings.MainFormPos = {x(), y()};
    m_settings.MainFormSize = {width(), height()};
    m_settings.MainFormShow = isVisible() && !isMinimized();
    const auto widths = m_jobList->ColumnWidths();
    m_settings.ColumnNameWidth = widths[kColumnName];
    m_settings.ColumnPathWidth = widths[kColumnPath];
    m_settings.ColumnModeWidth = widths[kColumnMode];
    m_settings.ColumnStatusWidth = widths[kColumnStatus];
    int x = 0;
    int y = 0;
    if (m_services.JobEditor != nullptr && m_services.JobEditor->Place(x, y))
        m_settings.JobFormPos = {x, y};
    // A dialog never shown has no place of its own to keep.
    if (m_optionForm != nullptr && m_optionFormPlaced)
        m_settings.OptionFormPos = {m_optionForm->x(), m_optionForm->y()};
    m_settings.LastDeviceName = HasCurrentDevice() ? m_currentDevice : std::string();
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
    if (m_settings.MainFormSize.HasSize())
        resize(m_settings.MainFormSize.Width, m_settings.MainFormSize.Height);
    if (m_settings.MainFormPos.HasPosition()) {
        QPoint place(m_settings.MainFormPos.X, m_settings.MainFormPos.Y);
        const QScreen* screen = QGuiApplication::screenAt(place);
        if (screen == nullptr)
            screen = QGuiApplication::primaryScreen();
        if (screen != nullptr) {
            const QRect desktop = screen->availableGeometry();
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

bool TMainForm::IsAdmin() const
{
    return m_registration->IsAdmin();
}

void TMainForm::ApplyRegistration(const system::AutoStartOptions& wanted)
{
    if (IsAdmin()) {
        RegistrationResult(m_registration->Register(wanted) ? 1 : 0);
        return;
    }
    if (m_services.AdminRequest != nullptr && m_services.AdminRequest->Request(this, wanted))
        m_registrationWatch->Start(wanted);
}

void TMainForm::RegistrationResult(int wParam)
{
    if (wParam == 0 || m_optionForm == nullptr)
        return;
    m_settings.AutoStart = m_optionForm->AutoStart();
    m_settings.AutoEnd = m_optionForm->AutoEnd();
    m_settings.AutoStartWait = m_optionForm->ExecWait();
    m_settings.WaitSec = m_settings.AutoStartWait ? m_optionForm->WaitSeconds() : 0;
}

void TMainForm::ShowOptions()
{
    if (m_optionForm == nullptr)
        CreateOptionForm();
    const bool periodicWasOn = m_periodicTimer.isActive();
    const bool connectionWasOn = m_connectionTimer.isActive();
    m_periodicTimer.stop();
    m_connectionTimer.stop();

    // Placed at its first showing: before that the main window may not have its place yet.
    if (!m_optionFormPlaced) {
        m_optionForm->Place(m_settings.OptionFormPos, this);
        m_optionFormPlaced = true;
    }
    const bool admin = IsAdmin();
    m_optionForm->Fill(m_settings, admin);
    if (m_optionForm->exec() == QDialog::Accepted) {
        TOptionForm& form = *m_optionForm;
        SetPeriodicCheck(form.PeriodicalCheck());
        if (form.IntervalSec() != m_settings.IntervalSec) {
            m_settings.IntervalSec = form.IntervalSec();
            RestartCountdownBase();
            PeriodicTimerTick();
        }
        m_settings.MaxLogLines = form.LogLines();
        m_settings.MassDeleteGuard = form.MassDeleteGuard();
        m_settings.ShowBalloonHint = form.BalloonHint();
        m_settings.DetailShow = form.DetailView();
        m_settings.DetailStickAt = form.StickAt();
        m_settings.ShowShutDownPanel = form.ShutDown();
        const int wait = form.ExecWait() ? form.WaitSeconds() : 0;
        const system::AutoStartOptions wanted{form.AutoStart(), form.AutoEnd(), wait};
        if (admin) {
            m_settings.AutoStart = wanted.AutoStart;
            m_settings.AutoEnd = wanted.AutoEnd;
            m_settings.AutoStartWait = form.ExecWait();
            m_settings.WaitSec = wait;
            ApplyRegistration(wanted);
        } else if (wanted.AutoStart != m_settings.AutoStart ||
                   wanted.AutoEnd != m_settings.AutoEnd ||
                   form.ExecWait() != m_settings.AutoStartWait || wait != m_settings.WaitSec) {
            // The run-time values follow only a successful registration.
            ApplyRegistration(wanted);
        }
    } else {
        RestartCountdownBase();
        if (periodicWasOn) {
            m_periodicTimer.start();
            PeriodicTimerTick();
        }
    }
    if (connectionWasOn)
        m_connectionTimer.start();
}

void TMainForm::ShowToolbar(bool show)
{
    m_settings.ToolBarShow = show;
    m_actions.ShowToolbar->setChecked(show);
    m_headPanel->setVisible(show);
    m_actions.ShowCaption->setEnabled(show);
}

void TMainForm::ShowCaptions(bool show)
{
    m_settings.CaptionShow = show;
    m_actions.ShowCaption->setChecked(show);
    struct ButtonLook
    {
        QToolButton* Button;
        int Message;
        int Width;
    };
    const ButtonLook looks[] = {{m_actions.RunAllButton, kMsgAllJobs, 90},
                                {m_actions.RunSelectedButton, kMsgSelectedJobs, 94},
                                {m_actions.StopButton, kMsgStop, 84},
                                {m_actions.OptionButton, kMsgOption, 90}};
    for (const ButtonLook& look : looks) {
        look.Button->setText(show ? Msg(look.Message) : QString());
        look.Button->setToolTip(Msg(look.Message));
        look.Button->setToolButtonStyle(show ? Qt::ToolButtonTextUnderIcon
                                             : Qt::ToolButtonIconOnly);
        look.Button->setFixedSize(show ? look.Width : 50, show ? 43 : 30);
    }
    m_headPanel->setFixedHeight(show ? 49 : 36);
}

// ---------------------------------------------------------------------------------------------
// Device and job list

std::string TMainForm::CurrentDeviceFolder() const
{
    return m_dataDir.DeviceFolder(m_currentDevice);
}

bool TMainForm::HasCurrentDevice() const
{
    return !m_currentDevice.empty() && m_currentDevice != storage::kNoDeviceName;
}

void TMainForm::SetConnected(bool connected)
{
    m_connected = connected;
    UpdateCommandStates();
}

bool TMainForm::LoadDeviceJobs(const std::string& deviceName)
{
    std::string folder;
    const storage::DataDirStatus status = m_dataDir.SelectDevice(deviceName, folder);
    if (!status.Ok) {
        m_services.Boxes->Show(this, ErrorCaption(), FormatMsg(kMsgCannotCreate, {ToQ(status.Path)}),
                               BoxIcon::Error, BoxButtons::Ok);
        m_closing = true;
        close();
        return false;
    }
    m_currentDevice = deviceName;
    m_deviceLabel->setText(ToQ(deviceName));

    const std::vector<storage::JobData> jobs = storage::ListDeviceJobs(folder);
    for (const storage::JobData& job : jobs) {
        if (job.PCFolder.empty())
            m_services.Boxes->Show(this, ProgramCaption(),
                                   FormatMsg(kMsgNoFolderName, {QStringLiteral("PC"), ToQ(job.Name)}),
                                   BoxIcon::None, BoxButtons::Ok);
        if (job.CeFolder.empty())
            m_services.Boxes->Show(this, ProgramCaption(),
                                   FormatMsg(kMsgNoFolderName, {QStringLiteral("CE"), ToQ(job.Name)}),
                                   BoxIcon::None, BoxButtons::Ok);
    }
    m_jobList->SetJobs(jobs);
    RecomputeAnyPeriodicJob();
    RestartCountdownBase();
    UpdateCommandStates();
    return true;
}

void TMainForm::ClearCurrentDevice()
{
    // Built first, not assigned from the literal: GCC 12 warns falsely there (-Wrestrict).
    m_currentDevice = std::string(storage::kNoDeviceName);
    m_deviceLabel->setText(ToQ(m_currentDevice));
    m_jobList->SetJobs({});
    RecomputeAnyPeriodicJob();
    UpdateCommandStates();
}

void TMainForm::ReloadCurrentDevice()
{
    if (HasCurrentDevice())
        LoadDeviceJobs(m_currentDevice);
}

void TMainForm::RecomputeAnyPeriodicJob()
{
    m_anyPeriodicJob = m_jobList->AnyPeriodicJob();
}

void TMainForm::SaveJobOrder()
{
    if (HasCurrentDevice())
        storage::SaveJobOrder(CurrentDeviceFolder(), m_jobList->Captions());
}

// ---------------------------------------------------------------------------------------------
// Job commands

void TMainForm::AddClick()
{
    if (m_services.JobEditor == nullptr || !HasCurrentDevice() || m_running)
        return;
    TimerPause pause(*this);
    const int row = m_jobList->AddEmptyRow();
    EditedJob job;
    if (m_services.JobEditor->AddJob(this, CurrentDeviceFolder(), row, job)) {
        m_jobList->FillRow(row, {job.Name, job.SyncTiming, job.Path, job.OnewayMode});
        pause.Restore();
        RecomputeAnyPeriodicJob();
        PeriodicTimerTick();
    } else {
        m_jobList->RemoveRow(row);
    }
}

void TMainForm::EditClick()
{
    const std::vector<int> rows = m_jobList->SelectedRows();
    if (m_services.JobEditor == nullptr || rows.empty() || m_running)
        return;
    int row = rows.front();
    if (QTreeWidgetItem* current = m_jobList->currentItem();
        current != nullptr && current->isSelected())
        row = m_jobList->indexOfTopLevelItem(current);
    TimerPause pause(*this);
    EditedJob job;
    if (m_services.JobEditor->EditJob(this, CurrentDeviceFolder(), m_jobList->Caption(row), row,
                                      job))
        m_jobList->FillRow(row, {job.Name, job.SyncTiming, job.Path, job.OnewayMode});
    RecomputeAnyPeriodicJob();
}

void TMainForm::DeleteRowFiles(int row)
{
    storage::DeleteJobFiles(CurrentDeviceFolder(), m_jobList->Caption(row));
}

void TMainForm::DeleteClick()
{
    const std::vector<int> rows = m_jobList->SelectedRows();
    if (rows.empty() || m_running)
        return;
    TimerPause pause(*this);
    const QString question =
        rows.size() == 1
            ? FormatMsg(kMsgDeleteOne, {ToQ(m_jobList->Caption(rows.front()))}) + Msg(kMsgCannotUndo)
            : Msg(kMsgDeleteSeveral) + Msg(kMsgCannotUndo);
    if (m_services.Boxes->Show(this, WarningCaption(), question, BoxIcon::Warning,
                               BoxButtons::OkCancel) == BoxAnswer::Ok) {
        QStringList failed;
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            const std::string name = m_jobList->Caption(*it);
            // A job whose files stay on disk keeps its row, so that the list tells the truth.
            if (storage::DeleteJobFiles(CurrentDeviceFolder(), name))
                m_jobList->RemoveRow(*it);
            else
                failed.prepend(ToQ(name));
        }
        if (!failed.isEmpty())
            m_services.Boxes->Show(this, ErrorCaption(),
                                   tr("The files of these jobs could not be deleted:\n%1")
                                       .arg(failed.join(QLatin1Char('\n'))),
                                   BoxIcon::Error, BoxButtons::Ok);
    }
    pause.Restore();
    RecomputeAnyPeriodicJob();
    PeriodicTimerTick();
}

void TMainForm::CopyClick()
{
    const std::vector<int> rows = m_jobList->SelectedRows();
    if (rows.empty())
        return;
    m_clipboard.clear();
    for (int row : rows)
        m_clipboard.push_back(storage::JobFilePath(CurrentDeviceFolder(), m_jobList->Caption(row)));
    UpdateCommandStates();
}

void TMainForm::PasteClick()
{
    if (m_clipboard.empty() || !HasCurrentDevice() || m_running)
        return;
    const std::string folder = CurrentDeviceFolder();
    for (const std::string& source : m_clipboard) {
        std::string pastedName;
        storage::PasteJobFile(source, folder, pastedName);
    }
    ReloadCurrentDevice();
}

void TMainForm::SwapSelected(int offset)
{
    const std::vector<int> rows = m_jobList->SelectedRows();
    if (rows.size() != 1 || m_running)
        return;
    const int row = rows.front();
    const int other = row + offset;
    if (other < 0 || other >= m_jobList->RowCount())
        return;
    m_jobList->SwapRows(row, other);
    m_jobList->SetRowSelected(row, false);
    m_jobList->SelectOnly(other);
    UpdateCommandStates();
    m_actions.ItemUp->setEnabled(other > 0);
    m_actions.ItemDown->setEnabled(other < m_jobList->RowCount() - 1);
    m_actions.JobPopup->popup(m_popupPos);
}

void TMainForm::MoveUp()
{
    SwapSelected(-1);
}

void TMainForm::MoveDown()
{
    SwapSelected(1);
}

void TMainForm::UpdateCommandStates()
{
    MainFormActions& a = m_actions;
    const int selected = m_jobList->SelectedCount();
    const bool runSelected = m_connected && selected > 0 && !m_running;
    a.RunSelected->setEnabled(runSelected);
    a.RunSelectedButton->setEnabled(runSelected);
    for (QAction* single : {a.Edit, a.JobEdit, a.OpenPCFolder, a.OpenCEFolder,
                            a.OpenPCFolderPopup, a.OpenCEFolderPopup})
        single->setEnabled(selected == 1);
    a.ShortcutMenu->setEnabled(selected == 1);
    for (QAction* some : {a.Delete, a.JobDelete, a.Copy, a.JobCopy})
        some->setEnabled(selected > 0);
    a.JobPaste->setEnabled(!m_clipboard.empty());
    a.Paste->setEnabled(!m_clipboard.empty() && HasCurrentDevice());
    a.Add->setEnabled(HasCurrentDevice() && !m_running);
}

void TMainForm::ShowJobPopup(const QPoint& globalPos)
{
    const int selected = m_jobList->SelectedCount();
    if (selected == 0 || m_running || m_countdownTimer.isActive())
        return;
    UpdateCommandStates();
    const std::vector<int> rows = m_jobList->SelectedRows();
    m_actions.ItemUp->setVisible(selected == 1);
    m_actions.ItemDown->setVisible(selected == 1);
    m_actions.ItemUp->setEnabled(selected == 1 && rows.front() > 0);
    m_actions.ItemDown->setEnabled(selected == 1 && rows.front() < m_jobList->RowCount() - 1);
    m_popupPos = globalPos;
    m_actions.JobPopup->popup(globalPos);
}

void TMainForm::OpenErrorLog(int row, const QPoint& at)
{
    m_services.Boxes->Beep();
    const std::string name = m_jobList->Caption(row);
    const std::string path =
        storage::JobFilePath(CurrentDeviceFolder(), name, storage::kErrorLogExtension);
    if (FileExists(path)) {
        m_services.ErrorLog->Show(this, at, name, path);
        return;
    }
    m_services.Boxes->Show(this, ErrorCaption(),
                           Msg(kMsgErrorLogMissing) + QStringLiteral(" : ") + ToQ(path),
                           BoxIcon::Error, BoxButtons::Ok);
}

// ---------------------------------------------------------------------------------------------
// Runs

void TMainForm::RunAllClick()
{
    StartRun(engine::kRunAll);
}

void TMainForm::RunSelectedClick()
{
    if (m_jobList->SelectedCount() > 0)
        StartRun(engine::kRunSelected);
}

void TMainForm::ShowBalloon(int message, bool warning)
{
    ShowBalloonText(Msg(message), warning);
}

void TMainForm::ShowBalloonText(const QString& text, bool warning)
{
    if (m_notification == nullptr || !m_settings.ShowBalloonHint)
        return;
    m_notification->ShowBalloon(ToQ(m_currentDevice), text,
                                warning ? BalloonIcon::Warning : BalloonIcon::Information,
                                kBalloonSeconds);
}

bool TMainForm::StartRun(int kind)
{
    if (RunActive() || !HasCurrentDevice())
        return false;
    if (!ConnectionCheck())
        return false;
    ShowBalloon(kMsgSynchronizing, false);
    m_runProgress->SetStreamMode(true);
    m_progressLabel->setText(Msg(kMsgSearchingTargets));
    SetRunningState(true);

    engine::JobExecOptions options;
    options.Selection.RunKind = kind;
    options.Selection.SelectedRows = m_jobList->SelectedRows();
    options.Selection.FirstAutomaticRun = m_firstAutomaticRun;
    m_jobList->clearSelection();
    m_shutDownOffered = m_settings.ShowShutDownPanel;
    if (m_shutDownOffered) {
        m_shutDownCheck->setChecked(false);
        m_shutDownPanel->show();
    }
    options.DeviceFolder = CurrentDeviceFolder();
    options.DataDir = m_dataDir.Root();
    options.SessionLogPath = m_dataDir.SessionLogPath();
    options.MaxLogLines = m_settings.MaxLogLines;
    options.MassDeleteGuard = m_settings.MassDeleteGuard;
    options.DetailShow = m_settings.DetailShow;
    options.DetailStickAt = m_settings.DetailStickAt;
    options.TempFolder = m_dataDir.WorkFolder();

    const RunWidgets widgets{this,           m_jobList,       m_runProgress,
                             m_fileProgress, m_progressLabel, m_fileLabel};
    const RunWindows windows{m_services.Detail, m_services.Pause, m_services.Conversion};
    m_runView = std::make_unique<RunView>(widgets, windows, *m_services.Boxes,
                                          m_settings.DetailStickAt, [this] { OnRunEnded(); });
    m_runView->SetMassDeleteHandling(kind == engine::kRunAutomatic,
                                     [this](const QString& text) { ShowBalloonText(text, true); });
    m_runObserver = std::make_unique<GuiRunObserver>(*m_runContext, *m_runView);
    m_exec = std::make_unique<engine::TJobExec>(std::move(options), *m_rapi, *m_services.Sleeper,
                                                *m_services.RecycleBin, *m_runObserver);
    const engine::StartResult started = m_exec->Start();
    if (started == engine::StartResult::Started) {
        Q_EMIT runStarted();
        return true;
    }
    m_exec.reset();
    m_runObserver.reset();
    m_runView.reset();
    m_services.Boxes->Show(this, ErrorCaption(),
                           started == engine::StartResult::Busy
                               ? tr("Another synchronization is using these jobs. Please try "
                                    "again when it has ended.")
                               : tr("Unable to write to %1").arg(ToQ(m_dataDir.Root())),
                           BoxIcon::Error, BoxButtons::Ok);
    m_shutDownOffered = false;
    m_shutDownPanel->hide();
    m_progressLabel->setText(Msg(kMsgConnected));
    SetRunningState(false);
    return false;
}

void TMainForm::OnRunEnded()
{
    if (m_destroying || !m_exec)
        return;
    m_exec->WaitFor();
    m_exec.reset();
    m_runObserver.reset();
    m_runView.reset();

    ShowBalloon(kMsgSyncEnds, false);
    m_progressLabel->setText(Msg(kMsgConnected));
    SetRunningState(false);
    if (QItemSelectionModel* selection = m_jobList->selectionModel())
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    m_jobList->viewport()->update();
    m_firstAutomaticRun = false;
    RestartCountdownBase();
    if (RemainingTimeWanted()) {
        m_remainLabel->show();
        PeriodicTimerTick();
    }
    // The ticked box decides, also when the window waits hidden in the tray.
    const bool shutDown = m_shutDownOffered && m_shutDownCheck->isChecked();
    m_shutDownOffered = false;
    m_shutDownPanel->hide();
    if (shutDown && m_services.Power != nullptr)
        system::WindowsShutDown(*m_services.Power);
    UpdateCommandStates();
    Q_EMIT runEnded();
    if (m_endPending)
        FinishEnd();
}

void TMainForm::StopClick()
{
    if (m_exec) {
        m_exec->Terminate();
        return;
    }
    ShowBalloon(kMsgSyncStopped, true);
    m_countdownCancelled = true;
    CountdownTimerTick();
}

void TMainForm::SetRunningState(bool running)
{
    MainFormActions& a = m_actions;
    const bool changed = running != m_running;
    m_running = running;
    if (running) {
        m_periodicTimer.stop();
    } else if (m_settings.PeriodicalCheck && !m_periodicTimer.isActive()) {
        RestartCountdownBase();
        m_periodicTimer.start();
    }
    a.RunAll->setEnabled(!running && m_connected);
    a.RunAllButton->setEnabled(!running && m_connected);
    a.OptionButton->setEnabled(!running);
    a.StopButton->setEnabled(running);
    for (QMenu* menu : {a.FileMenu, a.JobMenu, a.ViewMenu, a.ToolMenu, a.HelpMenu})
        menu->menuAction()->setEnabled(!running);
    a.JobMenu->setEnabled(!running);
    m_runProgress->setVisible(running);
    if (!running)
        m_runProgress->SetStreamMode(false);
    m_statusPicture->setVisible(!running);
    m_jobList->setEnabled(!running);
    m_remainLabel->setVisible(!running && RemainingTimeWanted());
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
    return m_connected && m_anyPeriodicJob && m_settings.PeriodicalCheck;
}

void TMainForm::RestartCountdownBase()
{
    m_countdownBase = m_services.Clock->NowMs();
}

void TMainForm::SetPeriodicCheck(bool on)
{
    RestartCountdownBase();
    m_settings.PeriodicalCheck = on;
    if (on && !m_running)
        m_periodicTimer.start();
    else
        m_periodicTimer.stop();
    m_remainLabel->setVisible(!m_running && RemainingTimeWanted());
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
// Ending

void TMainForm::EndProgram()
{
    m_closing = true;
    if (RunActive()) {
        // The run is not interrupted; the end follows its last step.
        m_endPending = true;
        return;
    }
    FinishEnd();
}

void TMainForm::FinishEnd()
{
    m_endPending = false;
    m_closing = true;
    m_connectionTimer.stop();
    m_periodicTimer.stop();
    close();
}

void TMainForm::ReleaseAtClose()
{
    if (m_released)
        return;
    m_released = true;
    m_connectionTimer.stop();
    m_periodicTimer.stop();
    m_countdownTimer.stop();
    if (m_settingsLoaded) {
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

void TMainForm::closeEvent(QCloseEvent* event)
{
    if (!m_closing) {
        if (m_notification != nullptr) {
            // The program goes on in the tray.
            hide();
            event->ignore();
            return;
        }
        m_closing = true;
    }
    if (RunActive()) {
        m_endPending = true;
        event->ignore();
        return;
    }
    ReleaseAtClose();
    event->accept();
    // A window hidden in the tray closes without Qt noticing a last window: end the loop here,
    // or the program (and its single-instance lock) would live on unseen.
    QCoreApplication::quit();
}

} // namespace tervane::app
