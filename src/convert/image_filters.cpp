/*
 * Converts images between file formats, from bytes in memory to bytes in memory. Each filter first
 * checks that the file is complete, then decodes it with Qt, and encodes the picture through
 * EncodeBmp or Qt's PNG writer. Ok starts out false and is set last, so each early return hands
 * back a refusal with the reason that the failing step put into Error.
 */
#include "convert/image_filters.h"

#include "convert/bmp_writer.h"
#include "convert/image_checks.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

namespace tervane::convert {

namespace {

// Decodes a whole file held in memory; a null image with the reader's reason on failure.
QImage Decode(const std::string& bytes, const char* format, bool autoTransform, std::string& error)
{
    // Wraps the caller's bytes without copying them, so they must stay alive and unchanged until
    // the read is done. The image returned has its own pixels.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(autoTransform);
    QImage image = reader.read();
    // The reader belongs to this function, so its error text has to be taken before returning.
    if (image.isNull()) {
        error = "The image could not be decoded: " + reader.errorString().toStdString() + ".";
    }
    return image;
}

// Looks at the format the decoder chose, so it must run on the decoded image, before EncodeBmp
// reduces it to 8 bits per channel.
bool HasSixteenBitChannels(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
    case QImage::Format_Grayscale16:
        return true;
    default:
        return false;
    }
}

} // namespace

ConversionResult PngToBmp(const std::string& png)
{
    ConversionResult result;
    if (!CheckPngComplete(png, result.Error)) {
        return result;
    }
    const QImage image = Decode(png, "png", false, result.Error);
    if (image.isNull()) {
        return result;
    }
    // The loss does not stop the conversion; it travels in the result beside the bytes.
    if (HasSixteenBitChannels(image)) {
        result.Losses.push_back(
            "The image has 16 bits per colour channel; the bitmap keeps 8 bits per channel.");
    }
    result.Bytes = EncodeBmp(image);
    result.Ok = true;
    return result;
}

ConversionResult JpegToBmp(const std::string& jpeg)
{
    ConversionResult result;
    if (!CheckJpegComplete(jpeg, result.Error)) {
        return result;
    }
    // Turned upright as the camera meant it: the bitmap cannot carry the orientation tag.
    const QImage image = Decode(jpeg, "jpeg", true, result.Error);
    if (image.isNull()) {
        return result;
    }
    // Added for each JPEG that decodes, since the way back to the same file does not exist.
    result.Losses.push_back("The JPEG image becomes a bitmap; colours or quality may change, and "
                            "it cannot be converted back to the same JPEG file.");
    result.Bytes = EncodeBmp(image);
    result.Ok = true;
    return result;
}

ConversionResult BmpToPng(const std::string& bmp)
{
    ConversionResult result;
    if (!CheckBmpComplete(bmp, result.Error)) {
        return result;
    }
    const QImage image = Decode(bmp, "bmp", false, result.Error);
    if (image.isNull()) {
        return result;
    }
    QByteArray png;
    // The buffer appends to png, so the encoded file grows in memory and nothing touches the disk
    // here.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // A failed write may leave partial data in png; returning here keeps it out of Bytes.
    if (!writer.write(image)) {
        result.Error =
            "The PNG image could not be written: " + writer.errorString().toStdString() + ".";
        return result;
    }
    // Copied with an explicit size, because PNG data contains zero bytes that would end a plain C
    // string.
    result.Bytes.assign(png.constData(), static_cast<std::size_t>(png.size()));
    result.Ok = true;
    return result;
}

// Qt may load image formats from plugins, so support is asked for at run time. Writing "bmp" is
// not required, because EncodeBmp produces bitmaps without a Qt writer, and "jpeg" is just read.
bool ImageCodecsAvailable()
{
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    return readable.contains("png") && readable.contains("bmp") && readable.contains("jpeg") &&
           writable.contains("png");
}

} // namespace tervane::convert
