// Starting the auto-start commands outside the manager's own unit. Under systemd, stopping the
// manager's unit (an unplugged device) kills everything in its control group, also a program
// a connect command opened and the disconnect commands started while it stops; a transient
// unit of the user's service manager ("systemd-run --user --no-block") lives on its own.
#pragma once

#include "devsim/process_starter.h"
#include "link/program_runner.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tervane::link {

class TransientUnitStarter final : public devsim::ProcessStarter
{
public:
    // environment: variables the command gets besides the service manager's own.
    TransientUnitStarter(ProgramRunner& tools, devsim::ProcessStarter& fallback,
                         std::vector<std::pair<std::string, std::string>> environment);
    // Through systemd-run; where it is missing or fails, through the fallback.
    bool Start(const std::vector<std::string>& argv, std::string& error) override;

private:
    ProgramRunner& m_tools;
    devsim::ProcessStarter& m_fallback;
    std::vector<std::pair<std::string, std::string>> m_environment;
};

// The TERVANE_* variables of this process, for the commands.
std::vector<std::pair<std::string, std::string>> TervaneEnvironment();

// A TransientUnitStarter when systemd started this process (INVOCATION_ID is set), else null:
// outside a unit the fallback's detached start already outlives the manager.
std::unique_ptr<devsim::ProcessStarter> MakeAutoStartStarter(ProgramRunner& tools,
                                                             devsim::ProcessStarter& fallback);

} // namespace tervane::link
