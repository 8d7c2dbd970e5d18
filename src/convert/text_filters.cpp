#include "convert/text_filters.h"

#include <cstdint>
#include <optional>

namespace tervane::convert {

namespace {

constexpr char32_t kMaxCodePoint = 0x10FFFF;

bool IsSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
std::optional<std::u32string> DecodeUtf8(const std::string& bytes, std::size_t& badOffset)
{
    std::u32string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        int extra = 0;
        char32_t c = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            c = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            c = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            c = lead & 0x07;
            minimum = 0x10000;
        } else {
            badOffset = i;
            return std::nullopt;
        }
        if (i + extra >= bytes.size() && extra > 0) {
            badOffset = i;
            return std::nullopt;
        }
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                badOffset = i;
                return std::nullopt;
            }
            c = (c << 6) | (next & 0x3F);
        }
        if (c < minimum || c > kMaxCodePoint || IsSurrogate(c)) {
            badOffset = i;
            return std::nullopt;
        }
        out.push_back(c);
        i += extra + 1;
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void AppendUnitLe(std::string& out, char16_t unit)
{
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
}

void AppendUtf16Le(std::string& out, char32_t c)
{
    if (c < 0x10000) {
        AppendUnitLe(out, static_cast<char16_t>(c));
    } else {
        const char32_t v = c - 0x10000;
        AppendUnitLe(out, static_cast<char16_t>(0xD800 + (v >> 10)));
        AppendUnitLe(out, static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    }
}

std::optional<std::u32string> DecodeUtf16(const std::string& bytes, std::size_t start,
                                          bool bigEndian, std::string& error)
{
    if ((bytes.size() - start) % 2 != 0) {
        error = "The text ends in the middle of a UTF-16 character.";
        return std::nullopt;
    }
    auto unitAt = [&](std::size_t offset) {
        const auto a = static_cast<unsigned char>(bytes[offset]);
        const auto b = static_cast<unsigned char>(bytes[offset + 1]);
        return static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    std::u32string out;
    out.reserve((bytes.size() - start) / 2);
    for (std::size_t i = start; i < bytes.size(); i += 2) {
        const char16_t unit = unitAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 2 < bytes.size()) {
                const char16_t low = unitAt(i + 2);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    out.push_back(0x10000 + ((char32_t(unit) - 0xD800) << 10) +
                                  (char32_t(low) - 0xDC00));
                    i += 2;
                    continue;
                }
            }
            error = "The text holds a broken UTF-16 character at byte " + std::to_string(i) + ".";
            return std::nullopt;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            error = "The text holds a broken UTF-16 character at byte " + std::to_string(i) + ".";
            return std::nullopt;
        }
        out.push_back(unit);
    }
    return out;
}

bool StartsWith(const std::string& bytes, std::string_view prefix)
{
    return bytes.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

ConversionResult PcTextToDeviceText(const std::string& utf8)
{
    ConversionResult result;
    std::size_t badOffset = 0;
    const auto text = DecodeUtf8(utf8, badOffset);
    if (!text) {
        result.Error = "The text is not UTF-8 (invalid byte sequence at byte " +
                       std::to_string(badOffset) + ").";
        return result;
    }
    result.Bytes.reserve(2 + text->size() * 2);
    AppendUnitLe(result.Bytes, 0xFEFF);
    bool hadCrLf = false;
    char32_t previous = 0;
    for (char32_t c : *text) {
        if (c == U'\n') {
            if (previous == U'\r') {
                hadCrLf = true;
            } else {
                AppendUnitLe(result.Bytes, u'\r');
            }
        }
        AppendUtf16Le(result.Bytes, c);
        previous = c;
    }
    if (hadCrLf) {
        // Converted back, every CR LF becomes LF.
        result.Losses.push_back("The text has CR LF line ends; converted back it will have LF "
                                "line ends.");
    }
    result.Ok = true;
    return result;
}

ConversionResult DeviceTextToPcText(const std::string& bytes)
{
    ConversionResult result;
    std::optional<std::u32string> text;
    if (StartsWith(bytes, "\xFF\xFE")) {
        text = DecodeUtf16(bytes, 2, false, result.Error);
    } else if (StartsWith(bytes, "\xFE\xFF")) {
        text = DecodeUtf16(bytes, 2, true, result.Error);
    } else if (bytes.find('\0') != std::string::npos) {
        // Text without a byte order mark that holds zero bytes is UTF-16LE, not UTF-8.
        text = DecodeUtf16(bytes, 0, false, result.Error);
    } else {
        const std::size_t start = StartsWith(bytes, "\xEF\xBB\xBF") ? 3 : 0;
        std::size_t badOffset = 0;
        text = DecodeUtf8(bytes.substr(start), badOffset);
        if (!text) {
            result.Error = "The text is neither UTF-16 nor UTF-8 (invalid byte sequence at byte " +
                           std::to_string(badOffset + start) + ").";
        }
    }
    if (!text) {
        return result;
    }
    result.Bytes.reserve(text->size());
    for (std::size_t i = 0; i < text->size(); ++i) {
        const char32_t c = (*text)[i];
        if (c == U'\r' && i + 1 < text->size() && (*text)[i + 1] == U'\n') {
            continue;
        }
        AppendUtf8(result.Bytes, c);
    }
    result.Ok = true;
    return result;
}

} // namespace tervane::convert
