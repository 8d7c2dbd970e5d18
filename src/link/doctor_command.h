// "tervane-link doctor" on the real system: /sys, the tools on PATH, this program's file.
#pragma once

#include <ostream>

namespace tervane::link {

// 0 when every check is ok, 1 otherwise.
int RunDoctor(std::ostream& out);

} // namespace tervane::link
