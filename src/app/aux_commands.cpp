#include "app/aux_commands.h"

#include "app/aux_services.h"
#include "app/desktop_shortcut.h"
#include "app/help_pages.h"
#include "app/job_list_view.h"
#include "app/main_form_actions.h"
#include "app/message_boxes.h"
#include "app/message_text.h"
#include "app/options_dialog.h"
#include "app/shown_device.h"
#include "app/version_form.h"
#include "app/window_timers.h"
#include "common/library_folder.h"
#include "common/text_utils.h"
#include "device/open_ce_folder.h"
#include "storage/ini_file.h"
#include "storage/job_file.h"
#include "storage/job_folder.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QUrl>

namespace tervane::app {

namespace {

constexpr int kMsgShortcutFailed = 1103;
constexpr int kMsgShortcutMade = 1104;
constexpr const char* kUpdateLibraryName = "libtervane-upkeeper.so";
// Looked up by this exact name among the library's exported symbols, so the library must export it
// without C++ name mangling.
constexpr const char* kUpdateFunctionName = "ChangeDeletingOption";

} // namespace

QString ShortcutDialogTitle(const QString& jobName)
{
    return QStringLiteral("Make a ShortCut - ") + jobName;
}

// The QObject base is built before m_setup, so setup.Window is read before setup is moved from.
// The window becomes the parent and deletes this object. Actions is dereferenced here and must be
// set; the other pointers are kept and must stay valid as long as the commands can be triggered.
AuxCommands::AuxCommands(AuxCommandsSetup setup) : QObject(setup.Window), m_setup(std::move(setup))
{
    if (m_setup.ProgramVersion.isEmpty())
        m_setup.ProgramVersion = QStringLiteral(TERVANE_VERSION);
    const MainFormActions& a = *m_setup.Actions;
    connect(a.LogShow, &QAction::triggered, this, &AuxCommands::ShowLog);
    for (QAction* open : {a.OpenPCFolder, a.OpenPCFolderPopup})
        connect(open, &QAction::triggered, this, &AuxCommands::OpenPCFolder);
    for (QAction* open : {a.OpenCEFolder, a.OpenCEFolderPopup})
        connect(open, &QAction::triggered, this, &AuxCommands::OpenCEFolder);
    connect(a.MakeShortCut, &QAction::triggered, this, &AuxCommands::MakeShortcut);
    connect(a.Help, &QAction::triggered, this, &AuxCommands::ShowHelp);
    connect(a.Version, &QAction::triggered, this, &AuxCommands::ShowVersion);
}

// The path is asked for at each call, so a log created after the start is found too.
void AuxCommands::ShowLog()
{
    const QString log = ToQ(m_setup.Data->SessionLogPath());
    if (!QFileInfo(log).isFile())
        return;
    m_setup.Urls->Open(QUrl::fromLocalFile(log));
}

// No selection and a selection of several rows both give false and leave jobName untouched, and
// the callers then return without a message.
bool AuxCommands::SelectedJob(std::string& jobName) const
{
    const std::vector<int> rows = m_setup.JobList->SelectedRows();
    if (rows.size() != 1)
        return false;
    jobName = m_setup.JobList->Caption(rows.front());
    return true;
}

// Opens the job's file anew for each value, in the folder of the device shown now. The default
// handed over is empty, which the callers take as no folder set.
std::string AuxCommands::ReadJobValue(const std::string& jobName, const char* key) const
{
    const storage::IniFile job(storage::JobFilePath(m_setup.Device->Folder(), jobName));
    return job.ReadStr(storage::kJobSection, key, "");
}

void AuxCommands::OpenPCFolder()
{
    std::string job;
    if (!SelectedJob(job))
        return;
    // Lives to the end of the method, so the timers stay paused while the file is read and the
    // folder is opened. It comes after the selection check, so a click without a job pauses
    // nothing.
    TimersPaused paused(*m_setup.Timers, m_setup.AfterPause);
    const std::string folder = ReadJobValue(job, "PCFolder");
    if (!folder.empty())
        m_setup.Urls->Open(QUrl::fromLocalFile(ToQ(folder)));
}

void AuxCommands::OpenCEFolder()
{
    std::string job;
    if (!SelectedJob(job))
        return;
    TimersPaused paused(*m_setup.Timers, m_setup.AfterPause);
    // An empty folder turns into the device's root, a single backslash, where OpenPCFolder would
    // open nothing.
    const std::string devicePath = storage::CeFolderForRun(ReadJobValue(job, "CeFolder"));
    std::string hostFolder;
    // Only a simulated device has a folder of the PC behind it.
    if (device::OpenCEFolder(devicePath.empty() ? "\\" : devicePath, common::GetWinVer(),
                             *m_setup.Rapi, hostFolder))
        m_setup.Urls->Open(QUrl::fromLocalFile(ToQ(hostFolder)));
}

// Asks for a file name, writes the desktop entry there and then offers to open the folder that
// holds it. Cancelling the dialog ends the command before anything is written.
void AuxCommands::MakeShortcut()
{
    std::string job;
    if (!SelectedJob(job))
        return;
    SaveFileRequest request;
    request.Title = ShortcutDialogTitle(ToQ(job));
    request.Folder = m_setup.DesktopFolder.isEmpty()
                         ? QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)
                         : m_setup.DesktopFolder;
    // The suffix is part of the proposed name and also the default, so a name typed without one
    // still gets it.
    request.FileName = ToQ(job) + QStringLiteral(".") + QLatin1String(kShortcutSuffix);
    request.DefaultSuffix = QLatin1String(kShortcutSuffix);
    request.Filter = QStringLiteral("Shortcut Files(*.desktop);;All File(*)");
    const QString chosen = m_setup.Files->Choose(m_setup.Window, request);
    if (chosen.isEmpty())
        return;

