// tervane-xwd-png SCREEN.xwd OUT.png
// Turns the screen that Xvfb keeps in a file (its -fbdir option) into a PNG, so that a picture
// of the program running under Xvfb can be kept without further tools. Reads 24- and 32-bit
// true-colour screens.
#include <QFile>
#include <QImage>
#include <QtEndian>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kHeaderWords = 25;

// The first 25 words of the screen file, in file order. main copies the words over this struct as
// a block, so the order and type of the fields must stay as they are.
struct XwdHeader
{
    quint32 HeaderSize, FileVersion, PixmapFormat, PixmapDepth, Width, Height, XOffset, ByteOrder,
        BitmapUnit, BitmapBitOrder, BitmapPad, BitsPerPixel, BytesPerLine, VisualClass, RedMask,
        GreenMask, BlueMask, BitsPerRgb, ColormapEntries, ColourCount, WindowWidth, WindowHeight,
        WindowX, WindowY, WindowBorder;
};

// Position of the lowest set bit: 0x00FF0000 gives 16. A mask of 0 gives 0; without the test for
// it the loop would never end.
int Shift(quint32 mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1U) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tervane-xwd-png SCREEN.xwd OUT.png\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray data = file.readAll();
    // 25 words take 100 bytes; with fewer, the header reads below would run past the end of data.
    if (data.size() < kHeaderWords * 4)
        return 1;
    quint32 words[kHeaderWords];
    // The header is written in one byte order; a sane header size tells which.
    const bool bigEndian = qFromBigEndian<quint32>(data.constData()) < 4096;
    // A header size of 160 stored as 00 00 00 A0 reads as 160 big-endian. Stored as A0 00 00 00 it
    // reads as 0xA0000000, far above 4096, so little-endian is taken.
    for (int i = 0; i < kHeaderWords; ++i)
        words[i] = bigEndian ? qFromBigEndian<quint32>(data.constData() + 4 * i)
                             : qFromLittleEndian<quint32>(data.constData() + 4 * i);
    XwdHeader h;
    static_assert(sizeof h == sizeof words);
    std::memcpy(&h, words, sizeof h);
    // The pixels follow the header and a colour table of 12 bytes per entry: 160 + 256 * 12 =
    // 3232.
    const qsizetype pixels = qsizetype(h.HeaderSize) + qsizetype(h.ColourCount) * 12;
    if ((h.BitsPerPixel != 32 && h.BitsPerPixel != 24) ||
        data.size() < pixels + qsizetype(h.BytesPerLine) * h.Height) {
        std::fprintf(stderr, "unsupported screen format\n");
        return 1;
    }
    QImage image(int(h.Width), int(h.Height), QImage::Format_RGB32);
    const int bytes = int(h.BitsPerPixel / 8);
    for (quint32 y = 0; y < h.Height; ++y) {
        const auto* line = reinterpret_cast<const uchar*>(data.constData() + pixels +
                                                          qsizetype(y) * h.BytesPerLine);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (quint32 x = 0; x < h.Width; ++x) {
            const uchar* p = line + x * bytes;
            // Assembles the pixel by ByteOrder, which is separate from the byte order of the
            // header; 0 means lowest byte first. Bytes 99 66 33 00 then become 0x00336699, and a
            // red mask of 0x00FF0000 yields 0x33.
            quint32 value = 0;
            for (int b = 0; b < bytes; ++b)
                value |= quint32(p[h.ByteOrder == 0 ? b : bytes - 1 - b]) << (8 * b);
            out[x] = qRgb(int((value & h.RedMask) >> Shift(h.RedMask)),
                          int((value & h.GreenMask) >> Shift(h.GreenMask)),
                          int((value & h.BlueMask) >> Shift(h.BlueMask)));
        }
    }
    if (!image.save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
