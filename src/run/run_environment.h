// What both commands of tervane-run need before they plan anything: the data directory, the
// device's folder and its jobs in list order, the rows the run takes, the settings, and the
// device binding with the named device connected.
#pragma once

#include "common/sleeper.h"
#include "device/rapi_func.h"
#include "device/stderr_rapi_notifier.h"
#include "engine/job_loader.h"
#include "engine/mass_delete_guard.h"
#include "run/run_options.h"

#include <memory>
#include <string>
#include <vector>

namespace tervane::run {

class Terminal;

class RunEnvironment final
{
public:
    RunEnvironment(const RunOptions& options, Terminal& terminal);
    ~RunEnvironment();

    // Checks everything in order; 0 when the run can go ahead, else the exit code (the reason
    // has been written to the terminal).
    int Prepare();

    const std::string& DataRoot() const { return m_dataRoot; } // ends with '/'
    const std::string& DeviceFolder() const { return m_deviceFolder; }
    const std::vector<std::string>& Captions() const { return m_captions; }
    const engine::JobSelection& Selection() const { return m_selection; }
    int MaxLogLines() const { return m_maxLogLines; }
    int MassDeleteGuard() const { return m_massDeleteGuard; }
    std::string SessionLogPath() const;
    std::string WorkFolderPath() const;
    device::TRapiFunc& Api() { return *m_api; }
    common::Sleeper& Sleeper() { return m_sleeper; }

private:
    int ResolveDataDir();
    int FindJobs();
    void ReadSettings();
    int ConnectDevice();

    const RunOptions& m_options;
    Terminal& m_terminal;
    std::string m_dataRoot;
    std::string m_deviceFolder;
    std::vector<std::string> m_captions;
    engine::JobSelection m_selection;
    uint32_t m_pauseMs = 20;
    int m_maxLogLines = 5000;
    int m_massDeleteGuard = engine::MassDeleteGuard::kDefaultPercent;
    common::ThreadSleeper m_sleeper;
    device::StderrRapiNotifier m_notifier;
    std::unique_ptr<device::TRapiFunc> m_api;
};

} // namespace tervane::run
