/*
 * Converts text strictly in both directions, one code point at a time, and gives up at the first
 * malformed sequence, leaving the output empty rather than partly filled. The path functions build
 * on the plain conversions: they convert first and then check the length in UTF-16 units, since
 * that is what the device buffer counts. No state is kept between calls.
 */
#include "device/wide_text.h"

#include <algorithm>
#include <cstdint>

namespace tervane::device {

namespace {

// Decodes one UTF-8 sequence starting at text[pos]; advances pos. False on anything that is not
// the shortest form of a scalar value.
bool DecodeUtf8(std::string_view text, std::size_t& pos, char32_t& cp)
{
    const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(pos);
    std::size_t extra = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        cp = lead;
        ++pos;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
        min = 0x10000;
    } else {
        return false;
    }
    // The remaining size includes the lead byte, so a sequence needs more than extra bytes. E2 82
    // at the end of the text leaves 2 bytes with extra 2 and is refused before the loop could read
    // past the end.
    if (text.size() - pos <= extra)
        return false;
    for (std::size_t i = 1; i <= extra; ++i) {
        const uint8_t b = byte(pos + i);
        if ((b & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (b & 0x3F);
    }
    // The minimum catches overlong forms: C0 80 decodes to 0, which is below 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    pos += extra + 1;
    return true;
}

// Does not check for surrogates or range; Utf16ToUtf8 has ruled both out before calling. U+20AC
// takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(char32_t cp, std::string& out)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

bool Utf8ToUtf16(std::string_view text, std::u16string& wide)
{
    wide.clear();
    wide.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t cp = 0;
        if (!DecodeUtf8(text, pos, cp)) {
            wide.clear();
            return false;
        }
        if (cp < 0x10000) {
            wide += static_cast<char16_t>(cp);
        } else {
            // Code points above U+FFFF need a surrogate pair: U+1F600 leaves 0xF600, whose upper
            // bits give D83D and whose low ten bits give DE00.
            cp -= 0x10000;
            wide += static_cast<char16_t>(0xD800 + (cp >> 10));
            wide += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
    }
    return true;
}

bool Utf16ToUtf8(std::u16string_view wide, std::string& text)
{
    text.clear();
    text.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t cp = wide[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= wide.size() || wide[i + 1] < 0xDC00 || wide[i + 1] > 0xDFFF) {
                text.clear();
                return false;
            }
            // Reverses the split: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The extra
            // increment then skips the low half, which would otherwise be refused as unpaired.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            text.clear();
            return false;
        }
        AppendUtf8(cp, text);
    }
    return true;
}

bool ToWidePath(std::string_view text, std::u16string& wide)
{
    // UTF-8 never takes fewer bytes than UTF-16 units, so a short text cannot be too long.
    if (!Utf8ToUtf16(text, wide))
        return false;
    if (wide.size() >= kWideBufferUnits) {
        wide.clear();
        return false;
    }
    return true;
}

bool ToWideBuffer(std::string_view text, WideBuffer& buffer)
{
    // Terminated before converting, so that a refused text leaves an empty string and not the
    // buffer's earlier content.
    buffer[0] = u'\0';
    std::u16string wide;
    if (!ToWidePath(text, wide))
        return false;
    std::copy(wide.begin(), wide.end(), buffer.begin());
    buffer[wide.size()] = u'\0';
    return true;
}

bool FromWideBuffer(const char16_t* buffer, std::size_t units, std::string& text)
{
    text.clear();
    if (buffer == nullptr)
        return false;
    // The search is bounded by units, so a buffer without a terminator is never read beyond its
    // end.
    const char16_t* end = std::find(buffer, buffer + units, u'\0');
    if (end == buffer + units)
        return false;
    return Utf16ToUtf8(std::u16string_view(buffer, static_cast<std::size_t>(end - buffer)), text);
}

} // namespace tervane::device
