// The execution half of a run: the jobs in row order, the question before a job, each command
// with its log lines, detail marks and record entry, and the job's result.
#include "engine/job_exec.h"

#include "common/messages.h"
#include "common/path_names.h"
#include "device/ce_api.h"
#include "device/device_fs.h"
#include "device/rapi_func.h"
#include "engine/run_observer.h"
#include "engine/transfer.h"
#include "storage/last_record.h"
#include "storage/log_texts.h"
#include "storage/session_log.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace tervane::engine {

namespace {

constexpr int kMsgItemSynchronizing = 1028;
constexpr int kMsgComplete = 1029;
constexpr int kMsgItemsFailed = 1030;
constexpr int kMsgNoFolder = 1202;
constexpr int kMsgOneConflict = 1280;
constexpr int kMsgConflicts = 1281;
constexpr int kMsgConflictKept = 1282;
constexpr int kMsgChangedSincePlan = 1283;
constexpr int kMsgLeftoverDeleted = 1262;
constexpr int kMsgLeftoverRestored = 1263;
constexpr uint32_t kPausePollMs = 100;

bool PcFolderExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

std::string Counted(int done, int total)
{
    return std::to_string(done) + "/" + std::to_string(total) +
           common::GetStr(kMsgItemSynchronizing);
}

// Clears a temporary file of an interrupted copy; true when it is gone or back in its place.
bool ClearLeftover(const TLeftover& leftover, device::TRapiFunc& api)
{
    if (!leftover.OnDevice)
        return ::unlink(leftover.Path.c_str()) == 0 || errno == ENOENT;
    if (!leftover.RestoreTo.empty())
        return device::DeviceMoveFile(api, leftover.Path, leftover.RestoreTo);
    return CeDeleteFileProc(leftover.Path, api, TRecycleSetting{});
}

} // namespace

namespace {

bool SameOrBelowPc(const std::string& path, const std::string& folder)
{
    const std::string base = common::ExcludeTrailingPcSeparator(folder);
    return path == base || (path.size() > base.size() && path.compare(0, base.size(), base) == 0 &&
                            path[base.size()] == '/');
}

// Jobs whose folders lie one in the other on either side: what the first does changes what
// the second sees.
bool Overlap(const TJobInfo& a, const TJobInfo& b)
{
    const std::string pcA = common::ExcludeTrailingPcSeparator(a.PCFolder);
    const std::string pcB = common::ExcludeTrailingPcSeparator(b.PCFolder);
    const std::string ceA = a.CeFolder == "\\" ? std::string() : a.CeFolder;
    const std::string ceB = b.CeFolder == "\\" ? std::string() : b.CeFolder;
    return SameOrBelowPc(pcA, pcB) || SameOrBelowPc(pcB, pcA) ||
           common::IsSameOrBelowDevicePath(ceA, ceB) || common::IsSameOrBelowDevicePath(ceB, ceA);
}

} // namespace

bool TJobExec::ExecuteJobs()
{
    int allDone = 0;
    std::vector<const TJobInfo*> executed;
    for (auto& [row, job] : m_jobs) {
        bool nested = false;
        for (const TJobInfo* before : executed)
            nested = nested || Overlap(*before, job);
        if (nested && !PlanAgain(row, job))
            return false;
        if (!ExecuteJob(row, job, allDone))
            return false;
        executed.push_back(&job);
    }
    return true;
}

bool TJobExec::PlanAgain(int row, TJobInfo& job)
{
    const int before = static_cast<int>(job.Commands.size());
    job.Commands.clear();
    job.NewLog.clear();
    job.PlanIssues.clear();
    job.Leftovers.clear();
    job.HeldKeys.clear();
    SelectJobRow(row);
    if (!PlanJob(job))
        return false;
    SortPlan(job.Commands);
    m_totalCommands += static_cast<int>(job.Commands.size()) - before;
    return true;
}

