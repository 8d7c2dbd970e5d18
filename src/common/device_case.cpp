#include "common/device_case.h"

#include "common/text_utils.h"
#include "common/utf8.h"

namespace tervane::common {

namespace {

bool IsAscii(std::string_view text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

char32_t DeviceFoldCodePoint(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return (c % 2 == 0) ? c + 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c % 2 == 1) ? c + 1 : c;
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
        return c + 32;
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    if (c >= 0xFF21 && c <= 0xFF3A)
        return c + 32;
    return c;
}

std::string DeviceFoldCase(std::string_view utf8)
{
    if (IsAscii(utf8))
        return AsciiLower(std::string(utf8));
    // Folding keeps each character's length in bytes, so the copy is folded in place.
    std::string out(utf8);
    for (size_t pos = 0; pos < out.size();) {
        const size_t start = pos;
        char32_t cp = 0;
        if (!DecodeUtf8(out, pos, cp)) {
            ++pos; // not UTF-8: kept as it is
            continue;
        }
        const char32_t folded = DeviceFoldCodePoint(cp);
        if (folded == cp)
            continue;
        std::string encoded;
        AppendUtf8(encoded, folded);
        out.replace(start, pos - start, encoded);
        pos = start + encoded.size();
    }
    return out;
}

namespace {

// The units texts are ordered by: folded code points, and bytes that are not UTF-8 after all
// of them. Equal unit sequences are exactly equal folded texts.
char32_t NextUnit(std::string_view text, size_t& pos)
{
    char32_t cp = 0;
    if (DecodeUtf8(text, pos, cp))
        return DeviceFoldCodePoint(cp);
    return 0x110000 + static_cast<unsigned char>(text[pos++]);
}

} // namespace

bool SameTextDeviceCase(std::string_view a, std::string_view b)
{
    if (IsAscii(a) && IsAscii(b))
        return SameTextAsciiNoCase(a, b);
    return CompareTextDeviceCase(a, b) == 0;
}

int CompareTextDeviceCase(std::string_view a, std::string_view b)
{
    if (IsAscii(a) && IsAscii(b))
        return CompareTextAsciiNoCase(a, b);
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = NextUnit(a, i);
        const char32_t y = NextUnit(b, j);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

} // namespace tervane::common
