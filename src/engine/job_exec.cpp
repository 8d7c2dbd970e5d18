// The thread, the planning half of a run and its end. The execution half is in
// job_exec_commands.cpp.
#include "engine/job_exec.h"

#include "common/messages.h"
#include "common/path_names.h"
#include "common/text_utils.h"
#include "device/ce_api.h"
#include "device/device_fs.h"
#include "device/rapi_func.h"
#include "engine/pc_listings.h"
#include "engine/planner.h"
#include "engine/run_observer.h"
#include "engine/transfer_bytes.h"
#include "storage/device_times_file.h"
#include "storage/error_log.h"
#include "storage/ini_file.h"
#include "storage/job_folder.h"
#include "storage/last_record.h"
#include "storage/session_log.h"

#include <exception>
#include <filesystem>
#include <string>
#include <utility>

namespace tervane::engine {

namespace {

constexpr int kMsgNoDataFile = 1018;
constexpr int kMsgNoRecycleFolder = 1022;
constexpr int kMsgRecycleNotFolder = 1023;
constexpr int kMsgRecycleInJobFolder = 1220;
constexpr int kMsgSearching = 1024;
constexpr int kMsgStopped = 1025;
constexpr int kMsgNoChange = 1026;
constexpr int kMsgItemsFound = 1027;
constexpr int kMsgSavingRecord = 1054;
constexpr int kMsgBrokenFilter = 1058;
constexpr int kMsgGettingJobInfo = 1113;
constexpr int kMsgRecordNotSaved = 1264;

// Kind arrives as a plain number and is cast unchecked, so its values must stay those of
// TCommandKind.
TProgressReport ToProgressReport(const common::FoundItemReport& report)
{
    TProgressReport result;
    result.Found = report.Found != 0;
    result.JobName = report.JobName;
    result.Folder = report.Folder;
    result.FileName = report.FileName;
    result.Kind = static_cast<TCommandKind>(report.Kind);
    return result;
}

// A recycle folder in the job's own device folder would take deleted files in place of the
// job's own files and hand them back to the next run as new ones, unless the job leaves the
// folder holding it alone.
bool InsideJobFolder(const std::string& folder, const TJobInfo& job)
{
    // The root becomes an empty base, so that adding an excluded folder such as \Trash gives
    // \Trash and not \\Trash.
    const std::string base = job.CeFolder == "\\" ? std::string() : job.CeFolder;
    if (!common::IsSameOrBelowDevicePath(folder, base))
        return false;
    for (const std::string& entry : job.ExceptDir) {
        const std::string excluded = common::ExcludeTrailingDeviceSeparator(entry);
        // Excluded folders are relative to the job folder: with \Docs and the entry \Trash\, a
        // recycle folder \Docs\Trash is accepted. A bare separator or an entry without a leading
        // one is ignored here.
        if (excluded.size() > 1 && excluded.front() == '\\' &&
            common::IsSameOrBelowDevicePath(folder, base + excluded))
            return false;
    }
    return true;
}

// A one-way job to the device that compares device files: Sync and Copy.
bool PlansWithDeviceTimes(const TJobInfo& job)
{
    return job.Path == 1 && job.OnewayMode != 2;
}

} // namespace

// The initialisers read m_options, not the parameter, which has been moved from. This relies on
// m_options being declared before m_loader and m_recorder.
TJobExec::TJobExec(JobExecOptions options, device::TRapiFunc& api, common::Sleeper& sleeper,
                   system::RecycleBin& recycleBin, RunObserver& observer)
    : m_options(std::move(options)), m_api(api), m_sleeper(sleeper), m_observer(observer),
      m_converter(observer, sleeper), m_context(api, sleeper, recycleBin),
      m_loader(m_options.DeviceFolder, m_options.Selection, api, [this] { return Now(); }),
      m_recorder(m_options.SessionLogPath, m_options.MaxLogLines)
{
    m_context.Converter = &m_converter;
    m_context.TempFolder = m_options.TempFolder;
    m_context.Progress = [this](int32_t percent) { SetFileProgress(percent); };
}

TJobExec::~TJobExec()
{
    // A std::thread destroyed while joinable ends the program, so the run is asked to stop and
    // waited for.
    if (m_thread.joinable()) {
        Terminate();
        m_thread.join();
    }
}

StartResult TJobExec::Start()
{
    // An object serves one run. After a Busy or LockFailed answer neither condition holds, so
    // Start may be tried again.
    if (m_thread.joinable() || m_summary.Ended)
        return StartResult::AlreadyStarted;
    // The lock is taken on the caller's thread so that Busy can be returned directly; EndSession
    // releases it on the run's thread.
    switch (m_lock.Acquire(m_options.DataDir)) {
    case RunLockResult::Busy:
        return StartResult::Busy;
    case RunLockResult::Failed:
        return StartResult::LockFailed;
    case RunLockResult::Acquired:
        break;
    }
    m_thread = std::thread([this] { Execute(); });
    return StartResult::Started;
}

// Only raises the flag. The run notices it at its next check, and the planner is handed the same
// flag.
void TJobExec::Terminate()
{
    m_context.Stop.store(true);
}

bool TJobExec::Terminated() const
{
    return m_context.Stop.load();
}

void TJobExec::WaitFor()
{
    if (m_thread.joinable())
        m_thread.join();
}

std::string TJobExec::Now() const
{
    return m_options.Now ? m_options.Now() : common::GetNowString();
}

std::string TJobExec::JobFilePath(const std::string& name) const
{
    return storage::JobFilePath(m_options.DeviceFolder, name);
}

bool TJobExec::DeviceConnected()
{
    return m_api.FConnect();
}

void TJobExec::Execute()
{
    try {
        m_recorder.Begin(Now());
        // Both hooks capture this object; EndSession takes them out again before the run ends.
        common::SetRepSearchDirProc([this](const std::string& folder) { ShowFileLabel(folder); });
        common::SetRepFoundItemProc([this](const common::FoundItemReport& report) {
            // Without the detail view only the count is wanted: no copy of the report.
            if (!m_options.DetailShow) {
                ++m_foundCount;
                return 0;
            }
            return ReportFoundItem(ToProgressReport(report));
        });
        if (m_options.DetailShow)
            m_observer.ClearDetailRows();
        // Each false return from these two has already gone through EndSession, so the session
        // must not be closed here as an ordinary end.
        if (!PlanJobs() || !ExecuteJobs())
            return; // the session has been ended where the run stopped
        EndSession(false);
    } catch (const std::exception& error) {
        // Nothing below is meant to throw; should it happen anyway the run ends as stopped
        // rather than taking the program down.
        m_observer.ShowErrorBox(error.what());
        EndSession(true);
    }
}

bool TJobExec::PlanJobs()
{
    for (int row = 0; row < m_observer.RowCount(); ++row) {
        m_foundCount = 0;
        if (!DeviceConnected()) {
            Terminate();
            break;
        }
        ShowFileLabel(common::GetStr(kMsgGettingJobInfo));
        TJobInfo& job = m_jobs[row];
        job.Name = m_observer.RowCaption(row);
        if (!PrepareJob(row, job)) {
            ShowFileLabel("");
            m_jobs.erase(row);
            continue;
        }
        SelectJobRow(row);
        if (job.CeRecycle && !CheckRecycleFolder(job))
            return false;
        if (job.Path == 0 && !LoadLastRecord(row, job))
            job.LastLog.clear(); // planned as never synchronised
        if (PlansWithDeviceTimes(job))
            LoadDeviceTimes(job);
        SetJobStatus(m_currentRow, common::GetStr(kMsgSearching));
        if (!PlanJob(job))
            return false;
    }
    if (!DeviceConnected())
        Terminate();
    if (Terminated()) {
        StopJob();
        return false;
    }

    m_totalCommands = 0;
    for (const auto& [row, job] : m_jobs)
        m_totalCommands += static_cast<int>(job.Commands.size());
    m_progressPosition = 0;
    if (m_totalCommands > 0) {
        m_observer.InitProgress(static_cast<int>(m_jobs.size()) + m_totalCommands);
        m_observer.TransfersPlanned(PlannedTransferBytes(m_jobs));
    } else {
        m_observer.SetProgressLabel(common::GetStr(kMsgSavingRecord));
    }
    for (auto& [row, job] : m_jobs)
        SortPlan(job.Commands);
    return true;
}

// False leaves the job out while the run goes on with the next row. A job not taking part is
// skipped silently; a missing job file or a folder problem also counts in JobsWithProblems.
bool TJobExec::PrepareJob(int row, TJobInfo& job)
{
    const JobLoadOutcome outcome = m_loader.Load(row, job);
    switch (outcome.Result) {
    case JobLoadResult::NoJobFile:
        ++m_summary.JobsWithProblems;
        m_observer.ShowStatusBox(outcome.Message);
        return false;
    case JobLoadResult::NotTakingPart:
        return false;
    case JobLoadResult::FolderProblem:
        // On the job's own row: the row selected last belongs to another job (or to none).
        ++m_summary.JobsWithProblems;
        SetJobStatus(row, outcome.Message);
        return false;
    case JobLoadResult::Loaded:
        break;
    }
    // Broken filters are reported one by one but do not keep the job from running.
    for (int i = 0; i < outcome.BrokenFilters; ++i)
        m_observer.ShowErrorBox(common::GetStr(kMsgBrokenFilter));
    return true;
}

// False means the whole run has ended, not just this job. An empty folder setting is checked as
// the device root.
bool TJobExec::CheckRecycleFolder(const TJobInfo& job)
{
    std::string folder = common::ExcludeTrailingDeviceSeparator(job.CeRecycleFolder);
    if (folder.empty())
        folder.assign(1, '\\');
    const ce::DWORD attributes = device::DeviceAttributes(m_api, folder);
    int message = 0;
    // A missing folder must be ruled out first: the invalid value has all bits set and would pass
    // the directory test.
    if (attributes == ce::INVALID_FILE_ATTRIBUTES)
        message = kMsgNoRecycleFolder;
    else if ((attributes & ce::FILE_ATTRIBUTE_DIRECTORY) == 0)
        message = kMsgRecycleNotFolder;
    else if (InsideJobFolder(folder, job))
        message = kMsgRecycleInJobFolder;
    if (message == 0)
        return true;
    const std::string status = common::GetStr(message);
    m_observer.ShowStatusBox(status);
    // The notice has to be added before EndSession closes the session log.
    m_recorder.AddNotice(status);
    m_summary.RecycleFolderProblem = true;
    EndSession(false);
    return false;
}

bool TJobExec::LoadLastRecord(int row, TJobInfo& job)
{
    (void)row; // the caption is the job's name
    const std::string path = JobFilePath(job.Name);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        m_observer.ShowStatusBox(job.Name + common::GetStr(kMsgNoDataFile));
        return false;
    }
    // A record made for other folders says nothing about these: planned as never synchronised.
    return ReadRecordFor(job, storage::IniFile(path), job.LastLog);
}