bool TJobExec::ExecuteJob(int row, TJobInfo& job, int& allDone)
{
    // A device gone since the last job is a stop, not a missing folder.
    if (!DeviceConnected())
        Terminate();
    if (Terminated()) {
        SelectJobRow(row);
        StopJob();
        return false;
    }
    // A folder gone since planning ends the run; the status goes on the job's own row.
    const char* missingSide = nullptr;
    if (!PcFolderExists(job.PCFolder))
        missingSide = storage::kSidePc;
    else if (job.CeFolder != "\\" && !device::DeviceIsFolder(m_api, job.CeFolder))
        missingSide = storage::kSideCe;
    if (missingSide != nullptr) {
        SetJobStatus(row, storage::FillMessage(kMsgNoFolder, {missingSide}) + Now());
        EndSession(true);
        return false;
    }
    SelectJobRow(row);

    // A file set aside by a copy that was cut off is back before the plan is carried out, and
    // the plan then decides it with the rest.
    if (ClearLeftovers(job) && !PlanAgain(row, job))
        return false;
    int total = static_cast<int>(job.Commands.size());
    if (!PassesMassDeleteGuard(row, job))
        return true;
    if (job.DialogImmediatelyBefore && total > 0) {
        const bool accepted = AskBeforeJob(job, total);
        if (Terminated()) {
            StopJob();
            return false;
        }
        if (!accepted) {
            // Skipped entirely: no command, no last record, no error log; the status keeps the
            // planning result.
            ++m_summary.JobsDeclined;
            if (m_jobs.size() > 1) {
                m_progressPosition += total + 1;
                m_observer.SetProgressPosition(m_progressPosition);
            }
            return true;
        }
        // Conflicts the user chose to skip are out of the plan.
        const int skipped = total - static_cast<int>(job.Commands.size());
        m_totalCommands -= skipped;
        total -= skipped;
    }

    int done = 0;
    int failed = 0;
    m_jobConflicts = 0;
    const storage::LastLogIndex lastLog(job.LastLog);
    for (TCopyCommand& command : job.Commands) {
        if (!DeviceConnected())
            Terminate();
        if (Terminated()) {
            StopJob();
            return false;
        }
        ++done;
        SetJobStatus(row, Counted(done, total));
        ++allDone;
        ++m_progressPosition;
        m_observer.StepProgress(Counted(allDone, m_totalCommands));
        if (m_options.DetailShow)
            m_observer.SelectDetailRow(command.DetailIndex);
        m_observer.CommandStarted(job.Name, command, done, total);
        ExecuteOne(job, lastLog, command, failed);
    }
    // The last command may have failed because the device went away while it ran.
    if (failed > 0 && !DeviceConnected()) {
        Terminate();
        StopJob();
        return false;
    }
    ReportPlanIssues(job, failed);

    SetJobStatus(row, ResultStatus(failed) + Now());
    if (!SaveJobResult(row, job)) {
        // The record is the memory of what was in step: without it the next run would take
        // deletions for new files. The job failed, whatever its commands did.
        SetJobStatus(row, ResultStatus(failed + 1) + Now());
        SaveJobStatus(job);
    }
    SaveErrorLog(job);
    return true;
}

std::string TJobExec::ResultStatus(int failed) const
{
    std::string status = failed > 0 ? "<A HREF=\"file:///error\">" + std::to_string(failed) +
                                          common::GetStr(kMsgItemsFailed) + "</A>"
                                    : common::GetStr(kMsgComplete);
    if (m_jobConflicts > 0)
        status += storage::FillMessage(m_jobConflicts == 1 ? kMsgOneConflict : kMsgConflicts,
                                       {std::to_string(m_jobConflicts)});
    return status;
}

bool TJobExec::ClearLeftovers(const TJobInfo& job)
{
    bool restored = false;
    for (const TLeftover& leftover : job.Leftovers) {
        if (!ClearLeftover(leftover, m_api))
            continue; // tried again by the next run that meets it
        restored = restored || !leftover.RestoreTo.empty();
        const int message = leftover.RestoreTo.empty() ? kMsgLeftoverDeleted : kMsgLeftoverRestored;
        const std::string path = leftover.RestoreTo.empty()
                                     ? leftover.Path
                                     : storage::TransferPathText(leftover.Path, leftover.RestoreTo);
        const std::string line = m_recorder.AddCommand(job.Name, path, common::GetStr(message));
        m_observer.RunNotice(job.Name, line);
    }
    return restored;
}

void TJobExec::ExecuteOne(TJobInfo& job, const storage::LastLogIndex& lastLog,
                          TCopyCommand& command, int& failed)
{
    m_context.LastError = trOk;
    const TCommandOutcome outcome = ExecuteCommand(command, m_context);
    const bool succeeded = outcome.Succeeded;
    const std::string result =
        succeeded ? SuccessText(command)
        : outcome.ChangedSincePlan
            ? common::GetStr(kMsgChangedSincePlan)
            : FailureText(command, m_context.LastError, outcome.CreationFailed);
    const std::string line = m_recorder.AddCommand(job.Name, SessionLogPathText(command), result);
    if (!succeeded)
        m_recorder.AddError(ErrorLinePath(command, outcome.CreationFailed), result);
    if (m_options.DetailShow) {
        if (succeeded)
            m_observer.MarkDetailDone(command.DetailIndex);
        else
            m_observer.MarkDetailFailed(command.DetailIndex);
    }
    ++m_summary.CommandsExecuted;
    if (!succeeded) {
        ++failed;
        ++m_summary.CommandsFailed;
    }
    if (outcome.ChangedSincePlan) {
        // Decided by the next run, as if this one had not planned it.
        const int32_t index = lastLog.Find(command.RelName);
        if (index >= 0)
            job.NewLog.push_back(job.LastLog[static_cast<size_t>(index)]);
    } else if (IsRecordedKind(command.Kind)) {
        TLogData entry;
        entry.Name = command.RelName;
        entry.Time = RecordedTime(command, succeeded);
        if (succeeded) {
            entry.PCSize = m_context.Landed.PCSize;
            entry.CeSize = m_context.Landed.CeSize;
            entry.CeTime = m_context.Landed.CeTime;
            if (m_context.Landed.HasPCTime)
                entry.Time = m_context.Landed.PCTime; // what the PC now holds
        }
        job.NewLog.push_back(std::move(entry));
    }
    m_observer.CommandFinished(job.Name, command, succeeded, line);
    if (succeeded && !outcome.ConflictCopy.empty())
        ReportConflict(job, command, outcome.ConflictCopy);
}

