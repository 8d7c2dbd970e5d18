#include "run/run_command.h"

#include "engine/job_exec.h"
#include "run/cli_converter.h"
#include "run/exit_codes.h"
#include "run/run_environment.h"
#include "run/stop_signals.h"
#include "run/terminal.h"
#include "run/terminal_observer.h"
#include "system/recycle_bin.h"
#include "system/registry.h"

#include <string>

namespace tervane::run {

RunCommand::RunCommand(const RunOptions& options, Terminal& terminal, MonotonicClock& clock)
    : m_options(options), m_terminal(terminal), m_clock(clock)
{
}

int RunCommand::ExitCodeFor(const engine::RunSummary& summary)
{
    if (summary.Forced)
        return kExitNotConnected;
    if (summary.RecycleFolderProblem || summary.CommandsFailed > 0 || summary.ItemsRefused > 0 ||
        summary.JobsWithProblems > 0 || summary.JobsHeldBack > 0 || summary.SaveFailures > 0 ||
        !summary.SessionLogWritten)
        return kExitFailures;
    if (summary.Conflicts > 0)
        return kExitConflicts;
    return kExitOk;
}

int RunCommand::Execute()
{
    RunEnvironment environment(m_options, m_terminal);
    if (const int code = environment.Prepare())
        return code;

    engine::JobExecOptions options;
    options.Selection = environment.Selection();
    options.DeviceFolder = environment.DeviceFolder();
    options.DataDir = environment.DataRoot();
    options.SessionLogPath = environment.SessionLogPath();
    options.MaxLogLines = environment.MaxLogLines();
    options.TempFolder = environment.WorkFolderPath();
    options.MassDeleteGuard = environment.MassDeleteGuard();

    system::DesktopRecycleBin recycleBin;
    CliConverter converter(m_terminal, system::DefaultRegistryDirectory());
    TerminalObserver observer(m_terminal, m_clock, environment.Captions(), &converter,
                              {m_options.Quiet, m_options.Yes, m_options.AllowMassDelete});
    engine::TJobExec exec(std::move(options), environment.Api(), environment.Sleeper(), recycleBin,
                          observer);
    observer.WatchStop(exec.StopFlag());
    const StopSignalGuard signals(exec.StopFlag());

    switch (exec.Start()) {
    case engine::StartResult::Started:
        break;
    case engine::StartResult::Busy:
        m_terminal.WriteError("tervane-run: another run is active in " + environment.DataRoot());
        return kExitBusy;
    case engine::StartResult::LockFailed:
    case engine::StartResult::AlreadyStarted:
        m_terminal.WriteError("tervane-run: cannot lock " + environment.DataRoot() + "run.lock");
        return kExitUsage;
    }
    exec.WaitFor();

    const engine::RunSummary& summary = exec.Summary();
    if (!m_options.Quiet) {
        const auto statuses = observer.Statuses();
        for (const auto& [row, status] : statuses)
            m_terminal.WriteLine("job " + environment.Captions()[static_cast<size_t>(row)] + ": " +
                                 status);
        std::string counts = std::to_string(summary.CommandsExecuted) + " command(s) executed, " +
                             std::to_string(summary.CommandsFailed) + " failed";
        if (summary.ItemsRefused > 0)
            counts += ", " + std::to_string(summary.ItemsRefused) + " item(s) refused";
        if (summary.Conflicts > 0)
            counts += ", " + std::to_string(summary.Conflicts) + " conflict(s)";
        counts +=
            ", " + TerminalObserver::FormatBytes(observer.BytesTransferred()) + " transferred";
        m_terminal.WriteLine(counts);
        for (const std::string& log : summary.ErrorLogs)
            m_terminal.WriteLine("error log: " + log);
        if (summary.Forced)
            m_terminal.WriteLine("the run was stopped");
    }
    const int code = ExitCodeFor(summary);
    // A job the user was never asked about was not done: the run did not do what it was told.
    if (code == kExitOk && observer.JobsSkippedUnasked() > 0) {
        m_terminal.WriteError("tervane-run: " + std::to_string(observer.JobsSkippedUnasked()) +
                              " job(s) skipped: they ask before running and there is no "
                              "terminal to answer (use --yes)");
        return kExitFailures;
    }
    return code;
}

} // namespace tervane::run
