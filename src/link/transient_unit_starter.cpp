/*
 * Starts a command through systemd-run in a unit of its own and turns to the fallback starter when
 * that does not work. MakeAutoStartStarter decides whether this is used at all and hands over the
 * TERVANE_ variables.
 */
#include "link/transient_unit_starter.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

extern char** environ;

namespace tervane::link {

TransientUnitStarter::TransientUnitStarter(
    ProgramRunner& tools, devsim::ProcessStarter& fallback,
    std::vector<std::pair<std::string, std::string>> environment)
    : m_tools(tools), m_fallback(fallback), m_environment(std::move(environment))
{
}

bool TransientUnitStarter::Start(const std::vector<std::string>& argv, std::string& error)
{
    if (argv.empty() || argv[0].empty()) {
        error = "empty command";
        return false;
    }
    std::vector<std::string> words{"systemd-run", "--user", "--no-block", "--collect", "--quiet"};
    for (const auto& [name, value] : m_environment)
        words.push_back("--setenv=" + name + "=" + value);
    // Ends systemd-run's own options, so command words that begin with a dash reach the command.
    words.push_back("--");
    words.insert(words.end(), argv.begin(), argv.end());
    const ProgramOutput run = m_tools.Run(words);
    // With --no-block, success means the start was queued; it says nothing about how the command
    // itself ends.
    if (run.Found && run.ExitCode == 0)
        return true;
    return m_fallback.Start(argv, error);
}

std::vector<std::pair<std::string, std::string>> TervaneEnvironment()
{
    std::vector<std::pair<std::string, std::string>> variables;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        // Splits at the first equals sign: "TERVANE_A=b=c" gives the name "TERVANE_A" and the
        // value "b=c".
        const char* equals = std::strchr(*entry, '=');
        if (equals != nullptr && std::strncmp(*entry, "TERVANE_", 8) == 0)
            variables.emplace_back(std::string(*entry, static_cast<std::size_t>(equals - *entry)),
                                   std::string(equals + 1));
    }
    return variables;
}

std::unique_ptr<devsim::ProcessStarter> MakeAutoStartStarter(ProgramRunner& tools,
                                                             devsim::ProcessStarter& fallback)
{
    const char* invocation = std::getenv("INVOCATION_ID");
    if (invocation == nullptr || *invocation == '\0')
        return nullptr;
    return std::make_unique<TransientUnitStarter>(tools, fallback, TervaneEnvironment());
}

} // namespace tervane::link
