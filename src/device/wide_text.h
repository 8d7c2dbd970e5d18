// UTF-8 <-> UTF-16 at the device API boundary. The program's texts are UTF-8; the device speaks
// UTF-16 in fixed buffers of 260 units (520 bytes). A text that does not fit is refused rather
// than cut, so that a shortened path can never name a different file.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tervane::device {

// Units of a device path buffer, terminator included.
constexpr std::size_t kWideBufferUnits = 260;
using WideBuffer = std::array<char16_t, kWideBufferUnits>;

// Any length. False on invalid UTF-8 (bad sequences, overlong forms, surrogates, beyond
// U+10FFFF); `wide` is then empty.
bool Utf8ToUtf16(std::string_view text, std::u16string& wide);

// Any length. False on an unpaired surrogate; `text` is then empty.
bool Utf16ToUtf8(std::u16string_view wide, std::string& text);

// A path for the device: at most kWideBufferUnits - 1 units, so it fits a device buffer with
// its terminator. False when invalid or too long; `wide` is then empty.
bool ToWidePath(std::string_view text, std::u16string& wide);

// The same into a terminated fixed buffer; on failure the buffer holds the empty text.
bool ToWideBuffer(std::string_view text, WideBuffer& buffer);

// A terminated text from a device buffer of `units` units (e.g. CE_FIND_DATA::cFileName). Reads
// up to the first NUL; a buffer without one is refused, as is an unpaired surrogate.
bool FromWideBuffer(const char16_t* buffer, std::size_t units, std::string& text);

template <std::size_t N> bool FromWideBuffer(const char16_t (&buffer)[N], std::string& text)
{
    return FromWideBuffer(buffer, N, text);
}

} // namespace tervane::device
