// The main window's auxiliary commands: the session log in the user's associated application,
// a job's PC folder and device folder, a desktop shortcut that runs a job, help, the version
// window, and the one-time call of the optional update library.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <string>

class QWidget;

namespace tervane::common {
class Sleeper;
}
namespace tervane::device {
class TRapiFunc;
}
namespace tervane::storage {
class DataDir;
}
namespace tervane::system {
class Registry;
}

namespace tervane::app {

class HelpPages;
class JobListView;
class MessageBoxes;
class SaveFileChooser;
class ShownDevice;
class TOptionForm;
class UrlOpener;
struct MainFormActions;
struct WindowTimers;

inline constexpr int kUpdateBelowVersion = 120;

struct AuxCommandsSetup
{
    QWidget* Window = nullptr;
    const MainFormActions* Actions = nullptr;
    const JobListView* JobList = nullptr;
    const ShownDevice* Device = nullptr;
    const storage::DataDir* Data = nullptr;
    MessageBoxes* Boxes = nullptr;
    device::TRapiFunc* Rapi = nullptr;
    common::Sleeper* Sleeper = nullptr;
    // Paused while a command reads a job file; afterPause follows (the command states).
    WindowTimers* Timers = nullptr;
    std::function<void()> AfterPause;
    UrlOpener* Urls = nullptr;
    SaveFileChooser* Files = nullptr;
    HelpPages* Help = nullptr;
    // The folder of the program: the job launcher and the update library live there.
    QString ProgramFolder;
    QString ProgramFile;
    QString ProgramVersion;
    std::string RapiLibraryPath;
    // Where the connection software keeps the device's type and maker.
    const system::Registry* Registry = nullptr;
    // Where the shortcut dialog opens; the desktop folder when empty.
    QString DesktopFolder;
};

// "Make a ShortCut - " and the job name.
QString ShortcutDialogTitle(const QString& jobName);

class AuxCommands final : public QObject
{
    Q_OBJECT

public:
    explicit AuxCommands(AuxCommandsSetup setup);

    // Does nothing while the session log does not exist.
    void ShowLog();
    void OpenPCFolder();
    void OpenCEFolder();
    void MakeShortcut();
    void ShowHelp();
    // The options dialog's Help: the topic of the page shown.
    void AttachOptionsHelp(TOptionForm& options);
    // Opens the help at a topic: what the job editor's Help button asks for.
    std::function<void(int topic)> HelpHandler();
    void ShowVersion();

    // At start, for settings written by an old version: the update library's one call.
    // "failed to load dll." when the library is missing.
    void RunUpdateLibrary();
    QString UpdateLibraryPath() const;

private:
    // The job of the one selected row, with the timers paused while its file is read.
    bool SelectedJob(std::string& jobName) const;
    std::string ReadJobValue(const std::string& jobName, const char* key) const;

    AuxCommandsSetup m_setup;
};

} // namespace tervane::app
