// One conversion choice for a file type: the extensions on both sides, the filter of each
// direction (empty for none) and the type names shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tervane::dialogs {

struct TConvertInfo
{
    std::string PCExt;
    std::string CeExt;
    std::string PCToCeFilter;
    std::string CeToPCFilter;
    std::string PCTypeName;
    std::string CeTypeName;
};

// True when the choice converts nothing in the job's direction (0 both, 1 to device, 2 to PC).
bool ConvertsNothing(const TConvertInfo& info, int32_t direction);

// In a job that syncs both ways: the device extension of a conversion that renames its files
// (.md to .txt) when files of that extension are also one of the job's own PC types (targets
// cover them). Such device files could be either; empty when there is no such clash.
std::string AmbiguousDeviceExt(const std::vector<TConvertInfo>& list,
                               const std::vector<std::string>& targets);

} // namespace tervane::dialogs