void TJobExec::ReportConflict(const TJobInfo& job, const TCopyCommand& command,
                              const std::string& keptAs)
{
    ++m_jobConflicts;
    ++m_summary.Conflicts;
    const bool pcWon = command.Kind == ckCopyToCE || command.Kind == ckConvertToCE;
    const std::string& loser = pcWon ? command.CePath : command.PCPath;
    const std::string text = storage::FillMessage(
        kMsgConflictKept, {pcWon ? storage::kSidePc : storage::kSideCe, keptAs});
    const std::string line =
        m_recorder.AddCommand(job.Name, storage::TransferPathText(loser, keptAs), text);
    if (m_options.DetailShow)
        m_observer.MarkDetailConflict(command.DetailIndex);
    m_observer.RunNotice(job.Name, line);
}

void TJobExec::ReportPlanIssues(TJobInfo& job, int& failed)
{
    for (const TPlanIssue& issue : job.PlanIssues) {
        const std::string text = PlanIssueText(issue);
        const std::string line = m_recorder.AddCommand(job.Name, issue.Path, text);
        m_observer.RunNotice(job.Name, line);
        if (issue.Kind == TPlanIssueKind::LeftAlone)
            continue; // a notice: it is left alone on purpose, every run
        m_recorder.AddError(issue.Path, text);
        ++failed;
        ++m_summary.ItemsRefused;
    }
}

bool TJobExec::AskBeforeJob(TJobInfo& job, int itemCount)
{
    PauseAnswer answer;
    for (const TCopyCommand& command : job.Commands) {
        if (command.Conflict)
            answer.Conflicts.push_back(
                {command.RelName, command.PCPath, command.CePath, command.PCSeen.Time,
                 command.CeSeen.Time,
                 IsToDevice(command.Kind) ? TConflictChoice::PcWins : TConflictChoice::DeviceWins});
    }
    answer.DialogOpen.store(true);
    answer.Accepted.store(false);
    m_observer.OpenPauseDialog(job.Name, itemCount, answer);
    while (answer.DialogOpen.load()) {
        if (!DeviceConnected()) {
            // The device is gone: the answer is no, and the run stops.
            answer.DialogOpen.store(false);
            answer.Accepted.store(false);
            m_observer.ClosePauseDialog();
            Terminate();
            break;
        }
        if (Terminated())
            break;
        m_sleeper.SleepMs(kPausePollMs);
    }
    m_observer.DestroyPauseDialog();
    const bool accepted = answer.Accepted.load();
    if (accepted)
        ApplyConflictChoices(job, answer.Conflicts);
    return accepted;
}

void TJobExec::ApplyConflictChoices(TJobInfo& job, const std::vector<PauseConflict>& choices)
{
    size_t next = 0;
    const storage::LastLogIndex lastLog(job.LastLog);
    std::vector<TCopyCommand> kept;
    kept.reserve(job.Commands.size());
    for (TCopyCommand& command : job.Commands) {
        if (!command.Conflict || next >= choices.size()) {
            kept.push_back(std::move(command));
            continue;
        }
        const TConflictChoice choice = choices[next++].Choice;
        if (choice == TConflictChoice::Skip) {
            // Left as it is on both sides: the record keeps what it had for it.
            const int32_t index = lastLog.Find(command.RelName);
            if (index >= 0)
                job.NewLog.push_back(job.LastLog[static_cast<size_t>(index)]);
            continue;
        }
        const bool toDevice = choice == TConflictChoice::PcWins;
        if (toDevice != IsToDevice(command.Kind))
            TurnConflict(command, job);
        kept.push_back(std::move(command));
    }
    job.Commands = std::move(kept);
    SortPlan(job.Commands);
}

} // namespace tervane::engine
