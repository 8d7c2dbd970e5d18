/*
 * Works out, step by step, what a run needs before it can plan: the data directory, the device's
 * folder and job rows, the settings, and the link to the device. Later steps read members that
 * earlier ones filled, so m_dataRoot has to be resolved before any folder, settings or log path is
 * derived from it. The first step that fails ends the preparation with its exit code. The device
 * is contacted last, so a mistyped name or directory is reported without touching it.
 */
#include "run/run_environment.h"

#include "common/path_names.h"
#include "common/text_utils.h"
#include "device/device_name.h"
#include "run/exit_codes.h"
#include "run/terminal.h"
#include "storage/datadir.h"
#include "storage/ini_file.h"
#include "storage/job_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tervane::run {

namespace {

constexpr const char* kOptionSection = "Option";
constexpr int kDefaultPauseMs = 20;
constexpr int kDefaultMaxLogLines = 5000;

// Uses the error_code overload, so a missing or unreadable path gives false instead of an
// exception.
bool IsFolder(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

} // namespace

RunEnvironment::RunEnvironment(const RunOptions& options, Terminal& terminal)
    : m_options(options), m_terminal(terminal)
{
}

// m_api exists only once ConnectDevice has begun, so a run that ended earlier has nothing to
// release. It is declared after m_sleeper and m_notifier, which are therefore still alive here.
RunEnvironment::~RunEnvironment()
{
    if (m_api)
        m_api->RapiUninit();
}

std::string RunEnvironment::SessionLogPath() const
{
    return storage::DataDir(m_dataRoot).SessionLogPath();
}

std::string RunEnvironment::WorkFolderPath() const
{
    return storage::DataDir(m_dataRoot).WorkFolderPath();
}

int RunEnvironment::Prepare()
{
    // Any nonzero code stops the preparation; this form relies on kExitOk being 0.
    if (const int code = ResolveDataDir())
        return code;
    if (const int code = FindJobs())
        return code;
    // Has to come before ConnectDevice, which hands m_pauseMs to the device binding when it
    // creates it.
    ReadSettings();
    return ConnectDevice();
}

int RunEnvironment::ResolveDataDir()
{
    std::string root = m_options.DataDir;
    if (root.empty()) {
        // The environment counts only when --data-dir gave nothing, and a variable set to the
        // empty text is treated like an unset one, so the default path still applies.
        const char* forced = std::getenv("TERVANE_DATA_DIR");
        root = forced != nullptr && *forced != '\0' ? forced : common::GetDataPath();
    }
    // The directory is only looked for, not created: a mistyped path ends the run with kExitUsage
    // and leaves m_dataRoot empty.
    if (!IsFolder(root)) {
        m_terminal.WriteError("tervane-run: the data directory " + root + " does not exist");
        return kExitUsage;
    }
    m_dataRoot = common::IncludeTrailingPcSeparator(root);
    return kExitOk;
}

int RunEnvironment::FindJobs()
{
    const storage::DataDir dataDir(m_dataRoot);
    m_deviceFolder = dataDir.DeviceFolder(m_options.Device);
    if (!IsFolder(m_deviceFolder)) {
        m_terminal.WriteError("tervane-run: unknown device '" + m_options.Device +
                              "': no records in " + m_dataRoot);
        return kExitUsage;
    }
    // The captions keep the order of the list, because an index into m_captions is also the row
    // number that goes into SelectedRows.
    const std::vector<storage::JobData> jobs = storage::ListDeviceJobs(m_deviceFolder);
    m_captions.clear();
    for (const storage::JobData& job : jobs)
        m_captions.push_back(job.Name);

    // The two whole-device targets return before any name is compared, so a device without jobs is
    // not refused here.
    switch (m_options.Target) {
    case RunTarget::AllJobs:
        m_selection.RunKind = engine::kRunAll;
        return kExitOk;
    case RunTarget::Automatic:
        // As the first automatic run after the program started.
        m_selection.RunKind = engine::kRunAutomatic;
        m_selection.FirstAutomaticRun = true;
        return kExitOk;
    case RunTarget::OneJob:
        break;
    }
    m_selection.RunKind = engine::kRunSelected;
    int row = -1;
    // The exact spelling is tried first, so it wins over an earlier row that differs only in case:
    // with rows "docs" and "Docs", typing "Docs" selects row 1.
    for (size_t i = 0; i < m_captions.size() && row < 0; ++i) {
        if (m_captions[i] == m_options.Job)
            row = static_cast<int>(i);
    }
    // A job typed in other letter case, as long as that names exactly one job.
    for (size_t i = 0; i < m_captions.size() && row < 0; ++i) {
        if (common::SameTextAsciiNoCase(m_captions[i], m_options.Job))
            row = row == -1 ? static_cast<int>(i) : -2;
    }
    if (row < 0) {
        m_terminal.WriteError("tervane-run: unknown job '" + m_options.Job + "' of device '" +
                              m_options.Device + "'");
        return kExitUsage;
    }
    m_selection.SelectedRows = {row};
    return kExitOk;
}

void RunEnvironment::ReadSettings()
{
    const storage::IniFile settings(storage::DataDir(m_dataRoot).SettingsPath());
    int pause = settings.ReadInt(kOptionSection, "DevicePauseMs", kDefaultPauseMs);
    // Must be caught before the cast below: -1 as uint32_t would become a pause of 4294967295.
    if (pause < 0)
        pause = kDefaultPauseMs;
    m_pauseMs = device::DevicePauseMs(static_cast<uint32_t>(pause));
    m_maxLogLines = settings.ReadInt(kOptionSection, "MaxLogLines", kDefaultMaxLogLines);
    m_massDeleteGuard = settings.ReadInt(kOptionSection, "MassDeleteGuard",
                                         engine::MassDeleteGuard::kDefaultPercent);
}

int RunEnvironment::ConnectDevice()
{
    m_api = std::make_unique<device::TRapiFunc>(m_notifier, m_sleeper,
                                                device::DefaultRapiLibraryPath(), m_pauseMs);
    if (!m_api->RapiInit())
        return kExitNotConnected; // the binding has said why
    if (!m_api->FConnect()) {
        m_terminal.WriteError("tervane-run: no device is connected");
        return kExitNotConnected;
    }
    std::string name;
    if (!device::GetDeviceName(name, *m_api, m_sleeper)) {
        m_terminal.WriteError("tervane-run: the connected device does not tell its name");
        return kExitNotConnected;
    }
    // The user may name the device by its own name or by the folder name derived from it; either
    // has to match exactly, letter case included. This keeps the records of one device from being
    // used with another that happens to be connected.
    if (name != m_options.Device && storage::DeviceFolderName(name) != m_options.Device) {
        m_terminal.WriteError("tervane-run: device '" + m_options.Device +
                              "' is not connected; the connected device is '" + name + "'");
        return kExitNotConnected;
    }
    return kExitOk;
}

} // namespace tervane::run
