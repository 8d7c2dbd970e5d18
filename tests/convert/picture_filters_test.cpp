/*
 * Converts small generated pictures through the component's filters and reads the results back
 * with Qt, so each output is decoded by code other than the filter that wrote it. The
 * parameterised test sends a picture from PNG to BMP and feeds that BMP to the second conversion,
 * comparing with the original after both steps. The single tests cover progress, a bitmap written
 * by Qt, and conversions that succeed but report a loss. Events are checked right after the
 * Convert they belong to, before the next call changes them.
 */
#include "component_fixture.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

namespace tervane::convert::test {
namespace {

// Channels advance by different steps, so a flipped row, a shifted column or swapped channels
// would change the result. Pixel (36, 22) gets red 252, green 242, blue 174 and alpha 1330 % 256 =
// 50. The picture is built as ARGB32 and converted last, so one formula serves every storage
// format.
QImage Gradient(int width, int height, QImage::Format format)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(
                x, y, qRgba(x * 7 % 256, y * 11 % 256, (x + y) * 3 % 256, (x * 29 + y * 13) % 256));
        }
    }
    return image.convertToFormat(format);
}

QImage Indexed()
{
    QImage image(9, 5, QImage::Format_Indexed8);
    // The colour table has to exist before the pixels are set, because setPixel on an indexed
    // image takes a table index rather than a colour. The largest index used is 8 + 4 = 12, which
    // lies inside the 16 entries.
    image.setColorCount(16);
    for (int i = 0; i < 16; ++i) {
        image.setColor(i, qRgb(i * 16, 255 - i * 16, i * 5));
    }
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, static_cast<uint>((x + y) % 16));
        }
    }
    return image;
}

QString Q(const std::string& path)
{
    return QString::fromStdString(path);
}