void TJobExec::LoadDeviceTimes(TJobInfo& job)
{
    storage::TRecordPair pair;
    storage::ReadDeviceTimes(JobFilePath(job.Name), job.LastLog, pair);
    if (!RecordBelongsTo(pair, job))
        job.LastLog.clear(); // kept for other folders: says nothing about these
}

// The device side is planned first, then the PC side, both sharing one set of listings. A stop or
// lost device after either pass drops the run, since a plan from an incomplete search must not be
// executed.
bool TJobExec::PlanJob(TJobInfo& job)
{
    PcListings listings;
    const int32_t deviceCount = GetCommandByCe(job, &m_context.Stop, m_api, &listings);
    if (!DeviceConnected())
        Terminate();
    if (Terminated()) {
        StopJob();
        return false;
    }
    const int32_t pcCount = GetCommandByPC(job, &m_context.Stop, &listings);
    ShowFileLabel("");
    if (!DeviceConnected())
        Terminate();
    if (Terminated()) {
        StopJob();
        return false;
    }
    // Items the planner refused are failures to come, so they count as found.
    const int found = deviceCount + pcCount + static_cast<int>(job.PlanIssues.size());
    SetJobStatus(m_currentRow,
                 found == 0 ? common::GetStr(kMsgNoChange) + Now()
                            : std::to_string(found) + common::GetStr(kMsgItemsFound) + Now());
    return true;
}

