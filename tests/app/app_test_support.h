// Fakes and fixtures of the main window's tests: message boxes that record and answer, a
// sleeper and a clock that never wait, a job editor that writes job files, and temporary data,
// registry and simulator folders.
#pragma once

#include "app/dialog_launchers.h"
#include "app/main_form.h"
#include "app/message_boxes.h"
#include "app/tick_clock.h"
#include "common/messages.h"
#include "common/sleeper.h"
#include "storage/ini_file.h"
#include "storage/job_file.h"
#include "storage/job_folder.h"
#include "system/autostart.h"
#include "system/recycle_bin.h"
#include "system/registry.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace tervane::app::test {

// The arguments of one Show call, kept for checks after the command has finished.
struct ShownBox
{
    QString Caption;
    QString Text;
    BoxIcon Icon;
    BoxButtons Buttons;
};

// Show takes queued Answers from the front, one per box, and falls back to a default when the
// queue is empty. With Answers = {No}, the first box gets No and a second Yes/No box gets Yes.
class FakeBoxes final : public MessageBoxes
{
public:
    BoxAnswer Show(QWidget*, const QString& caption, const QString& text, BoxIcon icon,
                   BoxButtons buttons) override
    {
        // Recorded before the answer is picked, so boxes answered by default are listed too, in
        // the order shown.
        Shown.push_back({caption, text, icon, buttons});
        if (!Answers.empty()) {
            const BoxAnswer answer = Answers.front();
            Answers.pop_front();
            return answer;
        }
        return buttons == BoxButtons::YesNo ? BoxAnswer::Yes : BoxAnswer::Ok;
    }
    void Beep() override { ++Beeps; }

    QStringList Texts() const
    {
        QStringList texts;
        for (const ShownBox& box : Shown)
            texts << box.Text;
        return texts;
    }

    std::deque<BoxAnswer> Answers;
    std::vector<ShownBox> Shown;
    int Beeps = 0;
};

// Returns at once and adds up the requested time; the 64-bit total leaves room for many 32-bit
// waits.
class FakeSleeper final : public common::Sleeper
{
public:
    void SleepMs(uint32_t milliseconds) override { Total += milliseconds; }
    uint64_t Total = 0;
};

// Time stands still until a test changes Now, so intervals are exact and do not depend on the
// machine's speed.
class FakeClock final : public TickClock
{
public:
    int64_t NowMs() override { return Now; }
    int64_t Now = 1000;
};

// Writes the job file the way the editor does and answers like it.
class FakeJobEditor final : public JobEditorLauncher
{
public:
    // When Accept is false, neither the job nor the disk is touched. Otherwise the job becomes a
    // copy of Next and its file is saved under Next.Name, so a test has to set that name first.
    bool AddJob(QWidget*, const std::string& deviceFolder, int index, EditedJob& job) override
    {
        if (!Accept)
            return false;
        job = Next;
        storage::IniFile file(storage::JobFilePath(deviceFolder, job.Name));
        storage::JobSettings settings;
        // The PC folder comes from this fake's own field, not from Next; FormFixture fills it in.
        settings.PCFolder = PCFolder;
        settings.CeFolder = "\\Docs";
        settings.Path = job.Path;
        settings.OnewayMode = job.OnewayMode;
        settings.SyncTiming = job.SyncTiming;
        settings.Index = index;
        storage::SaveJobSettings(file, settings);
        return true;
    }
    // Unlike AddJob, this writes no file, and it hands over Next even when Accept is false. Edited
    // keeps the name the caller asked for, which may differ from Next.Name.
    bool EditJob(QWidget*, const std::string&, const std::string& name, int, EditedJob& job) override
    {
        Edited = name;
        job = Next;
        return Accept;
    }

    bool Accept = true;
    std::string PCFolder;
    EditedJob Next;
    std::string Edited;
};

// A non-empty TERVANE_BIN_DIR wins; otherwise the folder of the running executable is used. With
// the error_code overload a failed link lookup throws nothing and gives an empty string.
inline std::string BinDir()
{
    if (const char* dir = std::getenv("TERVANE_BIN_DIR"); dir != nullptr && *dir != '\0')
        return dir;
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path().string();
}

