// --dry-run: loads and plans the jobs the run would take, exactly as the run does, and prints
// the plan in execution order. Writes nothing at all: no file, no last record, no log.
#pragma once

#include "run/run_options.h"

namespace tervane::run {

class Terminal;

class DryRunCommand final
{
public:
    DryRunCommand(const RunOptions& options, Terminal& terminal);
    // The exit code.
    int Execute();

private:
    const RunOptions& m_options;
    Terminal& m_terminal;
};

} // namespace tervane::run
