// The run's side of the mass-deletion guard: before a job's commands, a plan that would delete
// too much goes to the front end, and a job it does not agree to is not run at all.
#include "engine/job_exec.h"

#include "engine/mass_delete_guard.h"
#include "engine/run_observer.h"
#include "storage/ini_file.h"
#include "storage/log_texts.h"

#include <exception>
#include <string>

namespace tervane::engine {

namespace {

constexpr int kMsgNotRun = 1226;

} // namespace

bool TJobExec::PassesMassDeleteGuard(int row, const TJobInfo& job)
{
    const MassDeleteGuard guard(m_options.MassDeleteGuard);
    if (!guard.Enabled() || !MassDeleteGuard::PlansDeletions(job.Commands))
        return true;
    const MassDeleteFinding finding =
        guard.Inspect(job, RecordedItemCount(job, JobFilePath(job.Name)));
    if (!finding.Guarded() || m_observer.ConfirmMassDeletion(finding))
        return true;

    // Held back like a declined job: nothing executed, record and error log as they were; the
    // status says why.
    ++m_summary.JobsHeldBack;
    const std::string reason =
        storage::FillMessage(kMsgNotRun, {std::to_string(finding.Deletions())});
    const std::string status = reason + Now();
    SetJobStatus(row, status);
    try {
        // The job list shows why the job did not run also after a restart.
        storage::IniFile(JobFilePath(job.Name)).WriteStr("JobData", "LastStatus", status);
    } catch (const std::exception& error) {
        ++m_summary.SaveFailures;
        m_observer.ShowErrorBox(error.what());
    }
    m_recorder.AddNotice(job.Name + ": " + reason);
    if (m_jobs.size() > 1) {
        m_progressPosition += static_cast<int>(job.Commands.size()) + 1;
        m_observer.SetProgressPosition(m_progressPosition);
    }
    return false;
}

} // namespace tervane::engine
