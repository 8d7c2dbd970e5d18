/*
 * Converts names between UTF-16 and UTF-8 and compares them without regard to case.
 * FoldedCodePoints is the base of the comparisons: FoldCase turns its result back into UTF-8,
 * WildcardMatch walks it one code point at a time, and EqualsFolded falls back on FoldCase when a
 * name leaves ASCII. The two conversions return false on malformed text, while folding accepts any
 * bytes, so names that are not valid UTF-8 can still be compared.
 */
#include "devsim/wide_text.h"

#include "common/device_case.h"
#include "common/utf8.h"

#include <vector>

namespace tervane::devsim {

namespace {

using common::AppendUtf8;
using common::DecodeUtf8;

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
            // Byte 0xFF becomes 0xDCFF, a lone surrogate that valid UTF-8 does not contain, so it
            // cannot be confused with a real character.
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
        // Index maxUnits itself is still read, so a text of exactly maxUnits units passes if its
        // closing zero follows.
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
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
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
            // The same example backwards: 0x1F600 less 0x10000 is 0xF600, whose upper bits give
            // D83D and whose low ten bits give DE00.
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
        // The whole name is folded afresh, not just the rest of it.
        if (c >= 0x80)
            return FoldCase(name) == folded;
        const char lower =
            (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : static_cast<char>(c);
        if (i >= folded.size() || lower != folded[i])
            return false;
    }
    // Refuses a name that is only the beginning of folded, such as "abc" against "abcd".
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
    // Matching code points instead of bytes lets '?' stand for one whole character, even one of
    // several bytes.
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
            // After a mismatch the last '*' takes one more character and matching resumes behind
            // it. For "*ab" and "aab", the 'b' fails on the second 'a', the star takes the first
            // 'a', and "ab" then fits.
            pi = star + 1;
            ni = ++starName;
        } else {
            return false;
        }
    }
    // Stars left over match nothing, so "ab*" accepts "ab".
    while (pi < p.size() && p[pi] == U'*')
        ++pi;
    return pi == p.size();
}

} // namespace tervane::devsim
