// tervane-devsim serve: the simulated device on the wire (see README.md).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tervane::devsim {

// args after "serve". Runs until SIGTERM or SIGINT; 0 then, 2 for wrong words.
int RunServe(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace tervane::devsim
