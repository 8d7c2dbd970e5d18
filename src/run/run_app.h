// tervane-run's entry: reads the command line and runs the command it names.
#pragma once

#include <string>
#include <vector>

namespace tervane::run {

class MonotonicClock;
class Terminal;

// args without the program name; returns the exit code.
int RunApp(const std::vector<std::string>& args, Terminal& terminal, MonotonicClock& clock);

} // namespace tervane::run
