/*
 * Converts between the two time formats by shifting the epoch from 1601 to 1970 and scaling
 * between 100 ns units and nanoseconds.
 */
#include "devsim/file_times.h"

#include <cstdint>

namespace tervane::devsim {

namespace {
constexpr int64_t kUnitsPerSecond = 10'000'000;
constexpr int64_t kSecondsFrom1601To1970 = 11'644'473'600;
} // namespace

ce::FILETIME ToFileTime(const timespec& time)
{
    const int64_t seconds = static_cast<int64_t>(time.tv_sec) + kSecondsFrom1601To1970;
    // Times before 1601 become 0, and anything finer than 100 ns is cut off.
    const int64_t units = seconds < 0 ? 0 : seconds * kUnitsPerSecond + time.tv_nsec / 100;
    const auto value = static_cast<uint64_t>(units);
    return ce::FILETIME{static_cast<ce::DWORD>(value & 0xFFFFFFFFu),
                        static_cast<ce::DWORD>(value >> 32)};
}

timespec FromFileTime(const ce::FILETIME& time)
{
    const uint64_t value = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    timespec result{};
    // Made signed before the subtraction, so a FILETIME of 0 gives -11,644,473,600 seconds.
    result.tv_sec =
        static_cast<time_t>(static_cast<int64_t>(value / kUnitsPerSecond) - kSecondsFrom1601To1970);
    result.tv_nsec = static_cast<long>((value % kUnitsPerSecond) * 100);
    return result;
}

} // namespace tervane::devsim