void TJobExec::StopJob()
{
    SetJobStatus(m_currentRow, common::GetStr(kMsgStopped) + Now());
    // What the window showed stays after the run, and the items that failed before the stop
    // reach the job's error log; the last record is left as it was.
    if (const auto job = m_jobs.find(m_currentRow); job != m_jobs.end()) {
        SaveJobStatus(job->second);
        if (!m_recorder.ErrorLines().empty())
            SaveErrorLog(job->second);
    }
    EndSession(true);
}

bool TJobExec::SaveJobResult(int row, TJobInfo& job)
{
    (void)row;
    ++m_progressPosition;
    m_observer.StepProgress(common::GetStr(kMsgSavingRecord));
    const std::string jobFile = JobFilePath(job.Name);
    bool saved = false;
    std::string reason;
    try {
        storage::IniFile ini(jobFile);
        saved =
            storage::WriteLastLog(job.NewLog, ini, m_rowStatus[m_currentRow], RecordPairOf(job));
        // Without its kept device times a one-way job would copy those files again: a failure
        // to keep them counts as one to keep the record. A job that plans without them (a
        // two-way job keeps them in its record; a move leaves nothing to compare) has none.
        if (saved)
            saved = storage::WriteDeviceTimes(
                jobFile, PlansWithDeviceTimes(job) ? job.NewLog : std::vector<TLogData>{},
                RecordPairOf(job));
    } catch (const std::exception& error) {
        reason = error.what();
    }
    job.NewLog.clear();
    job.NewLog.shrink_to_fit();
    ++m_summary.JobsExecuted;
    if (saved)
        return true;
    ++m_summary.SaveFailures;
    ++m_summary.RecordFailures;
    const std::string path = storage::LastRecordPath(jobFile);
    const std::string text = common::GetStr(kMsgRecordNotSaved);
    const std::string line = m_recorder.AddCommand(job.Name, path, text);
    m_recorder.AddError(path, text);
    m_observer.RunNotice(job.Name, line);
    m_observer.ShowErrorBox(reason.empty() ? text + "\n" + path : text + "\n" + reason);
    return false;
}

