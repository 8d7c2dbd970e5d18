/*
 * Sets up a simulated device inside one temporary folder, saves job files beside it and runs the
 * engine over them in this process. The constructor first points the process environment at that
 * folder, then registers and connects the device; AddJob supplies the rows, and each Run drives
 * one engine object with a fresh observer and hands back what it recorded. Rows, files, the
 * connection and the session log carry over from one Run to the next, so a second run starts where
 * the first ended. The environment belongs to the whole process, so two rigs alive at once would
 * overwrite each other's settings.
 */
#include "fault_rig.h"

#include "common/messages.h"
#include "storage/ini_file.h"
#include "storage/job_folder.h"
#include "storage/log_lines.h"
#include "system/recycle_bin.h"
#include "../support/devsim_faults.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unistd.h>

namespace tervane::faults {

namespace fs = std::filesystem;

namespace {

// A non-empty variable wins; otherwise the folder of the running executable is used. If the link
// cannot be read, the error is dropped and the result is an empty string.
std::string BinDir()
{
    if (const char* dir = std::getenv("TERVANE_BIN_DIR"); dir != nullptr && *dir != '\0')
        return dir;
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).parent_path().string();
}

// Keeps what a front end would show and answers its questions at once: yes to the question
// before a job, no conversion component.
class RecordingObserver final : public engine::RunObserver
{
public:
    // Only references are kept, so the rows, the record and the hook must outlive the observer.
    // Run meets this by declaring the record first and passing members of the rig.
    RecordingObserver(const std::vector<std::string>& rows, RunRecord& record,
                      const std::function<void(int, const engine::TCopyCommand&)>& onStarted)
        : m_rows(rows), m_record(record), m_onStarted(onStarted)
    {
    }

    int RowCount() override { return static_cast<int>(m_rows.size()); }
    std::string RowCaption(int row) override { return m_rows.at(static_cast<size_t>(row)); }
    void SelectJobRow(int, int) override {}
    void SetJobStatus(int, const std::string& status) override
    {
        m_record.Statuses.push_back(status);
    }
    void ShowStatusBox(const std::string& text) override { m_record.StatusBoxes.push_back(text); }
    void ShowErrorBox(const std::string& text) override { m_record.ErrorBoxes.push_back(text); }
    void InitProgress(int) override {}
    void SetProgressLabel(const std::string&) override {}
    void StepProgress(const std::string&) override {}
    void SetProgressPosition(int) override {}
    void SetFileProgress(int) override {}
    void SetFileLabel(const std::string&) override {}
    void ClearDetailRows() override {}
    int AddDetailRow(const engine::TProgressReport&) override { return 0; }
    void SelectDetailRow(int) override {}
    void MarkDetailDone(int) override {}
    void MarkDetailFailed(int) override {}
    void CloseDetailView() override {}
    void OpenPauseDialog(const std::string&, int, engine::PauseAnswer& answer) override
    {
        // The answer is complete before the call returns, so no dialog is ever left open for the
        // run to wait on.
        answer.Accepted = true;
        answer.DialogOpen = false;
    }
    void ClosePauseDialog() override {}
    void DestroyPauseDialog() override {}
    void StartConversion(engine::ConversionHandOff& handOff) override
    {
        handOff.Succeeded = false;
        // Set after Succeeded, so that code which looks at the outcome once Done is true finds it
        // filled in.
        handOff.Done = true;
    }
    void CommandStarted(const std::string&, const engine::TCopyCommand& command, int, int) override
    {
        // Raised before the hook is called, which makes the first command number 1. The count
        // lives in the observer, so it begins again with each Run.
        ++m_started;
        if (m_onStarted)
            m_onStarted(m_started, command);
    }
    void CommandFinished(const std::string&, const engine::TCopyCommand& command, bool succeeded,
                         const std::string& sessionLine) override
    {
        m_record.Commands.push_back({command, succeeded, sessionLine});
    }
    void SessionEnded() override {}

private:
    const std::vector<std::string>& m_rows;
    RunRecord& m_record;
    const std::function<void(int, const engine::TCopyCommand&)>& m_onStarted;
    int m_started = 0;
};

// Passes on no status: a log that yields no lines looks the same as an empty one.
std::vector<std::string> LogLines(const std::string& path)
{
    std::vector<std::string> lines;
    storage::ReadLogLines(path, lines);
    return lines;
}

} // namespace

