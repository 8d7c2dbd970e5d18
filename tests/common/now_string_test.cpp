/*
 * Checks the text GetNowString builds from a broken-down time: a leading blank, the date, and the
 * clock time unless it is exactly midnight. The table rows pin the full text under the classic
 * locale. The last test passes no locale and checks only the shape, since the formats may then
 * differ.
 */
#include "common/text_utils.h"

#include <gtest/gtest.h>

namespace tervane::common {
namespace {

std::tm LocalTime(int hour, int minute, int second)
{
    std::tm time{};
    // tm_year counts from 1900 and tm_mon from 0, so this is 2 January 2024, a Tuesday, as tm_wday
    // 2 states.
    time.tm_year = 2024 - 1900;
    time.tm_mon = 0;
    time.tm_mday = 2;
    time.tm_wday = 2;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}

struct NowRow
{
    const char* name;
    std::tm time;
    std::string text;
};

void PrintTo(const NowRow& row, std::ostream* out)
{
    *out << row.name;
}

const NowRow kNowRows[] = {
    {"MidnightHasDateOnly", LocalTime(0, 0, 0), " 01/02/24"},
    {"OneSecondAfterMidnightHasTime", LocalTime(0, 0, 1), " 01/02/24 00:00:01"},
    {"OneMinuteAfterMidnightHasTime", LocalTime(0, 1, 0), " 01/02/24 00:01:00"},
    {"AfternoonHasTime", LocalTime(13, 5, 9), " 01/02/24 13:05:09"},
    {"NoonHasTime", LocalTime(12, 0, 0), " 01/02/24 12:00:00"},
};

class NowStringTest : public testing::TestWithParam<NowRow>
{};

TEST_P(NowStringTest, BlankDateBlankTime)
{
    EXPECT_EQ(GetNowString(GetParam().time, std::locale::classic()), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Rows, NowStringTest, testing::ValuesIn(kNowRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NowString, UserLocaleKeepsTheShape)
{
    // Whatever the locale's formats, the text starts with a blank and midnight adds nothing.
    const std::string midnight = GetNowString(LocalTime(0, 0, 0));
    const std::string afternoon = GetNowString(LocalTime(13, 5, 9));
    ASSERT_FALSE(midnight.empty());
    EXPECT_EQ(midnight.front(), ' ');
    // A backward search from position 0 can match only there, so this is a starts-with check: the
    // afternoon text is the midnight text, a blank, and then more.
    EXPECT_EQ(afternoon.rfind(midnight + ' ', 0), 0u);
    EXPECT_EQ(GetNowString().front(), ' ');
}

} // namespace
} // namespace tervane::common
