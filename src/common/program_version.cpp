#include "common/program_version.h"

#include "version_config.h"

namespace tervane::common {

std::string ProgramVersion()
{
    return kVersion;
}

std::string VersionText(const std::string& programName)
{
    return programName + " (Tervane) " + ProgramVersion() +
           "\nThis is free software under the MIT licence.\n";
}

} // namespace tervane::common
