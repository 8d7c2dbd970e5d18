#include "run/dry_run_command.h"

#include "common/messages.h"
#include "common/path_names.h"
#include "common/text_utils.h"
#include "device/ce_api.h"
#include "device/device_fs.h"
#include "engine/job_loader.h"
#include "engine/mass_delete_guard.h"
#include "engine/pc_listings.h"
#include "engine/planner.h"
#include "run/command_kind_names.h"
#include "run/exit_codes.h"
#include "run/run_environment.h"
#include "run/stop_signals.h"
#include "run/terminal.h"
#include "storage/ini_file.h"
#include "storage/last_record.h"
#include "storage/log_texts.h"

#include <atomic>
#include <vector>

namespace tervane::run {

namespace {

constexpr int kMsgNoRecycleFolder = 1022;
constexpr int kMsgRecycleNotFolder = 1023;
constexpr int kMsgBrokenFilter = 1058;
constexpr int kMsgManyDeletions = 1222;
constexpr int kMsgAllowMassDelete = 1227;

// The message that ends a run because of the job's device recycle folder, or 0.
int RecycleFolderProblem(device::TRapiFunc& api, const engine::TJobInfo& job)
{
    if (!job.CeRecycle)
        return 0;
    std::string folder = common::ExcludeTrailingDeviceSeparator(job.CeRecycleFolder);
    if (folder.empty())
        folder = "\\";
    const ce::DWORD attributes = device::DeviceAttributes(api, folder);
    if (attributes == ce::INVALID_FILE_ATTRIBUTES)
        return kMsgNoRecycleFolder;
    return (attributes & ce::FILE_ATTRIBUTE_DIRECTORY) == 0 ? kMsgRecycleNotFolder : 0;
}

} // namespace

DryRunCommand::DryRunCommand(const RunOptions& options, Terminal& terminal)
    : m_options(options), m_terminal(terminal)
{
}

int DryRunCommand::Execute()
{
    RunEnvironment environment(m_options, m_terminal);
    if (const int code = environment.Prepare())
        return code;
    device::TRapiFunc& api = environment.Api();
    std::atomic<bool> stop{false};
    const StopSignalGuard signals(stop);
    const engine::JobLoader loader(environment.DeviceFolder(), environment.Selection(), api,
                                   [] { return common::GetNowString(); });

    std::vector<engine::TJobInfo> jobs;
    int code = kExitOk;
    const auto& captions = environment.Captions();
    for (size_t row = 0; row < captions.size(); ++row) {
        if (!api.FConnect())
            stop.store(true);
        if (stop.load())
            break;
        engine::TJobInfo job;
        job.Name = captions[row];
        const engine::JobLoadOutcome outcome = loader.Load(static_cast<int>(row), job);
        if (outcome.Result == engine::JobLoadResult::NotTakingPart)
            continue;
        if (outcome.Result != engine::JobLoadResult::Loaded) {
            m_terminal.WriteError("job " + job.Name + ": " + outcome.Message);
            code = kExitFailures;
            continue;
        }
        for (int i = 0; i < outcome.BrokenFilters; ++i)
            m_terminal.WriteError("job " + job.Name + ": " + common::GetStr(kMsgBrokenFilter));
        if (const int message = RecycleFolderProblem(api, job)) {
            // The run would end here, before any job is executed.
            m_terminal.WriteError(common::GetStr(message));
            return kExitFailures;
        }
        if (job.Path == 0) {
            const storage::IniFile jobFile(loader.JobFilePath(job.Name));
            if (!engine::ReadRecordFor(job, jobFile, job.LastLog))
                job.LastLog.clear();
        }
        engine::PcListings listings;
        engine::GetCommandByCe(job, &stop, api, &listings);
        if (!stop.load())
            engine::GetCommandByPC(job, &stop, &listings);
        if (!api.FConnect())
            stop.store(true);
        if (stop.load())
            break;
        engine::SortPlan(job.Commands);
        jobs.push_back(std::move(job));
    }
    if (stop.load()) {
        m_terminal.WriteError("tervane-run: stopped, or the device was disconnected");
        return kExitNotConnected;
    }

    const engine::MassDeleteGuard guard(environment.MassDeleteGuard());
    for (const engine::TJobInfo& job : jobs) {
        m_terminal.WriteLine("job " + job.Name + ": " + std::to_string(job.Commands.size()) +
                             " command(s)");
        for (const engine::TCopyCommand& command : job.Commands)
            m_terminal.WriteLine(CommandKindName(command.Kind) + "\t" + command.PCPath + "\t" +
                                 command.CePath);
        for (const engine::TLeftover& leftover : job.Leftovers)
            m_terminal.WriteLine(
                std::string(leftover.RestoreTo.empty() ? "leftover-delete" : "leftover-restore") +
                "\t" + leftover.Path + "\t" + leftover.RestoreTo);
        if (!m_options.AllowMassDelete && guard.Enabled() &&
            engine::MassDeleteGuard::PlansDeletions(job.Commands)) {
            const engine::MassDeleteFinding finding =
                guard.Inspect(job, engine::RecordedItemCount(job, loader.JobFilePath(job.Name)));
            if (finding.Guarded()) {
                // The run would refuse this job.
                m_terminal.WriteError("job " + job.Name + ": " +
                                      storage::FillMessage(kMsgManyDeletions, {job.Name}));
                for (const std::string& line : engine::MassDeleteLines(finding))
                    m_terminal.WriteError("  " + line);
                m_terminal.WriteError(common::GetStr(kMsgAllowMassDelete));
                code = kExitFailures;
            }
        }
        for (const engine::TPlanIssue& issue : job.PlanIssues) {
            m_terminal.WriteError("job " + job.Name + ": " + issue.Path + ": " +
                                  engine::PlanIssueText(issue));
            if (issue.Kind != engine::TPlanIssueKind::LeftAlone)
                code = kExitFailures;
        }
    }
    return code;
}

} // namespace tervane::run
