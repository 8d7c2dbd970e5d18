#include "device/wide_text.h"

#include "common/utf8.h"

#include <algorithm>
#include <cstdint>

namespace tervane::device {

using common::AppendUtf8;
using common::DecodeUtf8;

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
            cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            text.clear();
            return false;
        }
        AppendUtf8(text, cp);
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
