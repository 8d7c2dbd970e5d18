/*
 * Builds a complete bitmap file in memory. The image is first brought to 32-bit ARGB, and one scan
 * for translucent pixels then settles header type, bits per pixel and compression together. The
 * headers carry the sizes, so these are worked out before the first byte is appended; the pixel
 * rows follow. Put16 and Put32 emit the low byte first whatever the byte order of the host.
 */
#include "convert/bmp_writer.h"

#include <QImage>

#include <cstdint>

namespace tervane::convert {

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40; // BITMAPINFOHEADER
constexpr uint32_t kV4HeaderSize = 108;  // BITMAPV4HEADER, which carries an alpha mask
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitFields = 3;
constexpr uint32_t kColorSpaceSrgb = 0x73524742; // 'sRGB'
constexpr int kDefaultDotsPerMeter = 2835;       // 72 dpi

void Put16(std::string& out, uint16_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void Put32(std::string& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

// Reads each line as QRgb, so the image must already be in a 32-bit format. It stops at the first
// pixel whose alpha is not 255; an image without pixels counts as opaque.
bool IsOpaque(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 255) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

std::string EncodeBmp(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const bool withAlpha = !IsOpaque(image);
    const uint32_t width = static_cast<uint32_t>(image.width());
    const uint32_t height = static_cast<uint32_t>(image.height());
    const uint32_t bitCount = withAlpha ? 32 : 24;
    // Rows are rounded up to whole 32-bit words: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32
    // gives 3 words, so 12 bytes.
    const uint32_t rowBytes = (width * bitCount + 31) / 32 * 4;
    const uint32_t headerSize = withAlpha ? kV4HeaderSize : kInfoHeaderSize;
    // Pixels start right after the headers: at 54 without alpha, at 122 with it.
    const uint32_t pixelOffset = kFileHeaderSize + headerSize;
    const uint32_t imageSize = rowBytes * height;

    std::string out;
    out.reserve(pixelOffset + imageSize);
    out += "BM";
    Put32(out, pixelOffset + imageSize);
    Put32(out, 0); // reserved
    Put32(out, pixelOffset);

    Put32(out, headerSize);
    Put32(out, width);
    Put32(out, height); // positive: rows bottom-up
    Put16(out, 1);      // planes
    Put16(out, static_cast<uint16_t>(bitCount));
    Put32(out, withAlpha ? kBiBitFields : kBiRgb);
    Put32(out, imageSize);
    const int xDots = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() : kDefaultDotsPerMeter;
    const int yDots = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() : kDefaultDotsPerMeter;
    Put32(out, static_cast<uint32_t>(xDots));
    Put32(out, static_cast<uint32_t>(yDots));
    Put32(out, 0); // colours used
    Put32(out, 0); // important colours
    if (withAlpha) {
        Put32(out, 0x00FF0000); // red mask
        Put32(out, 0x0000FF00); // green mask
        Put32(out, 0x000000FF); // blue mask
        Put32(out, 0xFF000000); // alpha mask
        Put32(out, kColorSpaceSrgb);
        // Fills the header up to its declared size: 40 + 16 for the masks + 4 + 48 = 108. Any
        // other count would shift the pixels away from pixelOffset.
        out.append(36 + 12, '\0'); // end points and gamma, unused with sRGB
    }

    // QImage keeps the top row first, while a positive height promises the bottom row first, hence
    // the backward loop.
    for (int y = image.height() - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const std::size_t rowStart = out.size();
        for (int x = 0; x < image.width(); ++x) {
            out.push_back(static_cast<char>(qBlue(line[x])));
            out.push_back(static_cast<char>(qGreen(line[x])));
            out.push_back(static_cast<char>(qRed(line[x])));
            if (withAlpha) {
                out.push_back(static_cast<char>(qAlpha(line[x])));
            }
        }
        // Pads to rowBytes: 3 opaque pixels wrote 9 bytes, so 3 zeros follow. Rows of 32-bit
        // pixels need none.
        out.append(rowStart + rowBytes - out.size(), '\0');
    }
    return out;
}

} // namespace tervane::convert