// A temporary home for everything the window touches: data directory, registry, simulator
// state, trash folder.
class TestFolders
{
public:
    // The environment variables apply to the whole process and are overwritten by each new
    // instance, so this object has to exist before the code that reads them runs.
    TestFolders()
    {
        // The trailing slash is part of the value, because file and device names are simply
        // appended: Data + "Pocket1" gives ".../data/Pocket1".
        Data = Path("data") + "/";
        std::filesystem::create_directories(Data);
        ::setenv("TERVANE_DATA_DIR", Data.c_str(), 1);
        ::setenv("TERVANE_REGISTRY_DIR", Path("registry").c_str(), 1);
        ::setenv("TERVANE_DEVSIM_HOME", Path("devsim").c_str(), 1);
        std::filesystem::create_directories(Path("registry"));
        std::filesystem::create_directories(Path("trash"));
    }

    // Only builds the path; nothing is created on disk.
    std::string Path(const std::string& name) const
    {
        return m_dir.path().toStdString() + "/" + name;
    }
    std::string DeviceFolder(const std::string& device) const { return Data + device; }

    // A job file with the given keys in the device's folder.
    void WriteJob(const std::string& device, const std::string& name, int index,
                  int path = storage::kPathBoth, std::string pcFolder = {},
                  const std::string& ceFolder = "\\Docs")
    {
        // The default is the same "pc" folder that FormFixture gives its job editor. It is named
        // in the job but not created here.
        if (pcFolder.empty())
            pcFolder = Path("pc");
        std::filesystem::create_directories(DeviceFolder(device));
        storage::IniFile file(storage::JobFilePath(DeviceFolder(device), name));
        storage::JobSettings settings;
        settings.PCFolder = pcFolder;
        settings.CeFolder = ceFolder;
        settings.Path = path;
        settings.Index = index;
        storage::SaveJobSettings(file, settings);
    }

    // Creates missing parent folders and replaces earlier content. The temporary stream closes at
    // the end of its statement, so the text is written out before the method returns.
    void WriteFile(const std::string& path, const std::string& text) const
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
    }

    std::string Data;

private:
    QTemporaryDir m_dir;
};

// A main window over TestFolders with fakes for everything it does not own.
class FormFixture
{
public:
    // Prepares the services and paths but builds no window; Form does that, which leaves tests
    // room to change either first.
    explicit FormFixture(const TestFolders& folders, bool admin = true)
        : Registry(folders.Path("registry")), RecycleBin(folders.Path("trash"))
    {
        common::ResourceInit(0);
        // These pointers lead to members of this object, so the fixture has to stay where it is
        // for as long as the window lives.
        Services.Boxes = &Boxes;
        Services.Sleeper = &Sleeper;
        Services.Clock = &Clock;
        Services.RecycleBin = &RecycleBin;
        Services.Registry = &Registry;
        Services.JobEditor = &Editor;
        Editor.PCFolder = folders.Path("pc");
        // The flag is captured by value because the function is called long after this constructor
        // has returned.
        Services.IsAdmin = [admin] { return admin; };
        Paths.DataDir = folders.Data;
        Paths.ProgramPath = "/opt/tervane/bin/tervane";
        Paths.RapiLibraryPath = BinDir() + "/libtervane-devsim.so";
        Paths.DevicePauseMs = 0;
    }

    // The connection software's keys without our values: the registry agrees with settings
    // that have auto start and auto end off.
    void RegistryWithoutValues()
    {
        Registry.CreateKey(system::RegistryRoot::LocalMachine, system::kAutoStartOnConnectKey);
        Registry.CreateKey(system::RegistryRoot::LocalMachine, system::kAutoStartOnDisconnectKey);
    }

    // The first call builds the window from Services and Paths, so changes to them belong before
    // it. After DestroyForm the next call builds a new window over the same folders and fakes, as
    // a restart would.
    TMainForm& Form()
    {
        if (!m_form)
            m_form = std::make_unique<TMainForm>(Services, Paths);
        return *m_form;
    }
    void DestroyForm() { m_form.reset(); }

    FakeBoxes Boxes;
    FakeSleeper Sleeper;
    FakeClock Clock;
    FakeJobEditor Editor;
    system::Registry Registry;
    system::FolderRecycleBin RecycleBin;
    MainFormServices Services;
    MainFormPaths Paths;

private:
    // Declared last and so destroyed first, while the fakes the window was given still exist.
    std::unique_ptr<TMainForm> m_form;
};

} // namespace tervane::app::test
