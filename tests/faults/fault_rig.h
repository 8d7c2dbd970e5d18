// Jobs between PC folders and a simulated device, all inside one temporary folder, and runs of
// them in this process, watched by an observer that keeps what a front end would show. Hooks let
// a test act before each command (pull the plug, ask for a stop) and at each wait of the run, so
// faults land exactly where a case wants them and nothing sleeps for real.
#pragma once

#include "common/sleeper.h"
#include "device/rapi_func.h"
#include "devsim/device_store.h"
#include "engine/job_exec.h"
#include "engine/run_observer.h"
#include "storage/job_file.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tervane::faults {

// A temporary folder, removed with everything in it.
class TempDir final
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Counts the waits; never waits.
class HookedSleeper final : public common::Sleeper
{
public:
    void SleepMs(uint32_t milliseconds) override;
    std::function<void(uint32_t milliseconds)> OnSleep;
};

class CollectingNotifier final : public device::RapiNotifier
{
public:
    void ShowError(const std::string& text) override { Messages.push_back(text); }
    void ShowPlain(const std::string& text) override { Messages.push_back(text); }
    std::vector<std::string> Messages;
};

struct FinishedCommand
{
    engine::TCopyCommand Command;
    bool Succeeded = false;
    std::string SessionLine;
};

// What one run showed and did.
struct RunRecord
{
    engine::RunSummary Summary;
    std::vector<std::string> Statuses; // every status text, any row, in order
    std::vector<std::string> StatusBoxes;
    std::vector<std::string> ErrorBoxes;
    std::vector<FinishedCommand> Commands;
    std::vector<std::string> SessionLines; // the lines this run appended to the session log

    std::string LastStatus() const { return Statuses.empty() ? std::string() : Statuses.back(); }
    int Failed() const;
};

class FaultRig final
{
public:
    static constexpr const char* kDeviceName = "T";
    static constexpr const char* kNow = " NOW";

    // False when the simulated device was not built beside the tests.
    static bool Available();

    FaultRig();
    ~FaultRig();
    FaultRig(const FaultRig&) = delete;
    FaultRig& operator=(const FaultRig&) = delete;

    bool Ready() const { return m_ready; }
    const std::string& Temp() const { return m_temp.Path(); }
    std::string DataDir() const;
    std::string DeviceFolder() const; // the device's folder of job files
    std::string TrashFolder() const;
    std::string DeviceHost() const; // the host folder behind the device root
    std::string JobFile(const std::string& name, const char* extension = ".jobdat") const;
    std::string SessionLogPath() const;

    // Saves a job "name" between pcFolder and deviceFolder (a device path) as the next row;
    // edit may change the editor-form settings first. Recycling is off unless edit turns it on.
    void AddJob(const std::string& name, const std::string& pcFolder,
                const std::string& deviceFolder,
                const std::function<void(storage::JobSettings&)>& edit = nullptr);

    // Called before each command with its number in the run (from 1); may act on Current().
    std::function<void(int number, const engine::TCopyCommand& command)> OnCommandStarted;
    // Called at every wait of the run and of the device binding.
    std::function<void(uint32_t milliseconds)> OnSleep;

    // The runs' [Option] MassDeleteGuard; a job it holds back is not run.
    int MassDeleteGuard = 50;

    // One run over the rows; selection defaults to all jobs.
    RunRecord Run(engine::JobSelection selection = {});
    // The run in progress (inside hooks), else null.
    engine::TJobExec* Current() { return m_current; }

    // Pull the plug and plug in again, as the connection software would see it.
    bool Unplug();
    bool Plug();
    // The text the device gives as its name; applies from the next Plug.
    bool SetIdentName(const std::string& name);
    // Simulator faults (its TERVANE_DEVSIM_* variables) from the next library start, which this
    // does at once; the counters start again.
    void InjectDeviceFault(const std::string& variable, const std::string& value);
    void ClearDeviceFaults();

    device::TRapiFunc& Api() { return *m_api; }

private:
    TempDir m_temp;
    devsim::DeviceStore m_store;
    HookedSleeper m_sleeper;
    CollectingNotifier m_notifier;
    std::unique_ptr<device::TRapiFunc> m_api;
    std::vector<std::string> m_rows;
    engine::TJobExec* m_current = nullptr;
    bool m_ready = false;
};

// Reads a whole file; empty when missing.
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
bool PathExists(const std::string& path);

} // namespace tervane::faults
