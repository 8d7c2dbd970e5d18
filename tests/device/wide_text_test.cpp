/*
 * Checks the conversions between UTF-8 and UTF-16 in both directions, for growing strings and for
 * fixed-size buffers. Parameterised suites feed rows of text to the converters: valid text has to
 * survive a round trip, malformed UTF-8 has to be refused, and text near the length limit has to
 * fit together with its terminator or be refused whole. The tests at the end go the other way and
 * read fixed arrays back into UTF-8. Where the output of a refused conversion is checked, it must
 * be empty, neither stale nor partly filled.
 */
#include "device/wide_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tervane::device {
namespace {

struct RoundTripRow
{
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

// GoogleTest finds this overload through the row's namespace and prints the name in failure
// messages; without it the row would be dumped as raw bytes.
void PrintTo(const RoundTripRow& row, std::ostream* os)
{
    *os << row.name;
}

class WideTextRoundTripTest : public ::testing::TestWithParam<RoundTripRow>
{
};

TEST_P(WideTextRoundTripTest, ConvertsBothWays)
{
    std::u16string wide;
    // An assertion, because the way back below takes its input from this result.
    ASSERT_TRUE(Utf8ToUtf16(GetParam().utf8, wide));
    EXPECT_EQ(wide, GetParam().utf16);
    std::string back;
    ASSERT_TRUE(Utf16ToUtf8(wide, back));
    EXPECT_EQ(back, GetParam().utf8);
}

// The row names become part of the test names, so they have to be unique and made of letters and
// digits only. In the last row four UTF-8 bytes turn into two units, 0xD83D and 0xDE00.
INSTANTIATE_TEST_SUITE_P(
    Rows, WideTextRoundTripTest,
    ::testing::Values(RoundTripRow{"Empty", "", u""},
                      RoundTripRow{"AsciiPath", "\\My Documents\\a.txt", u"\\My Documents\\a.txt"},
                      RoundTripRow{"TwoByteLetters", "\\Caf\xC3\xA9", u"\\Caf\u00E9"},
                      RoundTripRow{"Japanese", "\\\xE6\x97\xA5\xE6\x9C\xAC", u"\\\u65E5\u672C"},
                      RoundTripRow{"BeyondTheBasicPlaneBecomesASurrogatePair", "\xF0\x9F\x98\x80",
                                   u"\U0001F600"}),
    [](const auto& info) { return std::string(info.param.name); });

struct InvalidUtf8Row
{
    const char* name;
    std::string text;
};

void PrintTo(const InvalidUtf8Row& row, std::ostream* os)
{
    *os << row.name;
}

class WideTextInvalidUtf8Test : public ::testing::TestWithParam<InvalidUtf8Row>
{
};

TEST_P(WideTextInvalidUtf8Test, IsRefused)
{
    // Starts with text in it, so the check for emptiness proves that the refusal cleared it.
    std::u16string wide = u"stale";
    EXPECT_FALSE(Utf8ToUtf16(GetParam().text, wide));
    EXPECT_TRUE(wide.empty());
    WideBuffer buffer;
    buffer.fill(u'x');
    EXPECT_FALSE(ToWideBuffer(GetParam().text, buffer));
    EXPECT_EQ(buffer[0], u'\0');
}

// The overlong rows both carry the bits of 0x2F, a slash, in more bytes than it needs; accepting
// them would give a path separator a second spelling. ED A0 80 would decode to the surrogate
// U+D800, and F4 90 80 80 to U+110000, one past the last code point.
INSTANTIATE_TEST_SUITE_P(Rows, WideTextInvalidUtf8Test,
                         ::testing::Values(InvalidUtf8Row{"LoneContinuationByte", "a\x80"},
                                           InvalidUtf8Row{"SequenceCutShort", "a\xE6\x97"},
                                           InvalidUtf8Row{"OverlongSlash", "\xC0\xAF"},
                                           InvalidUtf8Row{"OverlongThreeBytes", "\xE0\x80\xAF"},
                                           InvalidUtf8Row{"EncodedSurrogate", "\xED\xA0\x80"},
                                           InvalidUtf8Row{"BeyondTheLastCodePoint",
                                                          "\xF4\x90\x80\x80"},
                                           InvalidUtf8Row{"ImpossibleLeadByte", "\xFF"},
                                           InvalidUtf8Row{"ContinuationReplacedByAscii", "\xC3("}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LengthRow
{
    const char* name;
    std::string text;
    bool fits;
};

void PrintTo(const LengthRow& row, std::ostream* os)
{
    *os << row.name;
}

class WidePathLengthTest : public ::testing::TestWithParam<LengthRow>
{
};

TEST_P(WidePathLengthTest, FitsWithItsTerminatorOrIsRefusedWhole)
{
    std::u16string wide;
    EXPECT_EQ(ToWidePath(GetParam().text, wide), GetParam().fits);
    WideBuffer buffer{};
    ASSERT_EQ(ToWideBuffer(GetParam().text, buffer), GetParam().fits);
    if (GetParam().fits) {
        // Building the string from the bare pointer stops at the first zero unit, so equality also
        // proves that the buffer is terminated at the right place.
        EXPECT_EQ(std::u16string(buffer.data()), wide);
    } else {
        EXPECT_TRUE(wide.empty());
        EXPECT_EQ(buffer[0], u'\0');
    }
}

std::string Repeat(const std::string& unit, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += unit;
    return text;
}

// The limit is 260 units including the terminator, so 259 is the longest text. In the last row 258
// letters and a surrogate pair make 260 units, which leaves no room for the terminator.
INSTANTIATE_TEST_SUITE_P(
    Rows, WidePathLengthTest,
    ::testing::Values(LengthRow{"LongestPathFits", Repeat("a", 259), true},
                      LengthRow{"OneUnitMoreIsRefused", Repeat("a", 260), false},
                      // 518 bytes of UTF-8 but only 259 units.
                      LengthRow{"LengthCountsUnitsNotBytes", Repeat("\xC3\xA9", 259), true},
                      LengthRow{"SurrogatePairCountsTwice", Repeat("a", 258) + "\xF0\x9F\x98\x80",
                                false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FromWideBufferTest, ReadsUpToTheTerminator)
{
    const char16_t buffer[8] = u"ab\0cd";
    std::string text;
    ASSERT_TRUE(FromWideBuffer(buffer, text));
    EXPECT_EQ(text, "ab");
}

TEST(FromWideBufferTest, BufferWithoutTerminatorIsRefused)
{
    // No element is zero, so the reader has to stop at the end of the array and fail.
    const char16_t buffer[2] = {u'a', u'b'};
    std::string text = "stale";
    EXPECT_FALSE(FromWideBuffer(buffer, text));
    EXPECT_TRUE(text.empty());
}

TEST(FromWideBufferTest, UnpairedSurrogateIsRefused)
{
    // One array has a leading surrogate followed by a letter, the other a trailing surrogate with
    // nothing before it.
    const char16_t lead[3] = {u'a', char16_t(0xD83D), u'\0'};
    const char16_t trail[3] = {char16_t(0xDE00), u'a', u'\0'};
    std::string text;
    EXPECT_FALSE(FromWideBuffer(lead, text));
    EXPECT_FALSE(FromWideBuffer(trail, text));
}

} // namespace
} // namespace tervane::device
