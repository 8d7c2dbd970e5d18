// The names of the command kinds as --dry-run prints them.
#pragma once

#include "engine/records.h"

#include <string>

namespace tervane::run {

// "ckCopyToCE" and so on; "ckNone" for anything unknown.
std::string CommandKindName(engine::TCommandKind kind);

} // namespace tervane::run
