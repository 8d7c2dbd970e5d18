/*
 * Converts between host file times and FILETIME, and reads and writes a PC file's access and write
 * times with those conversions. Both directions shift by the same epoch difference, so they must
 * be changed together.
 */
#include "engine/file_times.h"

#include "engine/records.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace tervane::engine {

namespace {

// Seconds from 1 January 1601 to 1 January 1970.
constexpr int64_t kEpochDifferenceSeconds = 11644473600LL;
constexpr int64_t kTicksPerSecond = 10000000LL;

} // namespace

ce::FILETIME TimespecToFileTime(const timespec& time)
{
    // 1.5 seconds after the start of 1970 becomes (1 + 11644473600) * 10000000 + 5000000 =
    // 116444736015000000. Times before 1601 would be negative and become 0.
    const int64_t ticks =
        (static_cast<int64_t>(time.tv_sec) + kEpochDifferenceSeconds) * kTicksPerSecond +
        static_cast<int64_t>(time.tv_nsec) / 100;
    return U64ToFileTime(ticks < 0 ? 0 : static_cast<uint64_t>(ticks));
}

timespec FileTimeToTimespec(const ce::FILETIME& time)
{
    const auto ticks = static_cast<int64_t>(FileTimeToU64(time));
    timespec result{};
    // The epoch shift comes after the division, so times before 1970 still get a remainder that is
    // not negative, as tv_nsec requires.
    result.tv_sec = static_cast<time_t>(ticks / kTicksPerSecond - kEpochDifferenceSeconds);
    result.tv_nsec = static_cast<long>((ticks % kTicksPerSecond) * 100);
    return result;
}

bool GetPcFileTimes(const std::string& path, ce::FILETIME& lastAccess, ce::FILETIME& lastWrite)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
        return false;
    lastAccess = TimespecToFileTime(info.st_atim);
    lastWrite = TimespecToFileTime(info.st_mtim);
    return true;
}

bool SetPcFileTimes(const std::string& path, const ce::FILETIME& lastAccess,
                    const ce::FILETIME& lastWrite)
{
    // utimensat expects the access time first, then the write time.
    const timespec times[2] = {FileTimeToTimespec(lastAccess), FileTimeToTimespec(lastWrite)};
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

} // namespace tervane::engine