// Pixels as the eye sees them: the same colour and opacity, whatever the storage.
bool SamePixels(const QImage& a, const QImage& b)
{
    // Sizes are compared first, which avoids two conversions on a mismatch. Bringing both sides to
    // ARGB32 lets a palette picture equal a 32-bit one with the same colours.
    return a.size() == b.size() &&
           a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

struct PictureCase
{
    // Becomes the end of the test's name, so it must be unique in the suite and hold only letters,
    // digits or underscores.
    const char* Name;
    // Builds the picture when the test body runs, so registering the cases creates no images.
    std::function<QImage()> Make;
};

class PngBitmapRoundTrip : public ComponentTest, public ::testing::WithParamInterface<PictureCase>
{
};

TEST_P(PngBitmapRoundTrip, KeepsEveryPixel)
{
    const QImage original = GetParam().Make();
    const std::string png = m_temp.File("picture.png");
    const std::string bmp = m_temp.File("picture.bmp");
    const std::string back = m_temp.File("back.png");
    ASSERT_TRUE(original.save(Q(png), "PNG"));

    ASSERT_TRUE(Convert(kPngToBmp, png, bmp));
    // Both directions are expected to be lossless for these pictures, so even a loss report is a
    // failure here.
    EXPECT_TRUE(m_events.Errors.empty());
    EXPECT_TRUE(m_events.Losses.empty());
    EXPECT_EQ(ReadBytes(bmp).substr(0, 2), "BM");
    QImage onDevice;
    ASSERT_TRUE(onDevice.load(Q(bmp), "BMP"));
    EXPECT_TRUE(SamePixels(onDevice, original));

    ASSERT_TRUE(Convert(kBmpToPng, bmp, back));
    EXPECT_TRUE(m_events.Errors.empty());
    EXPECT_TRUE(m_events.Losses.empty());
    QImage onPc;
    ASSERT_TRUE(onPc.load(Q(back), "PNG"));
    EXPECT_TRUE(SamePixels(onPc, original));
}

// The odd widths exercise row padding, as BMP rows fill whole groups of four bytes: 37 pixels at
// 24 bits take 111 bytes and are padded to 112, and 19 pixels at one bit take 3 bytes and are
// padded to 4.
INSTANTIATE_TEST_SUITE_P(
    Pictures, PngBitmapRoundTrip,
    ::testing::Values(
        PictureCase{"OpaqueWithPaddedRows", [] { return Gradient(37, 23, QImage::Format_RGB32); }},
        PictureCase{"Translucent", [] { return Gradient(16, 9, QImage::Format_ARGB32); }},
        PictureCase{"Grey", [] { return Gradient(13, 7, QImage::Format_Grayscale8); }},
        PictureCase{"Palette", [] { return Indexed(); }},
        PictureCase{"OnePixel", [] { return Gradient(1, 1, QImage::Format_RGB32); }},
        PictureCase{"BlackAndWhite", [] { return Gradient(19, 4, QImage::Format_Mono); }}),
    [](const auto& info) { return std::string(info.param.Name); });

using PictureFilters = ComponentTest;

TEST_F(PictureFilters, RaisesBeginAndProgressFromZeroToOneHundred)
{
    const std::string png = m_temp.File("a.png");
    ASSERT_TRUE(Gradient(4, 4, QImage::Format_RGB32).save(Q(png), "PNG"));
    ASSERT_TRUE(Convert(kPngToBmp, png, m_temp.File("a.bmp")));
    EXPECT_EQ(m_events.Begins, 1);
    // Must be fatal, since front and back on an empty vector are undefined. The sort check below
    // accepts repeated values but no step backwards.
    ASSERT_FALSE(m_events.Progress.empty());
    EXPECT_EQ(m_events.Progress.front(), 0);
    EXPECT_EQ(m_events.Progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(m_events.Progress.begin(), m_events.Progress.end()));
}

// Here Qt writes the bitmap, so the reading side is tested against a file the component did not
// produce itself.
TEST_F(PictureFilters, BitmapFromAnotherWriterBecomesTheSamePng)
{
    const QImage original = Gradient(21, 6, QImage::Format_RGB32);
    const std::string bmp = m_temp.File("device.bmp");
    const std::string png = m_temp.File("device.png");
    ASSERT_TRUE(original.save(Q(bmp), "BMP"));
    ASSERT_TRUE(Convert(kBmpToPng, bmp, png));
    QImage result;
    ASSERT_TRUE(result.load(Q(png), "PNG"));
    EXPECT_TRUE(SamePixels(result, original));
}

// Losing depth is a report and not a failure: Convert still returns true and Errors stays empty.
// The fatal size check protects the index into Losses.
TEST_F(PictureFilters, SixteenBitChannelsReportALoss)
{
    const std::string png = m_temp.File("deep.png");
    ASSERT_TRUE(Gradient(8, 8, QImage::Format_RGBA64).save(Q(png), "PNG"));
    ASSERT_TRUE(Convert(kPngToBmp, png, m_temp.File("deep.bmp")));
    EXPECT_TRUE(m_events.Errors.empty());
    ASSERT_EQ(m_events.Losses.size(), 1u);
    EXPECT_NE(m_events.Losses[0].find("16 bits"), std::string::npos);
}

TEST_F(PictureFilters, JpegBecomesABitmapAndReportsTheLoss)
{
    const QImage original = Gradient(40, 30, QImage::Format_RGB32);
    // The two extensions have separate filters, so both are run. Each pass expects exactly one
    // loss, which holds only if events from the previous Convert are not carried over.
    for (const auto& [filter, name] :
         {std::pair{kJpgToBmp, "photo.jpg"}, std::pair{kJpegToBmp, "photo.jpeg"}}) {
        SCOPED_TRACE(name);
        const std::string jpeg = m_temp.File(name);
        const std::string bmp = m_temp.File(std::string(name) + ".bmp");
        ASSERT_TRUE(original.save(Q(jpeg), "JPEG", 95));
        ASSERT_TRUE(Convert(filter, jpeg, bmp));
        EXPECT_TRUE(m_events.Errors.empty());
        ASSERT_EQ(m_events.Losses.size(), 1u);
        EXPECT_NE(m_events.Losses[0].find("colours or quality may change"), std::string::npos);
        QImage result;
        ASSERT_TRUE(result.load(Q(bmp), "BMP"));
        // Only the size is compared, because JPEG compression already changes pixels when the
        // source file is saved.
        EXPECT_EQ(result.size(), original.size());
    }
}

} // namespace
} // namespace tervane::convert::test
