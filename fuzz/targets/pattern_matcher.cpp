// File-name patterns from any bytes: compiling and matching never fail or run away, matching
// ignores the case of ASCII letters, and for ASCII text the greedy matcher agrees with a plain
// reference that tries every split.
#include "fuzz_support.h"
#include "fuzz_targets.h"

#include "engine/pattern_match.h"

#include <string>
#include <vector>

namespace tervane::fuzz {

namespace {

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsAscii(const std::string& text)
{
    for (const unsigned char c : text) {
        if (c >= 0x80)
            return false;
    }
    return true;
}

// One element of a pattern, read the way the rules describe it.
struct Element
{
    enum Kind
    {
        Char,
        One,
        Run,
        Set
    } kind = Char;
    char c = 0;
    bool negated = false;
    std::string members; // pairs low, high
};

// Walks the pattern once and makes one element of each plain character, '?', '*' or closed bracket
// group. For "[!a-c]x" the group opens at 0, its members begin at 2 and the ']' is at 5, which
// gives a negated Set with the pair "ac"; the loop then goes on at 6 with the Char 'x'.
std::vector<Element> Elements(const std::string& pattern)
{
    std::vector<Element> elements;
    for (size_t i = 0; i < pattern.size(); ++i) {
        Element e;
        if (pattern[i] == '*') {
            e.kind = Element::Run;
        } else if (pattern[i] == '?') {
            e.kind = Element::One;
        } else if (pattern[i] == '[') {
            size_t j = i + 1;
            const bool negated = j < pattern.size() && pattern[j] == '!';
            if (negated)
                ++j;
            // The first ']' after the optional '!' ends the group, so "[]" is an empty Set that
            // matches nothing and "[!]" is one that matches any character.
            const size_t close = pattern.find(']', j);
            if (close == std::string::npos) {
                e.c = '['; // an unclosed bracket is itself
            } else {
                e.kind = Element::Set;
                e.negated = negated;
                for (size_t k = j; k < close; ++k) {
                    // A range needs its high end before the ']'. In "[a-]" close is 3 and k + 2 is
                    // 3 too, so 'a' and '-' each become a pair of their own.
                    if (k + 2 < close && pattern[k + 1] == '-') {
                        e.members += {pattern[k], pattern[k + 2]};
                        k += 2;
                    } else {
                        e.members += {pattern[k], pattern[k]};
                    }
                }
                i = close;
            }
        } else {
            e.c = pattern[i];
        }
        elements.push_back(e);
    }
    return elements;
}

// Compared as unsigned, since char may be signed and bytes from 0x80 up would then sort below
// ASCII. A reversed range holds nothing.
bool InRange(char c, char low, char high)
{
    return static_cast<unsigned char>(c) >= static_cast<unsigned char>(low) &&
           static_cast<unsigned char>(c) <= static_cast<unsigned char>(high);
}

bool MatchesOne(const Element& e, char c)
{
    switch (e.kind) {
    case Element::Char:
        return Lower(e.c) == Lower(c);
    case Element::One:
        return true;
    case Element::Set: {
        bool in = false;
        // Both cases of c are tried against the bounds as written: "[a-c]" takes 'B' through its
        // lower form 'b'.
        for (size_t k = 0; k + 1 < e.members.size(); k += 2) {
            const char low = e.members[k];
            const char high = e.members[k + 1];
            in = in || InRange(c, low, high) || InRange(Lower(c), low, high) ||
                 InRange(Upper(c), low, high);
        }
        // Negation comes after the case folding, so "[!a]" refuses 'A' as well as 'a'.
        return in != e.negated;
    }
    case Element::Run:
        break;
    }
    return false;
}

// Every split tried, by a table of which pattern prefixes match which name prefixes.
bool ReferenceMatches(const std::string& pattern, const std::string& name)
{
    const std::vector<Element> elements = Elements(pattern);
    const size_t n = name.size();
    // row[t] tells whether the elements read so far match exactly the first t characters. For "a*"
    // and "abc" it goes from 1000 to 0100 after the 'a' and to 0111 after the '*', so the last
    // entry is true.
    std::vector<bool> row(n + 1, false);
    row[0] = true;
    for (const Element& e : elements) {
        std::vector<bool> next(n + 1, false);
        if (e.kind == Element::Run) {
            // A '*' takes any number of characters, none included, so every length from the first
            // reachable one on becomes reachable.
            bool reachable = false;
            for (size_t t = 0; t <= n; ++t) {
                reachable = reachable || row[t];
                next[t] = reachable;
            }
        } else {
            // next[0] stays false, because an element of this sort must use up one character.
            for (size_t t = 0; t < n; ++t)
                next[t + 1] = row[t] && MatchesOne(e, name[t]);
        }
        row = std::move(next);
    }
    return row[n];
}

std::string Cased(std::string text, bool upper)
{
    for (char& c : text)
        c = upper ? Upper(c) : Lower(c);
    return text;
}

} // namespace

int PatternMatcher(const uint8_t* data, size_t size)
{
    // Pattern, a line break, the name; more lines are more names.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t split = text.find('\n');
    const std::string pattern = text.substr(0, split);
    std::vector<std::string> names;
    // start stands on the line break before a name. "a*\nabc\nx" gives "abc" and "x"; a line break
    // at the very end gives an empty name.
    for (size_t start = split; start != std::string::npos && start < text.size();) {
        const size_t end = text.find('\n', start + 1);
        names.push_back(text.substr(start + 1, end == std::string::npos ? end : end - start - 1));
        start = end;
    }
    // Input of a single line is matched against itself, so that Matches still runs.
    if (names.empty())
        names.push_back(pattern);

    const engine::FilePattern compiled(pattern);
    for (const std::string& name : names) {
        const bool matches = compiled.Matches(name);
        if (!IsAscii(name))
            continue;
        Require(compiled.Matches(Cased(name, true)) == matches &&
                    compiled.Matches(Cased(name, false)) == matches,
                "ASCII letter case does not matter");
        if (IsAscii(pattern))
            Require(ReferenceMatches(pattern, name) == matches, "agrees with the reference");
    }
    // The results are dropped: the calls only have to return, even with a list that holds an
    // unclosed bracket.
    const engine::PatternList list({pattern, "*.txt", "[a-"});
    for (const std::string& name : names)
        list.Matches(name);
    return 0;
}

} // namespace tervane::fuzz
