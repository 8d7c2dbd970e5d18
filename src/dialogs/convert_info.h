// One conversion choice for a file type: the extensions on both sides, the filter of each
// direction (empty for none) and the type names shown.
#pragma once

#include <cstdint>
#include <string>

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

} // namespace tervane::dialogs
