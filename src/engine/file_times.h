// Host file times <-> FILETIME. Host times carry nanoseconds; FILETIME counts 100 ns, so a
// round trip loses nothing beyond 100 ns.
#pragma once

#include "device/ce_api.h"

#include <ctime>
#include <string>

namespace tervane::engine {

ce::FILETIME TimespecToFileTime(const timespec& time);
timespec FileTimeToTimespec(const ce::FILETIME& time);

// Reads the last-access and last-write times of a PC file (following links).
bool GetPcFileTimes(const std::string& path, ce::FILETIME& lastAccess, ce::FILETIME& lastWrite);
// Sets them; the creation time has no place on the PC and is ignored.
bool SetPcFileTimes(const std::string& path, const ce::FILETIME& lastAccess,
                    const ce::FILETIME& lastWrite);

} // namespace tervane::engine
