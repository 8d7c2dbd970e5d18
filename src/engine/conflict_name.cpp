/*
 * Builds and recognises the names of kept conflict copies. A name is the file's stem, a fixed
 * marker, a time stamp, an optional counter and the extension; the search for a free name builds
 * candidates with rising counters until the caller's test accepts one. The recogniser parses the
 * same layout, so a change to the marker or the stamp must be made in both places, or kept copies
 * are no longer recognised.
 */
#include "engine/conflict_name.h"

#include "engine/records.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace tervane::engine {

namespace {

constexpr const char* kMarker = ".conflict-";
constexpr int kMaxNumber = 100;
constexpr uint64_t kTicksPerSecond = 10000000ULL;
// Seconds from 1 January 1601 to 1 January 1970.
constexpr uint64_t kUnixEpochSeconds = 11644473600ULL;

// Fractions of a second are dropped, so two losers from the same second share a stamp and differ
// only by counter. A time before 1970, a zero time included, becomes 19700101-000000.
std::string Stamp(const ce::FILETIME& time)
{
    const uint64_t seconds = FileTimeToU64(time) / kTicksPerSecond;
    const auto unixSeconds =
        static_cast<std::time_t>(seconds >= kUnixEpochSeconds ? seconds - kUnixEpochSeconds : 0);
    std::tm parts{};
    ::gmtime_r(&unixSeconds, &parts);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

bool AllDigits(const std::string& text, size_t from, size_t count)
{
    if (from + count > text.size())
        return false;
    for (size_t i = from; i < from + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

} // namespace

std::string ConflictName(const std::string& fileName, const ce::FILETIME& loserTime, int number)
{
    // Only the last dot counts: "a.tar.gz" with number 2 becomes "a.tar", marker, stamp, "-2",
    // ".gz".
    const size_t dot = fileName.rfind('.');
    // A leading dot starts a name, not an extension.
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string stem = hasExtension ? fileName.substr(0, dot) : fileName;
    const std::string extension = hasExtension ? fileName.substr(dot) : std::string();
    std::string name = stem + kMarker + Stamp(loserTime);
    if (number > 1)
        name += "-" + std::to_string(number);
    return name + extension;
}

std::string FreeConflictName(const std::string& fileName, const ce::FILETIME& loserTime,
                             const std::function<bool(const std::string&)>& taken)
{
    for (int number = 1; number <= kMaxNumber; ++number) {
        std::string name = ConflictName(fileName, loserTime, number);
        if (!taken(name))
            return name;
    }
    // All 100 candidates were taken; the caller has to test for the empty name.
    return {};
}

bool IsConflictName(const std::string& fileName)
{
    // ".conflict-" 8 digits "-" 6 digits, then the end, a "-" counter or an extension.
    for (size_t at = fileName.find(kMarker); at != std::string::npos;
         at = fileName.find(kMarker, at + 1)) {
        const size_t date = at + std::char_traits<char>::length(kMarker);
        if (at == 0 || !AllDigits(fileName, date, 8) || date + 8 >= fileName.size() ||
            fileName[date + 8] != '-' || !AllDigits(fileName, date + 9, 6))
            continue;
        // The stamp is 8 + 1 + 6 = 15 characters long. In "a.conflict-20240102-030405.txt" the
        // marker is at 1, the date at 11 and the end at 26, where the dot is accepted.
        const size_t end = date + 15;
        if (end == fileName.size() || fileName[end] == '.' || fileName[end] == '-')
            return true;
    }
    return false;
}

} // namespace tervane::engine
