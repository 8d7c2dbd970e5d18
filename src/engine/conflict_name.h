// The name under which the losing side of a conflict keeps its copy: beside the file, on the
// losing side, "NAME.conflict-YYYYMMDD-HHMMSS.EXT" with the loser's own last-write time (as the
// side reports it, without a time-zone conversion), "-2", "-3" ... before the extension when
// that name is taken. Runs leave such names alone on both sides, so that a kept copy is never
// deleted by a later run and never meets a conflict of its own.
#pragma once

#include "device/ce_api.h"

#include <functional>
#include <string>

namespace tervane::engine {

// The conflict name for fileName; number 1 gives the plain form, 2 and more a counter.
std::string ConflictName(const std::string& fileName, const ce::FILETIME& loserTime, int number);
// The first conflict name that taken does not report as taken; empty when none is free after
// a few tries.
std::string FreeConflictName(const std::string& fileName, const ce::FILETIME& loserTime,
                             const std::function<bool(const std::string&)>& taken);
bool IsConflictName(const std::string& fileName);

} // namespace tervane::engine
