// The commands the device connection software starts when a device connects or disconnects:
// every string value of the matching key in the local-machine registry.
#pragma once

#include "devsim/process_starter.h"

#include <ostream>
#include <string>
#include <vector>

namespace tervane::system {
class Registry;
}

namespace tervane::devsim {

enum class ConnectionEvent
{
    Connect,
    Disconnect,
};

// "SOFTWARE\Microsoft\Windows CE Services\AutoStartOnConnect" or "...OnDisconnect".
std::string AutoStartKey(ConnectionEvent event);

// The stored command lines, in the order they were written.
std::vector<std::string> AutoStartCommands(const system::Registry& registry,
                                           ConnectionEvent event);

// Starts every command of the event; problems are reported on errors and do not stop the
// others. Returns how many were started.
int RunAutoStart(const system::Registry& registry, ConnectionEvent event, ProcessStarter& starter,
                 std::ostream& errors);

} // namespace tervane::devsim
