// TJobExec: one run on its own thread. It loads the jobs of the device folder that take part,
// plans every one of them first, then executes the plans job by job, stores each job's last
// record, status and error log, appends the session to the session log and tells its front end
// through RunObserver. Runs are exclusive per data directory (RunLock). The owner starts the
// thread and joins it; a stop request may come from any thread.
#pragma once

#include "engine/conversion_hand_off.h"
#include "engine/job_loader.h"
#include "engine/records.h"
#include "engine/run_context.h"
#include "engine/run_lock.h"
#include "engine/session_recorder.h"
#include "storage/last_record.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tervane::common {
class Sleeper;
}
namespace tervane::device {
class TRapiFunc;
}
namespace tervane::system {
class RecycleBin;
}

namespace tervane::engine {

class RunObserver;
struct PauseConflict;

struct JobExecOptions
{
    JobSelection Selection;
    // The current device's folder of job files.
    std::string DeviceFolder;
    // Holds the run lock ("run.lock").
    std::string DataDir;
    std::string SessionLogPath;
    int MaxLogLines = 5000;
    // The detail view and the file label are kept up to date.
    bool DetailShow = false;
    // Where the detail view sticks to the main window (0 free, 1 above, 2 left, 3 below,
    // 4 right); carried for the front end.
    int DetailStickAt = 0;
    // Staging folder of conversions; empty for "Temp" in the data directory.
    std::string TempFolder;
    // The time stamp of statuses and logs; common::GetNowString when empty.
    std::function<std::string()> Now;
    // Percent of a job's recorded items that its plan may delete on one side before the front
    // end is asked; 0 turns the guard off.
    int MassDeleteGuard = 50;
};

enum class StartResult
{
    Started,
    Busy,       // another run holds the data directory
    LockFailed, // the lock file could not be created
    AlreadyStarted,
};

// How a run went, for its owner once the thread has ended.
struct RunSummary
{
    bool Ended = false;
    // Stopped, device lost, or a job's folder gone when the job was about to run.
    bool Forced = false;
    // The device recycle folder of a job was missing or not a folder: nothing was executed.
    bool RecycleFolderProblem = false;
    int JobsExecuted = 0;
    int JobsDeclined = 0;
    // Jobs not run because they would delete too much and the front end did not agree.
    int JobsHeldBack = 0;
    // Jobs left out because their file or folders were wrong.
    int JobsWithProblems = 0;
    int CommandsExecuted = 0;
    int CommandsFailed = 0;
    // Items the planner could not plan (reported as failed items).
    int ItemsRefused = 0;
    // Error logs written by this run.
    std::vector<std::string> ErrorLogs;
    bool SessionLogWritten = false;
    // Last records or error logs that could not be written.
    int SaveFailures = 0;
    // Of those, the jobs whose last record (or its keys in the job file) could not be written:
    // each counts as a failed item of its job.
    int RecordFailures = 0;
    // Items both sides had changed: the newer won, the other was kept under a conflict name.
    int Conflicts = 0;
};

class TJobExec final
{
public:
    TJobExec(JobExecOptions options, device::TRapiFunc& api, common::Sleeper& sleeper,
             system::RecycleBin& recycleBin, RunObserver& observer);
    // Asks a run still going to stop and waits for it.
    ~TJobExec();
    TJobExec(const TJobExec&) = delete;
    TJobExec& operator=(const TJobExec&) = delete;

    // Takes the run lock and starts the thread.
    StartResult Start();
    // The stop request; safe from any thread.
    void Terminate();
    bool Terminated() const;
    // The flag itself, for a signal handler that may only store to it.
    std::atomic<bool>& StopFlag() { return m_context.Stop; }
    // Waits for the thread to end.
    void WaitFor();
    // Valid once the thread has ended.
    const RunSummary& Summary() const { return m_summary; }

private:
    void Execute();
    bool PlanJobs();
    bool ExecuteJobs();
    bool PrepareJob(int row, TJobInfo& job);
    bool CheckRecycleFolder(const TJobInfo& job);
    bool LoadLastRecord(int row, TJobInfo& job);
    // A one-way job to the device plans with the device times it kept, in place of a record.
    void LoadDeviceTimes(TJobInfo& job);
    bool PlanJob(TJobInfo& job);
    bool ExecuteJob(int row, TJobInfo& job, int& allDone);
    void ReportPlanIssues(TJobInfo& job, int& failed);
    void ExecuteOne(TJobInfo& job, const storage::LastLogIndex& lastLog, TCopyCommand& command,
                    int& failed);
    void ReportConflict(const TJobInfo& job, const TCopyCommand& command,
                        const std::string& keptAs);
    // The question before the job; true to go on. The user's choices for its conflicts are
    // applied to the plan.
    bool AskBeforeJob(TJobInfo& job, int itemCount);
    void ApplyConflictChoices(TJobInfo& job, const std::vector<PauseConflict>& choices);
    bool PassesMassDeleteGuard(int row, const TJobInfo& job);
    // The job's last record and status; false (reported) when they could not be written.
    bool SaveJobResult(int row, TJobInfo& job);
    void SaveJobStatus(const TJobInfo& job);
    void SaveErrorLog(const TJobInfo& job);
    std::string ResultStatus(int failed) const;
    // Deletes (or puts back) the temporary files of interrupted copies the plan met; true when
    // a file was put back.
    bool ClearLeftovers(const TJobInfo& job);
    // Plans the job anew on the folders as they are now.
    bool PlanAgain(int row, TJobInfo& job);
    void EndSession(bool forced);
    bool StopForced();
    void StopJob();

    void ShowFileLabel(const std::string& text);
    int ReportFoundItem(const TProgressReport& report);
    void SetFileProgress(int percent);
    void SelectJobRow(int row);
    void SetJobStatus(int row, const std::string& status);
    bool DeviceConnected();
    std::string Now() const;
    std::string JobFilePath(const std::string& name) const;

    JobExecOptions m_options;
    device::TRapiFunc& m_api;
    common::Sleeper& m_sleeper;
    RunObserver& m_observer;
    HandOffConverter m_converter;
    RunContext m_context;
    JobLoader m_loader;
    SessionRecorder m_recorder;
    RunLock m_lock;
    std::thread m_thread;

    std::map<int, TJobInfo> m_jobs;
    std::map<int, std::string> m_rowStatus;
    int m_totalCommands = 0;
    int m_prevRow = -1;
    int m_currentRow = -1;
    int m_foundCount = 0;
    int m_progressPosition = 0;
    // Conflicts of the job being executed.
    int m_jobConflicts = 0;
    RunSummary m_summary;
};

} // namespace tervane::engine
