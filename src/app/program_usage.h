// What "tervane --help" and "tervane --version" print instead of starting the program. The
// command words ("end", "autoexec", "reg", ...) keep their meaning: neither option is one.
#pragma once

#include <string>
#include <vector>

namespace tervane::app {

// The text to print when an argument is exactly "--help" or "--version"; empty otherwise.
std::string UsageAnswer(const std::vector<std::string>& arguments);

} // namespace tervane::app
