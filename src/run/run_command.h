// A real run from the command line: the same run thread the GUI starts, shown on the terminal,
// stoppable with Ctrl+C or SIGTERM, with a summary at its end.
#pragma once

#include "run/run_options.h"

namespace tervane::engine {
struct RunSummary;
}

namespace tervane::run {

class MonotonicClock;
class Terminal;

class RunCommand final
{
public:
    RunCommand(const RunOptions& options, Terminal& terminal, MonotonicClock& clock);
    // The exit code.
    int Execute();

    static int ExitCodeFor(const engine::RunSummary& summary);

private:
    const RunOptions& m_options;
    Terminal& m_terminal;
    MonotonicClock& m_clock;
};

} // namespace tervane::run
