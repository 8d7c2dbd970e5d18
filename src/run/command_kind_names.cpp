#include "run/command_kind_names.h"

#include <array>

namespace tervane::run {

std::string CommandKindName(engine::TCommandKind kind)
{
    static constexpr std::array<const char*, 17> kNames = {
        "ckNone",        "ckMakeDirPC",       "ckMakeDirCE",       "ckDeletePC",    "ckDeleteCE",
        "ckCopyToPC",    "ckCopyToCE",        "ckConvertToPC",     "ckConvertToCE", "ckMoveToPC",
        "ckMoveToCE",    "ckConvertMoveToPC", "ckConvertMoveToCE", "ckRemoveDirPC", "ckRemoveDirCE",
        "ckMoveDirToPC", "ckMoveDirToCE"};
    const auto index = static_cast<size_t>(kind);
    return index < kNames.size() ? kNames[index] : kNames[0];
}

} // namespace tervane::run
