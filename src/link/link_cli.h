// The tervane-link commands: run (the daemon), status, password.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tervane::link {

// args without the program name. 0 done, 1 failed, 2 wrong words.
int RunLinkCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace tervane::link
