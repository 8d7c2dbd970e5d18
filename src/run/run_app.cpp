#include "run/run_app.h"

#include "common/program_version.h"
#include "run/dry_run_command.h"
#include "run/exit_codes.h"
#include "run/run_command.h"
#include "run/run_options.h"
#include "run/terminal.h"

namespace tervane::run {

int RunApp(const std::vector<std::string>& args, Terminal& terminal, MonotonicClock& clock)
{
    RunOptions options;
    std::string error;
    if (!ParseRunOptions(args, options, error)) {
        terminal.WriteError("tervane-run: " + error);
        terminal.WriteError(UsageText());
        return kExitUsage;
    }
    if (options.Help) {
        terminal.WriteLine(UsageText());
        return kExitOk;
    }
    if (options.Version) {
        std::string text = common::VersionText("tervane-run");
        text.pop_back(); // the line's end is WriteLine's
        terminal.WriteLine(text);
        return kExitOk;
    }
    if (options.DryRun)
        return DryRunCommand(options, terminal).Execute();
    return RunCommand(options, terminal, clock).Execute();
}

} // namespace tervane::run
