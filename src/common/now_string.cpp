/*
 * Builds the date and time text from a local time and a locale, each part led by a space. The
 * overloads differ in where these two come from, and all end in one formatter, which leaves the
 * time out when told the moment is midnight.
 */
#include "common/text_utils.h"

#include <chrono>
#include <iomanip>
#include <sstream>

namespace tervane::common {

namespace {

// The locale the user's environment names; the classic one when that names no installed locale.
const std::locale& UserLocale()
{
    // Initialised once, on the first call and safely across threads, so later changes to the
    // environment have no effect.
    static const std::locale locale = [] {
        try {
            return std::locale("");
        } catch (const std::runtime_error&) {
            return std::locale::classic();
        }
    }();
    return locale;
}

std::string Format(const std::tm& localTime, const std::locale& locale, bool withTime)
{
    std::ostringstream out;
    out.imbue(locale);
    out << ' ' << std::put_time(&localTime, "%x");
    if (withTime)
        out << ' ' << std::put_time(&localTime, "%X");
    return out.str();
}

bool IsMidnight(const std::tm& localTime)
{
    return localTime.tm_hour == 0 && localTime.tm_min == 0 && localTime.tm_sec == 0;
}

} // namespace

std::string GetNowString()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // Midnight exactly means no fraction of a second either.
    const bool wholeSecond =
        std::chrono::time_point_cast<std::chrono::seconds>(now) == now;
    // At 00:00:00.5 the three fields are zero but the time is still shown, because the clock value
    // has a fraction.
    return Format(local, UserLocale(), !(IsMidnight(local) && wholeSecond));
}

std::string GetNowString(const std::tm& localTime)
{
    return GetNowString(localTime, UserLocale());
}

std::string GetNowString(const std::tm& localTime, const std::locale& locale)
{
    return Format(localTime, locale, !IsMidnight(localTime));
}

} // namespace tervane::common
