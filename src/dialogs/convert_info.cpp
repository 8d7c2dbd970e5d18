#include "dialogs/convert_info.h"

namespace tervane::dialogs {

bool ConvertsNothing(const TConvertInfo& info, int32_t direction)
{
    return direction == 2 ? info.CeToPCFilter.empty() : info.PCToCeFilter.empty();
}

} // namespace tervane::dialogs
