/*
 * Turns a connection event into running programs: the event picks a registry key, the key's string
 * values become command lines, and each line is split into words and handed to the process
 * starter. Nothing is kept between calls, so the registry is read again for each event.
 */
#include "devsim/auto_start.h"

#include "devsim/command_line.h"
#include "system/registry.h"

namespace tervane::devsim {

std::string AutoStartKey(ConnectionEvent event)
{
    return event == ConnectionEvent::Connect
               ? "SOFTWARE\\Microsoft\\Windows CE Services\\AutoStartOnConnect"
               : "SOFTWARE\\Microsoft\\Windows CE Services\\AutoStartOnDisconnect";
}

std::vector<std::string> AutoStartCommands(const system::Registry& registry,
                                           ConnectionEvent event)
{
    std::vector<std::string> commands;
    std::vector<system::RegistryValue> values;
    // A key that cannot be read gives an empty list, so RunAutoStart starts nothing and reports no
    // error for it.
    if (registry.Values(system::RegistryRoot::LocalMachine, AutoStartKey(event), values) !=
        system::RegistryResult::Ok)
        return commands;
    for (const system::RegistryValue& value : values) {
        // An empty text is dropped because it would split into no words and leave the starter
        // without a program name.
        if (value.Type == system::RegistryValueType::String && !value.Text.empty())
            commands.push_back(value.Text);
    }
    return commands;
}

int RunAutoStart(const system::Registry& registry, ConnectionEvent event, ProcessStarter& starter,
                 std::ostream& errors)
{
    int started = 0;
    for (const std::string& command : AutoStartCommands(registry, event)) {
        std::string error;
        if (starter.Start(SplitCommandLine(command), error))
            ++started;
        else
            errors << "tervane-devsim: cannot start " << command << ": " << error << '\n';
    }
    return started;
}

} // namespace tervane::devsim
