// The version every program prints for --version.
#pragma once

#include <string>

namespace tervane::common {

// "1.2.0".
std::string ProgramVersion();

// "NAME (Tervane) 1.2.0\n" and the licence line, as --version prints it.
std::string VersionText(const std::string& programName);

} // namespace tervane::common
