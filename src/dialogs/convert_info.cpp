/*
 * Checks file conversion rules for a device extension that is both the output of one rule and the
 * PC-side input of another.
 */
#include "dialogs/convert_info.h"

#include "common/text_utils.h"
#include "engine/pattern_match.h"

namespace tervane::dialogs {

bool ConvertsNothing(const TConvertInfo& info, int32_t direction)
{
    return direction == 2 ? info.CeToPCFilter.empty() : info.PCToCeFilter.empty();
}

std::string AmbiguousDeviceExt(const std::vector<TConvertInfo>& list,
                               const std::vector<std::string>& targets)
{
    // A job without patterns takes every file.
    const engine::PatternList covered(targets.empty() ? std::vector<std::string>{"*.*"} : targets);
    for (const TConvertInfo& info : list) {
        if (ConvertsNothing(info, 0) || common::SameTextAsciiNoCase(info.PCExt, info.CeExt))
            continue;
        for (const TConvertInfo& other : list) {
            // With rules .a to .b and .b to .c, the result is ".b" if the patterns match "a.b";
            // the prefix makes a sample file name.
            if (&other != &info && common::SameTextAsciiNoCase(other.PCExt, info.CeExt) &&
                covered.Matches("a" + info.CeExt))
                return info.CeExt;
        }
    }
    return {};
}

} // namespace tervane::dialogs
