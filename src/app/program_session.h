// One run of the desktop program: the real services (registry, trash, clocks, message boxes,
// single instance), the start-up protocol, the language, and the windows in their order.
#pragma once

#include "app/command_line.h"

namespace tervane::system {
class PowerControl;
class SecretStore;
class SingleInstance;
}

namespace tervane::app {

// The desktop's services, made by the program's main (tests never reach them).
struct DesktopServices
{
    // Null: the shutdown offer powers nothing off.
    system::PowerControl* Power = nullptr;
    // Null: no administrator password is remembered.
    system::SecretStore* Secrets = nullptr;
};

class ProgramSession final
{
public:
    ProgramSession(CommandLine commandLine, DesktopServices desktop);

    // Needs the QApplication; returns the exit code.
    int Run();

private:
    int RunWindows();

    CommandLine m_commandLine;
    DesktopServices m_desktop;
    system::SingleInstance* m_instance = nullptr;
};

} // namespace tervane::app
