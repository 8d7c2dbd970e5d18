/*
 * Checks text conversion at byte level: input bytes are written to a temporary file, converted,
 * and the output is compared with a literal. PC files hold UTF-8 with LF line ends, while files
 * made for the device hold UTF-16 little endian with a mark and CR LF. One suite goes to device
 * text and back, another feeds in several encodings a device file may have, and single tests pin
 * the exact bytes and the loss report.
 */
#include "component_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace tervane::convert::test {
namespace {

using namespace std::string_literals;

struct TextCase
{
    const char* Name;
    // A std::string and not a C string, because one case holds a NUL in the middle.
    std::string Markdown;
};

class MarkdownTextRoundTrip : public ComponentTest, public ::testing::WithParamInterface<TextCase>
{
};

TEST_P(MarkdownTextRoundTrip, GivesBackTheSameBytes)
{
    const std::string md = m_temp.File("notes.md");
    const std::string txt = m_temp.File("notes.txt");
    const std::string back = m_temp.File("back.md");
    WriteBytes(md, GetParam().Markdown);

    ASSERT_TRUE(Convert(kMarkdownToText, md, txt));
    EXPECT_TRUE(m_events.Errors.empty());
    // This holds for the empty input too, so an empty document still gives a file with the two
    // mark bytes.
    EXPECT_EQ(ReadBytes(txt).substr(0, 2), "\xFF\xFE");
    ASSERT_TRUE(Convert(kTextToMarkdown, txt, back));
    EXPECT_TRUE(m_events.Errors.empty());
    EXPECT_EQ(ReadBytes(back), GetParam().Markdown);
}

// The emoji lies above U+FFFF, so its four UTF-8 bytes must become two UTF-16 units and then join
// again. The s suffix on the NUL case keeps all four bytes; without it the string would end after
// the first letter.
INSTANTIATE_TEST_SUITE_P(
    Texts, MarkdownTextRoundTrip,
    ::testing::Values(TextCase{"Empty", ""}, TextCase{"Lines", "# Title\n\n- one\n- two\n"},
                      TextCase{"NoFinalLineEnd", "last line"},
                      TextCase{"Japanese", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n"},
                      TextCase{"OutsideTheBasicPlane", "smile \xF0\x9F\x98\x80\n"},
                      TextCase{"LoneCarriageReturn", "a\rb\n"},
                      TextCase{"ByteOrderMarkKept", "\xEF\xBB\xBFwith mark\n"},
                      TextCase{"NulCharacter", "a\0b\n"s}),
    [](const auto& info) { return std::string(info.param.Name); });

using TextFilters = ComponentTest;

TEST_F(TextFilters, DeviceTextIsUtf16WithMarkAndCrLf)
{
    const std::string md = m_temp.File("a.md");
    const std::string txt = m_temp.File("a.txt");
    WriteBytes(md, "a\n\xC3\xA9");
    ASSERT_TRUE(Convert(kMarkdownToText, md, txt));
    // The literal is split because a hex escape swallows every hex digit after it, and the letter
    // a is one. The two UTF-8 bytes C3 A9 are U+00E9, stored as E9 00, and the single LF grows to
    // 0D 00 0A 00.
    EXPECT_EQ(ReadBytes(txt), "\xFF\xFE"
                              "a\0\r\0\n\0\xE9\0"s);
    EXPECT_TRUE(m_events.Losses.empty());
}

TEST_F(TextFilters, CrLfIsNotDoubledAndItsWayBackIsReported)
{
    const std::string md = m_temp.File("windows.md");
    const std::string txt = m_temp.File("windows.txt");
    WriteBytes(md, "a\r\nb\n");
    ASSERT_TRUE(Convert(kMarkdownToText, md, txt));
    // The CR LF stays as it is and the lone LF gains a CR, so both line ends look the same in the
    // device file. Going back would give LF for both, which is why one loss is expected.
    EXPECT_EQ(ReadBytes(txt), "\xFF\xFE"
                              "a\0\r\0\n\0b\0\r\0\n\0"s);
    ASSERT_EQ(m_events.Losses.size(), 1u);
    EXPECT_NE(m_events.Losses[0].find("LF"), std::string::npos);
}

struct DeviceTextCase
{
    const char* Name;
    std::string DeviceBytes;
    std::string PcText;
};

class DeviceTextToPc : public ComponentTest, public ::testing::WithParamInterface<DeviceTextCase>
{
};

TEST_P(DeviceTextToPc, ReadsTheEncodingsADeviceWrites)
{
    // Both filters must decode alike. The second pass reuses the same two paths, and WriteBytes
    // truncates the input before writing it again.
    for (const char* filter : {kTextToMarkdown, kTextToPcText}) {
        SCOPED_TRACE(filter);
        const std::string txt = m_temp.File("device.txt");
        const std::string pc = m_temp.File("pc.out");
        WriteBytes(txt, GetParam().DeviceBytes);
        // Errors may be empty even on failure, so it is tested before its first entry is read for
        // the message.
        ASSERT_TRUE(Convert(filter, txt, pc))
            << (m_events.Errors.empty() ? "" : m_events.Errors[0].second);
        EXPECT_EQ(ReadBytes(pc), GetParam().PcText);
    }
}

// Without a mark the encoding has to be told from the bytes themselves, so UTF-16 and plain ASCII
// both appear unmarked. In the surrogate case, 3D D8 00 DE reads as D83D DE00, which joins to
// U+1F600 and becomes four UTF-8 bytes. A mark is consumed and never reaches the PC text, so a
// file with nothing else gives an empty result.
INSTANTIATE_TEST_SUITE_P(
    Encodings, DeviceTextToPc,
    ::testing::Values(DeviceTextCase{"LittleEndianWithMark", "\xFF\xFEh\0i\0\r\0\n\0"s, "hi\n"},
                      DeviceTextCase{"BigEndianWithMark", "\xFE\xFF\0h\0i\0\r\0\n"s, "hi\n"},
                      DeviceTextCase{"LittleEndianWithoutMark", "h\0i\0\r\0\n\0"s, "hi\n"},
                      DeviceTextCase{"Utf8WithMark", "\xEF\xBB\xBFhi\r\n", "hi\n"},
                      DeviceTextCase{"PlainAscii", "hi\r\nthere", "hi\nthere"},
                      DeviceTextCase{"SurrogatePair", "\xFF\xFE\x3D\xD8\x00\xDE"s,
                                     "\xF0\x9F\x98\x80"},
                      DeviceTextCase{"LoneLineFeedKept",
                                     "\xFF\xFE"
                                     "a\0\n\0"s,
                                     "a\n"},
                      DeviceTextCase{"OnlyTheMark", "\xFF\xFE", ""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TextFilters, PcTextToDeviceTextUsesTheSameEncoding)
{
    const std::string pc = m_temp.File("readme.txt");
    const std::string device = m_temp.File("device-readme.txt");
    WriteBytes(pc, "x\n");
    ASSERT_TRUE(Convert(kPcTextToText, pc, device));
    EXPECT_EQ(ReadBytes(device), "\xFF\xFEx\0\r\0\n\0"s);
}

} // namespace
} // namespace tervane::convert::test
