// FILETIME (100 ns units since 1601-01-01 UTC) <-> the host's nanosecond times.
#pragma once

#include "device/ce_api.h"

#include <ctime>

namespace tervane::devsim {

ce::FILETIME ToFileTime(const timespec& time);
// Times before 1970 are kept (negative seconds); the nanoseconds are 0..999,999,900.
timespec FromFileTime(const ce::FILETIME& time);

} // namespace tervane::devsim
