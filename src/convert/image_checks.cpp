/*
 * Walks the structure of PNG, JPEG and BMP files to see whether they reach their proper end,
 * without decoding pixels. PNG is followed chunk by chunk with checksums, JPEG marker by marker,
 * and BMP by comparing the file size with what its header calls for. Each check tests its bounds
 * before it reads, because the byte helpers do no range checks of their own. On failure the reason
 * is a sentence fit to show to the user.
 */
#include "convert/image_checks.h"

#include <array>
#include <cstdint>

namespace tervane::convert {

namespace {

// char may be signed, so a byte such as 0xFF would widen to -1 and spoil the shifts and
// comparisons without this cast.
uint8_t ByteAt(const std::string& bytes, std::size_t offset)
{
    return static_cast<uint8_t>(bytes[offset]);
}

uint32_t BigEndian32(const std::string& bytes, std::size_t offset)
{
    return (uint32_t(ByteAt(bytes, offset)) << 24) | (uint32_t(ByteAt(bytes, offset + 1)) << 16) |
           (uint32_t(ByteAt(bytes, offset + 2)) << 8) | uint32_t(ByteAt(bytes, offset + 3));
}

uint32_t LittleEndian32(const std::string& bytes, std::size_t offset)
{
    return uint32_t(ByteAt(bytes, offset)) | (uint32_t(ByteAt(bytes, offset + 1)) << 8) |
           (uint32_t(ByteAt(bytes, offset + 2)) << 16) |
           (uint32_t(ByteAt(bytes, offset + 3)) << 24);
}

uint16_t LittleEndian16(const std::string& bytes, std::size_t offset)
{
    return static_cast<uint16_t>(ByteAt(bytes, offset) | (ByteAt(bytes, offset + 1) << 8));
}

// Precomputes what eight single-bit steps do to each byte value, for the reflected CRC-32 that PNG
// uses. Crc32 can then take a byte per step.
std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}

uint32_t Crc32(const std::string& bytes, std::size_t offset, std::size_t length)
{
    static const std::array<uint32_t, 256> table = MakeCrcTable();
    uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = offset; i < offset + length; ++i) {
        c = table[(c ^ ByteAt(bytes, i)) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

} // namespace

bool CheckPngComplete(const std::string& bytes, std::string& reason)
{
    static constexpr std::string_view kSignature{"\x89PNG\r\n\x1A\n", 8};
    // A file shorter than the signature compares as different, so it is refused here as well.
    if (bytes.compare(0, kSignature.size(), kSignature) != 0) {
        reason = "The file is not a PNG image.";
        return false;
    }
    std::size_t pos = kSignature.size();
    // A chunk has 12 bytes besides its data: 4 for the length, 4 for the type and 4 for the
    // checksum.
    while (pos + 12 <= bytes.size()) {
        const uint32_t length = BigEndian32(bytes, pos);
        // PNG limits a length to 31 bits. The loop condition keeps the subtraction from wrapping,
        // and comparing what is left avoids adding an untested length to pos.
        if (length > 0x7FFFFFFFu || bytes.size() - pos - 12 < length) {
            break;
        }
        // The checksum covers type and data but not the length field, hence the start at pos + 4
        // and the 4 extra bytes.
        if (Crc32(bytes, pos + 4, length + 4) != BigEndian32(bytes, pos + 8 + length)) {
            reason = "The PNG image is damaged (checksum error in chunk '" +
                     bytes.substr(pos + 4, 4) + "').";
            return false;
        }
        // Tested after the checksum, so a damaged end chunk does not pass. Bytes behind it are
        // ignored.
        if (bytes.compare(pos + 4, 4, "IEND") == 0) {
            return true;
        }
        // A first chunk with 13 data bytes moves pos from 8 to 33.
        pos += 12 + length;
    }
    reason = "The PNG image is incomplete (the file ends too early).";
    return false;
}

bool CheckJpegComplete(const std::string& bytes, std::string& reason)
{
    if (bytes.size() < 4 || ByteAt(bytes, 0) != 0xFF || ByteAt(bytes, 1) != 0xD8) {
        reason = "The file is not a JPEG image.";
        return false;
    }
    std::size_t pos = 2;
    while (pos < bytes.size()) {
        if (ByteAt(bytes, pos) != 0xFF) {
            reason = "The JPEG image is damaged (a marker is missing).";
            return false;
        }
        while (pos < bytes.size() && ByteAt(bytes, pos) == 0xFF) {
            ++pos; // fill bytes before a marker
        }
        if (pos >= bytes.size()) {
            break;
        }
        const uint8_t marker = ByteAt(bytes, pos++);
        if (marker == 0xD9) {
            return true; // end of image
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            continue; // markers without a length
        }
        if (pos + 2 > bytes.size()) {
            break;
        }
        // The length counts its own two bytes, so a value below 2 is impossible. Bytes 00 10 mean
        // 16: the field itself and 14 bytes of data.
        const std::size_t length = (std::size_t(ByteAt(bytes, pos)) << 8) | ByteAt(bytes, pos + 1);
        if (length < 2 || pos + length > bytes.size()) {
            break;
        }
        pos += length;
        // Other segments end where their length says; a start of scan is followed by image data of
        // unstated length.
        if (marker != 0xDA) {
            continue;
        }
        // Entropy-coded data after a start of scan runs up to the next real marker.
        while (true) {
            pos = bytes.find('\xFF', pos);
            if (pos == std::string::npos || pos + 1 >= bytes.size()) {
                // Moving to the end also stops the outer loop, so a scan without a closing marker
                // is reported as incomplete.
                pos = bytes.size();
                break;
            }
            const uint8_t next = ByteAt(bytes, pos + 1);
            // FF 00 stands for a data byte FF, and D0 to D7 are restart markers inside the scan,
            // so neither ends it.
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                pos += 2;
            } else if (next == 0xFF) {
                // Moves by one, as the second FF may itself introduce the marker.
                ++pos;
            } else {
                // Leaves pos on the FF, where the outer loop expects a marker to begin.
                break;
            }
        }
    }
    reason = "The JPEG image is incomplete (the file ends too early).";
    return false;
}

bool CheckBmpComplete(const std::string& bytes, std::string& reason)
{
    // 26 bytes hold the 14-byte file header and the smallest info header of 12, which covers the
    // reads in that branch.
    if (bytes.size() < 26 || bytes.compare(0, 2, "BM") != 0) {
        reason = "The file is not a bitmap image.";
        return false;
    }
    const uint32_t pixelOffset = LittleEndian32(bytes, 10);
    const uint32_t headerSize = LittleEndian32(bytes, 14);
    int64_t width = 0;
    int64_t height = 0;
    uint32_t bitCount = 0;
    uint32_t compression = 0;
    // The 12-byte header stores 16-bit dimensions and no compression field; from 40 bytes on they
    // are 32 bits wide.
    if (headerSize == 12) {
        width = LittleEndian16(bytes, 18);
        height = static_cast<int16_t>(LittleEndian16(bytes, 20));
        bitCount = LittleEndian16(bytes, 24);
    } else if (headerSize >= 40 && bytes.size() >= 14 + 40) {
        width = static_cast<int32_t>(LittleEndian32(bytes, 18));
        height = static_cast<int32_t>(LittleEndian32(bytes, 22));
        bitCount = LittleEndian16(bytes, 28);
        compression = LittleEndian32(bytes, 30);
    } else {
        reason = "The bitmap image is damaged (unknown header).";
        return false;
    }
    if (width <= 0 || height == 0) {
        reason = "The bitmap image is damaged (no width or height).";
        return false;
    }
    constexpr uint32_t kRgb = 0;
    constexpr uint32_t kBitFields = 3;
    constexpr uint32_t kAlphaBitFields = 6;
    // The size of run-length or otherwise compressed pixels does not follow from the dimensions,
    // so there the check just asks for one byte past the offset.
    uint64_t needed = uint64_t(pixelOffset) + 1;
    if (compression == kRgb || compression == kBitFields || compression == kAlphaBitFields) {
        const uint64_t rowBytes = (uint64_t(width) * bitCount + 31) / 32 * 4;
        // A negative height marks rows stored top-down, so its magnitude counts. For 3 by 2 pixels
        // at 24 bits and offset 54, rows take 12 bytes and 78 are needed.
        needed = uint64_t(pixelOffset) + rowBytes * uint64_t(height < 0 ? -height : height);
    }
    if (bytes.size() < needed) {
        reason = "The bitmap image is incomplete (the file ends too early).";
        return false;
    }
    return true;
}

} // namespace tervane::convert