    const std::string launcher =
        ToStd(QDir(m_setup.ProgramFolder).filePath(QLatin1String(kLauncherName)));
    // The entry names the device as well as the job, because job files are kept per device folder.
    const std::string text = DesktopEntryText(launcher, m_setup.Device->Name(), job);
    MessageBoxes& boxes = *m_setup.Boxes;
    // A failed write shows two messages in turn, the second with the chosen path, and skips the
    // offer to open the folder.
    if (!WriteDesktopShortcut(ToStd(chosen), text)) {
        boxes.Show(m_setup.Window, ErrorCaption(), QStringLiteral("Save failed!"), BoxIcon::Error,
                   BoxButtons::Ok);
        boxes.Show(m_setup.Window, ErrorCaption(), Msg(kMsgShortcutFailed) + chosen, BoxIcon::Error,
                   BoxButtons::Ok);
        return;
    }
    // Yes opens the folder and not the shortcut: for /home/u/Desktop/Job.desktop that is
    // /home/u/Desktop.
    if (boxes.Show(m_setup.Window, QStringLiteral("Scceeded"), Msg(kMsgShortcutMade),
                   BoxIcon::Information, BoxButtons::YesNo) == BoxAnswer::Yes)
        m_setup.Urls->Open(QUrl::fromLocalFile(QFileInfo(chosen).absolutePath()));
}

void AuxCommands::ShowHelp()
{
    if (m_setup.Help != nullptr)
        m_setup.Help->Show(kHelpMainWindow);
}

void AuxCommands::AttachOptionsHelp(TOptionForm& options)
{
    // The page is read at the click, so the topic follows the tab then shown. options is held by
    // reference and must live as long as its button can be clicked; with this as context, the
    // connection also ends with the commands.
    connect(&options.HelpButton(), &QPushButton::clicked, this, [this, &options] {
        if (m_setup.Help != nullptr)
            m_setup.Help->Show(options.Pages().currentIndex() == 0 ? kHelpOptionsMain
                                                                   : kHelpOptionsView);
    });
}

// The returned function holds this, so it must not be called after the commands are gone.
std::function<void(int)> AuxCommands::HelpHandler()
{
    return [this](int topic) {
        if (m_setup.Help != nullptr)
            m_setup.Help->Show(topic);
    };
}

void AuxCommands::ShowVersion()
{
    VersionSources sources;
    sources.ProgramVersion = m_setup.ProgramVersion;
    sources.ProgramFile = m_setup.ProgramFile;
    sources.RapiLibraryPath = m_setup.RapiLibraryPath;
    sources.Rapi = m_setup.Rapi;
    sources.Sleeper = m_setup.Sleeper;
    sources.Registry = m_setup.Registry;
    // exec() blocks until the window is closed, so the box and its sources can live on the stack.
    TAboutBox box(sources, m_setup.Window);
    box.exec();
}

QString AuxCommands::UpdateLibraryPath() const
{
    return ToQ(common::PrivateLibraryPath(kUpdateLibraryName));
}

void AuxCommands::RunUpdateLibrary()
{
    QLibrary library(UpdateLibraryPath());
    if (!library.load()) {
        m_setup.Boxes->Show(m_setup.Window, ErrorCaption(), QStringLiteral("failed to load dll."),
                            BoxIcon::Error, BoxButtons::Ok);
        return;
    }
    using ChangeDeletingOption = void (*)();
    // resolve() gives null when the library lacks the function, and the call is then skipped
    // without a message. The call has to come before unload(), after which the pointer may no
    // longer be valid.
    if (auto change = reinterpret_cast<ChangeDeletingOption>(library.resolve(kUpdateFunctionName)))
        change();
    library.unload();
}

} // namespace tervane::app
