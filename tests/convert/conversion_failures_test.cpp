/*
 * Drives the loaded conversion component into failures and checks what it reports and what it
 * leaves on disk. The fixture loads the component and installs handlers that record its events; a
 * test then prepares files in the temporary folder, converts, and looks at the outcome. Damaged
 * sources are encoded images that are cut or changed in one byte, or byte strings that break a
 * text encoding. The last test replaces the recording handlers with one that throws.
 */
#include "component_fixture.h"

#include "engine/varnock_abi.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace tervane::convert::test {
namespace {

using namespace std::string_literals;

std::string Encoded(const char* format)
{
    QImage image(24, 16, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The factors keep the channels within 255: at most 23 * 10 = 230 for red and 15 * 15
            // = 225 for green.
            image.setPixel(x, y, qRgb(x * 10, y * 15, 99));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

std::string Cut(std::string bytes, std::size_t keep)
{
    // keep must not exceed the size, because resize would then pad the text with NUL bytes instead
    // of cutting it.
    bytes.resize(keep);
    return bytes;
}

std::string FlipByteAt(std::string bytes, std::size_t offset)
{
    // XOR with a non-zero value changes the byte whatever it was. The offset must be below the
    // size.
    bytes[offset] = static_cast<char>(bytes[offset] ^ 0x55);
    return bytes;
}

std::size_t FolderEntries(const std::filesystem::path& folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++count;
    }
    return count;
}

struct BadInputCase
{
    const char* Name;
    const char* Filter;
    // A function and not a string, so that an image is encoded only when the test body asks for
    // it.
    std::function<std::string()> Source;
};

class BadInput : public ComponentTest, public ::testing::WithParamInterface<BadInputCase>
{
};

TEST_P(BadInput, RaisesAnErrorAndWritesNothing)
{
    const std::string source = m_temp.File("source.in");
    const std::string dest = m_temp.File("dest.out");
    WriteBytes(source, GetParam().Source());

    EXPECT_FALSE(Convert(GetParam().Filter, source, dest));
    ASSERT_EQ(m_events.Errors.size(), 1u);
    EXPECT_EQ(m_events.Errors[0].first, engine::kVarnockInvalidSource);
    EXPECT_NE(m_events.Errors[0].second.find("source.in"), std::string::npos)
        << m_events.Errors[0].second;
    EXPECT_FALSE(std::filesystem::exists(dest));
    EXPECT_EQ(FolderEntries(m_temp.Path()), 1u) << "no temporary file may stay behind";
}

// A PNG ends in a 12-byte end chunk, so cutting 12 bytes removes exactly that. The byte 20 from
// the end lies before it and before the 4-byte checksum of the preceding chunk, so the flip
// damages chunk data. The Markdown rows break UTF-8 in different ways: a lone E9, an overlong
// slash (C0 AF), a three-byte character cut after two bytes, and an encoded surrogate (ED A0 80).
INSTANTIATE_TEST_SUITE_P(
    Inputs, BadInput,
    ::testing::Values(
        BadInputCase{"PngCutInHalf", kPngToBmp,
                     [] { return Cut(Encoded("PNG"), Encoded("PNG").size() / 2); }},
        BadInputCase{"PngWithoutItsEnd", kPngToBmp,
                     [] { return Cut(Encoded("PNG"), Encoded("PNG").size() - 12); }},
        BadInputCase{"PngWithDamagedData", kPngToBmp,
                     [] { return FlipByteAt(Encoded("PNG"), Encoded("PNG").size() - 20); }},
        BadInputCase{"NotAPng", kPngToBmp, [] { return "just text"s; }},
        BadInputCase{"JpegCut", kJpgToBmp,
                     [] { return Cut(Encoded("JPEG"), Encoded("JPEG").size() * 2 / 3); }},
        BadInputCase{"BitmapCut", kBmpToPng,
                     [] { return Cut(Encoded("BMP"), Encoded("BMP").size() - 100); }},
        BadInputCase{"EmptyBitmap", kBmpToPng, [] { return ""s; }},
        BadInputCase{"MarkdownInLatin1", kMarkdownToText, [] { return "caf\xE9\n"s; }},
        BadInputCase{"MarkdownWithOverlongSlash", kMarkdownToText, [] { return "a\xC0\xAF"s; }},
        BadInputCase{"MarkdownCutInsideACharacter", kMarkdownToText, [] { return "ok \xE3\x81"s; }},
        BadInputCase{"MarkdownWithEncodedSurrogate", kMarkdownToText,
                     [] { return "\xED\xA0\x80"s; }},
        BadInputCase{"DeviceTextOfOddLength", kTextToMarkdown,
                     [] {
                         // The literal is split because "a" is a hex digit and would be read as
                         // part of the escape before it. The byte order mark and one more byte
                         // make three, which cannot be whole UTF-16 units.
                         return "\xFF\xFE"
                                "a"s;
                     }},
        BadInputCase{"DeviceTextWithLoneSurrogate", kTextToMarkdown,
                     [] {
                         // In little-endian order 00 D8 is the high surrogate D800, and the unit
                         // after it is a plain "a" where a low surrogate would have to follow. The
                         // s suffix covers the joined literal and keeps its NUL bytes.
                         return "\xFF\xFE\x00\xD8"
                                "a\0"s;
                     }},
        BadInputCase{"DeviceTextNeitherUtf16NorUtf8", kTextToPcText, [] { return "caf\xE9"s; }}),
    [](const auto& info) { return std::string(info.param.Name); });

using ConversionFailures = ComponentTest;

TEST_F(ConversionFailures, AnExistingDestinationStaysAsItWas)
{
    const std::string source = m_temp.File("broken.md");
    const std::string dest = m_temp.File("broken.txt");
    // The byte FF cannot occur in UTF-8, so this source makes the conversion fail while a
    // destination already exists.
    WriteBytes(source, "\xFF");
    WriteBytes(dest, "older version");
    EXPECT_FALSE(Convert(kMarkdownToText, source, dest));
    EXPECT_EQ(ReadBytes(dest), "older version");
}

TEST_F(ConversionFailures, AnExistingDestinationIsReplacedWhenTheConversionWorks)
{
    const std::string source = m_temp.File("good.md");
    const std::string dest = m_temp.File("good.txt");
    WriteBytes(source, "new");
    // The old text is longer than the new one, so overwriting in place without truncating would
    // leave a tail that the comparison below catches.
    WriteBytes(dest, "older version, longer than the new one");
    ASSERT_TRUE(Convert(kMarkdownToText, source, dest));
    // The output is a byte order mark followed by three little-endian UTF-16 units, 8 bytes in
    // all.
    EXPECT_EQ(ReadBytes(dest), "\xFF\xFEn\0e\0w\0"s);
}

struct CallFailureCase
{
    const char* Name;
    const char* Filter;
    bool SourceExists;
    const char* DestName;
    int Code;
};

class CallFailure : public ComponentTest, public ::testing::WithParamInterface<CallFailureCase>
{
};

TEST_P(CallFailure, RaisesItsCode)
{
    const std::string source = m_temp.File("a.md");
    if (GetParam().SourceExists) {
        WriteBytes(source, "text\n");
    }
    const std::string dest = m_temp.File(GetParam().DestName);
    EXPECT_FALSE(Convert(GetParam().Filter, source, dest));
    ASSERT_EQ(m_events.Errors.size(), 1u);
    EXPECT_EQ(m_events.Errors[0].first, GetParam().Code);
    EXPECT_FALSE(m_events.Errors[0].second.empty());
    EXPECT_FALSE(std::filesystem::exists(dest));
}

// Each row spoils one thing and keeps the rest valid, so the code can only come from that cause:
// the filter identifier, the source file or the destination folder.
INSTANTIATE_TEST_SUITE_P(
    Calls, CallFailure,
    ::testing::Values(CallFailureCase{"UnknownFilter", "{00000000-0000-0000-0000-000000000000}",
                                      true, "a.txt", engine::kVarnockUnknownFilter},
                      CallFailureCase{"MissingSource", kMarkdownToText, false, "a.txt",
                                      engine::kVarnockCannotRead},
                      CallFailureCase{"MissingDestinationFolder", kMarkdownToText, true,
                                      "no-such-folder/a.txt", engine::kVarnockCannotWrite}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ConversionFailures, CancellingAtAnyStepLeavesNoDestination)
{
    const std::string source = m_temp.File("long.md");
    WriteBytes(source, "text\n");
    // The fixture's handler cancels at the first report that reaches cancelAt, so 0 stops at the
    // first report of all. The 90 pass also needs a report at 90 or later, or the conversion would
    // succeed. Convert clears the recorded events, so one error is expected per pass.
    for (int cancelAt : {0, 50, 90}) {
        SCOPED_TRACE(cancelAt);
        const std::string dest = m_temp.File("long.txt");
        m_cancelAt = cancelAt;
        EXPECT_FALSE(Convert(kMarkdownToText, source, dest));
        ASSERT_EQ(m_events.Errors.size(), 1u);
        EXPECT_EQ(m_events.Errors[0].first, engine::kVarnockCancelled);
        EXPECT_FALSE(std::filesystem::exists(dest));
        EXPECT_EQ(FolderEntries(m_temp.Path()), 1u);
    }
}

TEST_F(ConversionFailures, AHandlerExceptionReachesTheCallerAfterTheComponentStopped)
{
    const std::string source = m_temp.File("a.md");
    const std::string dest = m_temp.File("a.txt");
    WriteBytes(source, "text\n");
    engine::VarnockHandlers handlers;
    handlers.OnConvertProgress = [](int percent, bool&) {
        if (percent == 50) {
            throw std::runtime_error("progress window gone");
        }
    };
    // This replaces the fixture's handlers, so nothing is recorded in m_events from here on, and
    // the exception and the missing destination are the evidence. The throw depends on the
    // component reporting exactly 50 percent.
    m_control.SetHandlers(std::move(handlers));
    EXPECT_THROW(m_control.ConvertFile(kMarkdownToText, source, dest), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(dest));
}

} // namespace
} // namespace tervane::convert::test