TempDir::TempDir()
{
    // The matrix makes thousands of runs, each replacing files with fsync: a memory-backed
    // folder keeps that quick. TMPDIR, when set, still decides.
    std::error_code error;
    fs::path base = fs::temp_directory_path(error);
    // Both conditions must hold: a TMPDIR that is set keeps its say, and /dev/shm must be writable
    // for this user.
    if (std::getenv("TMPDIR") == nullptr && ::access("/dev/shm", W_OK) == 0)
        base = "/dev/shm";
    // mkdtemp replaces the six X characters in place, so it needs a string of its own to write to.
    std::string pattern = (base / "tervane-faults-XXXXXX").string();
    // On failure m_path stays empty, which the destructor takes as nothing to remove.
    if (::mkdtemp(pattern.data()) != nullptr)
        m_path = pattern;
}

TempDir::~TempDir()
{
    if (m_path.empty())
        return;
    std::error_code error;
    // Read-only files and folders must not keep the folder alive.
    for (auto it = fs::recursive_directory_iterator(m_path, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // Changing permissions follows links, so links are skipped to leave targets outside the
        // folder alone. A folder gets its rights while the iterator stands on it, before the next
        // increment has to open it.
        if (!it->is_symlink(error))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    fs::remove_all(m_path, error);
}

void HookedSleeper::SleepMs(uint32_t milliseconds)
{
    // Calling an empty std::function would throw, so a sleeper without a hook just returns.
    if (OnSleep)
        OnSleep(milliseconds);
}

int RunRecord::Failed() const
{
    int failed = 0;
    for (const FinishedCommand& command : Commands)
        failed += command.Succeeded ? 0 : 1;
    return failed;
}

bool FaultRig::Available()
{
    return fs::exists(BinDir() + "/libtervane-devsim.so");
}

// The store's path is built from m_temp, so m_temp has to stay declared before m_store. Members go
// in reverse order, which also removes the folder only after everything that uses it is gone.
FaultRig::FaultRig() : m_store(m_temp.Path() + "/devsim-home")
{
    common::ResourceInit(0);
    ::setenv("TERVANE_DEVSIM_HOME", m_store.Home().c_str(), 1);
    ::setenv("TERVANE_REGISTRY_DIR", (m_temp.Path() + "/registry").c_str(), 1);
    ::setenv("TERVANE_DATA_DIR", DataDir().c_str(), 1);
    // Fault variables inherited from the shell or left by an earlier test would otherwise act on
    // this rig from its first library start.
    for (const char* variable : tervane::test::kDevsimFaultVariables)
        ::unsetenv(variable);
    std::error_code error;
    fs::create_directories(DeviceHost(), error);
    fs::create_directories(DeviceFolder(), error);
    fs::create_directories(TrashFolder(), error);
    // Looks up the rig's OnSleep at each wait instead of copying it, so a test can set or replace
    // the hook after construction. It captures this, one reason why the rig must not be copied or
    // moved.
    m_sleeper.OnSleep = [this](uint32_t milliseconds) {
        if (OnSleep)
            OnSleep(milliseconds);
    };

    devsim::DeviceConfig config;
    config.Name = kDeviceName;
    config.Root = DeviceHost();
    config.IdentName = kDeviceName;
    devsim::ConnectionState state;
    m_api = std::make_unique<device::TRapiFunc>(m_notifier, m_sleeper,
                                                BinDir() + "/libtervane-devsim.so", 0);
    // The steps depend on each other and stop at the first failure. Nothing is thrown; m_ready
    // stays false and the test has to ask Ready() before it goes on.
    m_ready = m_store.Create(config) == devsim::StoreResult::Ok &&
              m_store.Connect(kDeviceName, state) == devsim::StoreResult::Ok && m_api->LoadRapi() &&
              m_api->FConnect();
}

// Clearing the faults takes their variables out of the process, so they do not reach whatever the
// same test program runs next.
FaultRig::~FaultRig()
{
    devsim::ConnectionState before;
    m_store.Disconnect(before);
    m_api->RapiUninit();
    ClearDeviceFaults();
}

std::string FaultRig::DataDir() const
{
    return m_temp.Path() + "/data";
}

std::string FaultRig::DeviceFolder() const
{
    return DataDir() + "/" + kDeviceName;
}

std::string FaultRig::TrashFolder() const
{
    return m_temp.Path() + "/trash";
}

std::string FaultRig::DeviceHost() const
{
    return m_temp.Path() + "/device";
}

std::string FaultRig::JobFile(const std::string& name, const char* extension) const
{
    return storage::JobFilePath(DeviceFolder(), name, extension);
}

std::string FaultRig::SessionLogPath() const
{
    return DataDir() + "/tervane.log";
}

// The order of calls fixes the row numbers: the first job added is row 0. Adding the same name
// twice writes the same job file again and gives two rows that share it.
void FaultRig::AddJob(const std::string& name, const std::string& pcFolder,
                      const std::string& deviceFolder,
                      const std::function<void(storage::JobSettings&)>& edit)
{
    storage::JobSettings settings;
    settings.PCFolder = pcFolder;
    settings.CeFolder = deviceFolder;
    settings.PCRecycle = false;
    settings.CeRecycle = false;
    // Runs after the defaults are in place and before saving, so whatever edit sets is what
    // reaches the job file.
    if (edit)
        edit(settings);
    storage::IniFile ini(JobFile(name));
    storage::SaveJobSettings(ini, settings);
    m_rows.push_back(name);
}

RunRecord FaultRig::Run(engine::JobSelection selection)
{
    RunRecord record;
    // Counted before the engine starts, because the log keeps growing over all runs of this rig.
    const size_t linesBefore = LogLines(SessionLogPath()).size();
    RecordingObserver observer(m_rows, record, OnCommandStarted);
    engine::JobExecOptions options;
    options.Selection = std::move(selection);
    options.DeviceFolder = DeviceFolder();
    options.DataDir = DataDir();
    options.SessionLogPath = SessionLogPath();
    options.TempFolder = DataDir() + "/Temp";
    options.Now = [] { return std::string(kNow); };
    options.MassDeleteGuard = MassDeleteGuard;
    system::FolderRecycleBin recycleBin(TrashFolder());
    {
        // The options are moved from here and must not be read afterwards. The enclosing block
        // destroys the engine object before the log is read again below.
        engine::TJobExec exec(std::move(options), *m_api, m_sleeper, recycleBin, observer);
        // Set before Start, so that a hook on the very first command can already use Current().
        m_current = &exec;
        if (exec.Start() == engine::StartResult::Started)
            exec.WaitFor();
        // Cleared while exec still exists, so Current() never hands out a pointer to a destroyed
        // object.
        m_current = nullptr;
        record.Summary = exec.Summary();
    }
    std::vector<std::string> lines = LogLines(SessionLogPath());
    // With 12 lines before and 17 after, the last five are kept. A log that became shorter leaves
    // SessionLines empty, where the iterator would otherwise start beyond the end.
    if (lines.size() >= linesBefore)
        record.SessionLines.assign(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore),
                                   lines.end());
    return record;
}

// A device that is already unplugged counts as success, so a hook may call this more than once in
// a run.
bool FaultRig::Unplug()
{
    devsim::ConnectionState before;
    const devsim::StoreResult result = m_store.Disconnect(before);
    return result == devsim::StoreResult::Ok || result == devsim::StoreResult::NotConnected;
}

bool FaultRig::Plug()
{
    devsim::ConnectionState state;
    const devsim::StoreResult result = m_store.Connect(kDeviceName, state);
    if (result != devsim::StoreResult::Ok && result != devsim::StoreResult::AlreadyConnected)
        return false;
    // A connected store entry is not enough: the library is started anew and then connected, even
    // when the store reported AlreadyConnected.
    return m_api->ReStart() && m_api->FConnect();
}

// Changes the name by removing the stored device and creating it again from the configuration Find
// returned. The device is unplugged first and stays so, also on success.
bool FaultRig::SetIdentName(const std::string& name)
{
    devsim::DeviceConfig config;
    if (!Unplug() || m_store.Find(kDeviceName, config) != devsim::StoreResult::Ok ||
        m_store.Remove(kDeviceName) != devsim::StoreResult::Ok)
        return false;
    config.IdentName = name;
    return m_store.Create(config) == devsim::StoreResult::Ok;
}

// Faults add up: a variable set by an earlier call stays in force until ClearDeviceFaults. It must
// be in the environment before ReStart, since the library picks it up when it starts.
void FaultRig::InjectDeviceFault(const std::string& variable, const std::string& value)
{
    ::setenv(variable.c_str(), value.c_str(), 1);
    m_api->ReStart();
}

void FaultRig::ClearDeviceFaults()
{
    for (const char* variable : tervane::test::kDevsimFaultVariables)
        ::unsetenv(variable);
    // The destructor comes through here too, also after a failed construction, so a library that
    // is not loaded is left alone.
    if (m_api && m_api->IsLoaded())
        m_api->ReStart();
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates missing parent folders and replaces an existing file. Failures are not reported, so a
// test that depends on the file can check it with ReadBytes.
void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool PathExists(const std::string& path)
{
    std::error_code error;
    // Looks at the entry itself, so a link whose target is missing still exists. A path that
    // cannot be examined counts as absent.
    return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

} // namespace tervane::faults
