/*
 * Matches file names against wildcard patterns. The FilePattern constructor decodes a pattern to
 * code points and cuts it into tokens once. Matches decodes the name the same way and walks tokens
 * and characters together, so a question mark takes one character even where UTF-8 uses several
 * bytes. PatternList asks its patterns in order and stops at the first hit.
 */
#include "engine/pattern_match.h"

namespace tervane::engine {

namespace {

// Bytes that are not valid UTF-8 still take part, one code point each, kept apart from every
// real character.
constexpr char32_t kRawByteBase = 0x110000;

// A valid sequence becomes one code point: C3 A9 gives 3 << 6 | 0x29 = 0xE9. A broken one costs
// only its first byte and decoding resumes at the next, so C3 41 gives 0x1100C3 and then 'A'.
std::u32string DecodeUtf8(const std::string& text)
{
    std::u32string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            out.push_back(kRawByteBase + lead);
            ++i;
            continue;
        }
        // The last continuation byte must lie inside the text; this is settled before the loop
        // reads ahead.
        bool valid = i + static_cast<size_t>(extra) < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                valid = false;
            else
                cp = (cp << 6) | (next & 0x3F);
        }
        if (!valid) {
            out.push_back(kRawByteBase + lead);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// Folds A to Z only; letters outside ASCII compare by their exact code point.
char32_t Lower(char32_t c)
{
    return (c >= U'A' && c <= U'Z') ? c + (U'a' - U'A') : c;
}

char32_t Upper(char32_t c)
{
    return (c >= U'a' && c <= U'z') ? c - (U'a' - U'A') : c;
}

} // namespace

FilePattern::FilePattern(const std::string& pattern) : m_text(pattern)
{
    const std::u32string cps = DecodeUtf8(pattern);
    size_t i = 0;
    while (i < cps.size()) {
        const char32_t c = cps[i];
        Token token;
        if (c == U'*') {
            token.type = Token::Type::AnyRun;
            ++i;
            // Runs of stars mean one star.
            if (!m_tokens.empty() && m_tokens.back().type == Token::Type::AnyRun)
                continue;
        } else if (c == U'?') {
            token.type = Token::Type::AnyOne;
            ++i;
        } else if (c == U'[') {
            size_t j = i + 1;
            const bool negated = j < cps.size() && cps[j] == U'!';
            if (negated)
                ++j;
            // The first ] closes the set, even right after the opening: [] has no ranges and
            // matches nothing, while [!] matches any one character.
            size_t close = j;
            while (close < cps.size() && cps[close] != U']')
                ++close;
            if (close >= cps.size()) {
                token.literal = c; // unclosed: the bracket stands for itself
                ++i;
            } else {
                token.type = Token::Type::Set;
                token.negated = negated;
                for (size_t k = j; k < close; ++k) {
                    // A dash makes a range only with a character on each side of it inside the
                    // set. In [a-c], k = 1 and close = 4, so 3 < 4 holds; in [a-], close = 3, so a
                    // and the dash stand alone.
                    if (k + 2 < close && cps[k + 1] == U'-') {
                        token.ranges.emplace_back(cps[k], cps[k + 2]);
                        k += 2;
                    } else {
                        token.ranges.emplace_back(cps[k], cps[k]);
                    }
                }
                i = close + 1;
            }
        } else {
            token.literal = c;
            ++i;
        }
        m_tokens.push_back(std::move(token));
    }
}

bool FilePattern::TokenMatches(const Token& token, char32_t c) const
{
    switch (token.type) {
    case Token::Type::Literal:
        return Lower(token.literal) == Lower(c);
    case Token::Type::AnyOne:
        return true;
    case Token::Type::Set: {
        bool inSet = false;
        // The character is tried as it is and in both cases, so B matches [a-c] through b.
        for (const auto& [low, high] : token.ranges) {
            if ((c >= low && c <= high) || (Lower(c) >= low && Lower(c) <= high) ||
                (Upper(c) >= low && Upper(c) <= high)) {
                inSet = true;
                break;
            }
        }
        return inSet != token.negated;
    }
    case Token::Type::AnyRun:
        break;
    }
    return false;
}

bool FilePattern::Matches(const std::string& name) const
{
    const std::u32string text = DecodeUtf8(name);
    // Greedy match with one back-track point: the last star seen.
    size_t t = 0;
    size_t p = 0;
    size_t starToken = std::string::npos;
    size_t starText = 0;
    while (t < text.size()) {
        if (p < m_tokens.size() && m_tokens[p].type == Token::Type::AnyRun) {
            starToken = p++;
            starText = t;
        } else if (p < m_tokens.size() && TokenMatches(m_tokens[p], text[t])) {
            ++p;
            ++t;
        } else if (starToken != std::string::npos) {
            // On a mismatch the last star takes one more character and matching resumes after it.
            // For a*bc and abxbc, starText goes 1, 2, 3 before bc fits at the end.
            p = starToken + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    // The name is used up. Stars left over may stand for nothing, so a* accepts a; another token
    // left over means no match.
    while (p < m_tokens.size() && m_tokens[p].type == Token::Type::AnyRun)
        ++p;
    return p == m_tokens.size();
}

PatternList::PatternList(const std::vector<std::string>& patterns)
{
    m_patterns.reserve(patterns.size());
    for (const auto& pattern : patterns)
        m_patterns.emplace_back(pattern);
}

// An empty list matches no name.
bool PatternList::Matches(const std::string& name) const
{
    for (const auto& pattern : m_patterns) {
        if (pattern.Matches(name))
            return true;
    }
    return false;
}

} // namespace tervane::engine
