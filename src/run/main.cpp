// tervane-run: runs jobs without the GUI, with the same engine, files and logs.
#include "run/monotonic_clock.h"
#include "run/run_app.h"
#include "run/terminal.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    tervane::run::ProcessTerminal terminal;
    tervane::run::SteadyClock clock;
    return tervane::run::RunApp(std::vector<std::string>(argv + 1, argv + argc), terminal, clock);
}
