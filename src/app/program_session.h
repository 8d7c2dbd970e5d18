// One run of the desktop program: the real services (registry, trash, clocks, message boxes,
// single instance), the start-up protocol, the language, and the windows in their order.
#pragma once

#include "app/command_line.h"

namespace tervane::system {
class PowerControl;
class SingleInstance;
}

namespace tervane::app {

class ProgramSession final
{
public:
    // power may be null (no shutdown offer is carried out).
    ProgramSession(CommandLine commandLine, system::PowerControl* power);

    // Needs the QApplication; returns the exit code.
    int Run();

private:
    int RunWindows();

    CommandLine m_commandLine;
    system::PowerControl* m_power;
    system::SingleInstance* m_instance = nullptr;
};

} // namespace tervane::app
