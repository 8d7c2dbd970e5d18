#include "wide_text.h"

#include "common/device_case.h"

#include <vector>

namespace tervane::devsim {

namespace {

// Decodes one code point at pos; returns false (and leaves pos) on an invalid sequence.
bool DecodeUtf8(const std::string& text, std::size_t& pos, char32_t& cp)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    std::size_t length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        cp = lead;
        ++pos;
        return true;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
        min = 0x10000;
    } else {
        return false;
    }
    if (pos + length > text.size())
        return false;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    pos += length;
    return true;
}

void AppendUtf8(std::string& out, char32_t cp)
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

// The device's folding, kept in one table with the program's.
char32_t FoldCodePoint(char32_t c)
{
    return common::DeviceFoldCodePoint(c);
}

std::u32string FoldedCodePoints(const std::string& text)
{
    std::u32string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t cp = 0;
        if (!DecodeUtf8(text, pos, cp)) {
            cp = 0xDC00 + static_cast<unsigned char>(text[pos]); // keep the raw byte distinct
            ++pos;
        }
        out += FoldCodePoint(cp);
    }
    return out;
}

} // namespace

bool WideToUtf8(const char16_t* text, std::size_t maxUnits, std::string& utf8)
{
    utf8.clear();
    if (text == nullptr)
        return false;
    utf8.reserve(64);
    for (std::size_t i = 0;; ++i) {
        if (i > maxUnits)
            return false;
        const char16_t unit = text[i];
        if (unit == 0)
            return true;
        char32_t cp = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const char16_t low = text[i + 1];
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return false;
        }
        AppendUtf8(utf8, cp);
    }
}

bool Utf8ToWide(const std::string& utf8, std::u16string& wide)
{
    wide.clear();
    wide.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp = 0;
        if (!DecodeUtf8(utf8, pos, cp))
            return false;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            wide += static_cast<char16_t>(0xD800 + (cp >> 10));
            wide += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            wide += static_cast<char16_t>(cp);
        }
    }
    return true;
}

std::string FoldCase(const std::string& utf8)
{
    bool ascii = true;
    for (char c : utf8) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        std::string out = utf8;
        for (char& c : out) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + 32);
        }
        return out;
    }
    std::string out;
    for (char32_t cp : FoldedCodePoints(utf8)) {
        if (cp >= 0xDC80 && cp <= 0xDCFF)
            out += static_cast<char>(cp - 0xDC00);
        else
            AppendUtf8(out, cp);
    }
    return out;
}

bool EqualsFolded(const char* name, const std::string& folded)
{
    // Folding keeps ASCII in ASCII and everything else outside it, so an ASCII prefix folds
    // byte by byte.
    std::size_t i = 0;
    for (; name[i] != 0; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c >= 0x80)
            return FoldCase(name) == folded;
        const char lower =
            (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : static_cast<char>(c);
        if (i >= folded.size() || lower != folded[i])
            return false;
    }
    return i == folded.size();
}

bool HasWildcard(const std::string& text)
{
    return text.find_first_of("*?") != std::string::npos;
}

bool WildcardMatch(const std::string& pattern, const std::string& name)
{
    if (pattern == "*" || pattern == "*.*")
        return true;
    const std::u32string p = FoldedCodePoints(pattern);
    const std::u32string n = FoldedCodePoints(name);
    // Greedy match with one backtrack point: the last '*' seen.
    std::size_t pi = 0;
    std::size_t ni = 0;
    std::size_t star = std::u32string::npos;
    std::size_t starName = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == U'?' || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == U'*') {
            star = pi++;
            starName = ni;
        } else if (star != std::u32string::npos) {
            pi = star + 1;
            ni = ++starName;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == U'*')
        ++pi;
    return pi == p.size();
}

} // namespace tervane::devsim