void TJobExec::SaveJobStatus(const TJobInfo& job)
{
    try {
        storage::IniFile ini(JobFilePath(job.Name));
        storage::WriteLastStatus(ini, m_rowStatus[m_currentRow]);
    } catch (const std::exception&) {
        // Already reported with the record; the status cell shows the failure.
    }
}

void TJobExec::SaveErrorLog(const TJobInfo& job)
{
    const std::string errorLog = storage::ErrorLogPath(JobFilePath(job.Name));
    // Read before saving, so the answer does not depend on what saving does with the lines.
    const bool hadErrors = !m_recorder.ErrorLines().empty();
    if (!m_recorder.SaveErrorLog(errorLog)) {
        ++m_summary.SaveFailures;
        m_observer.ShowErrorBox("Unable to write to " + errorLog);
    } else if (hadErrors) {
        // A log without errors is saved too, but is not listed in the summary.
        m_summary.ErrorLogs.push_back(errorLog);
    }
}

// May be reached more than once; the first call decides whether the run counts as forced and later
// calls do nothing.
void TJobExec::EndSession(bool forced)
{
    if (m_summary.Ended)
        return;
    m_summary.Forced = forced;
    m_recorder.DropErrors();
    m_summary.SessionLogWritten = m_recorder.End(forced, Now());
    if (!m_summary.SessionLogWritten)
        m_observer.ShowErrorBox(storage::kSessionLogWriteFailed);
    m_observer.CloseDetailView();
    ShowFileLabel("");
    common::SetRepSearchDirProc(nullptr);
    common::SetRepFoundItemProc(nullptr);
    // Released before SessionEnded, so the lock is already free when the front end hears of the
    // end. Ended is set first as well, so the summary is complete by then.
    m_lock.Release();
    m_summary.Ended = true;
    m_observer.SessionEnded();
}

void TJobExec::ShowFileLabel(const std::string& text)
{
    if (m_options.DetailShow)
        m_observer.SetFileLabel(text);
}

int TJobExec::ReportFoundItem(const TProgressReport& report)
{
    // The count restarts at 0 for each row in PlanJobs, so the status shows the current job's
    // items.
    ++m_foundCount;
    if (!m_options.DetailShow)
        return 0;
    SetJobStatus(m_currentRow,
                 common::GetStr(kMsgSearching) + " (" + std::to_string(m_foundCount) + ")");
    return m_observer.AddDetailRow(report);
}

void TJobExec::SetFileProgress(int percent)
{
    m_observer.SetFileProgress(percent);
}

void TJobExec::SelectJobRow(int row)
{
    // The front end gets both rows, the one to leave and the one to mark; the first selection
    // passes -1 as the previous row.
    m_prevRow = m_currentRow;
    m_currentRow = row;
    m_observer.SelectJobRow(m_prevRow, m_currentRow);
}

void TJobExec::SetJobStatus(int row, const std::string& status)
{
    if (row < 0)
        return;
    // The kept copy is what SaveJobResult and SaveJobStatus later write to the job file.
    m_rowStatus[row] = status;
    m_observer.SetJobStatus(row, status);
}

} // namespace tervane::engine
