/*
 * Splits and replaces text, compares it without regard to ASCII case, and orders planned commands.
 * Replacement is a split followed by a rejoin, and both the command order and the equality test
 * rest on the same three-way comparison. The functions keep no state, and case folding ignores the
 * locale.
 */
#include "common/text_utils.h"

#include <algorithm>

namespace tervane::common {

namespace {

// Folder removals (13, 14) and folder moves (15, 16) must handle a folder's contents before the
// folder itself, so their paths sort in descending order.
bool SortsDescending(int kind)
{
    return kind >= 13 && kind <= 16;
}

} // namespace

char AsciiLowerChar(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

int SplitField(const std::string& source, const std::string& separator,
               std::vector<std::string>& fields)
{
    fields.clear();
    if (source.empty())
        return 0;
    if (separator.empty()) {
        // Nothing to split at; an empty separator would otherwise never consume the text.
        fields.push_back(source);
        return 1;
    }

    std::string::size_type start = 0;
    while (true) {
        const auto pos = source.find(separator, start);
        if (pos == std::string::npos) {
            fields.push_back(source.substr(start));
            break;
        }
        fields.push_back(source.substr(start, pos - start));
        // Resuming behind the whole separator keeps matches from overlapping: "aaa" split at "aa"
        // gives an empty field and "a".
        start = pos + separator.size();
        if (start == source.size()) {
            fields.emplace_back();
            break;
        }
    }
    return static_cast<int>(fields.size());
}

// The result counts fields, not replacements: replacing "." in "a.b.c" returns 3 after two
// replacements, a text without a match returns 1, and an empty text returns 0.
int Gsub(std::string& text, const std::string& search, const std::string& replacement)
{
    std::vector<std::string> fields;
    const int count = SplitField(text, search, fields);
    if (count == 0)
        return 0;
    std::string result = fields.front();
    for (std::size_t i = 1; i < fields.size(); ++i) {
        result += replacement;
        result += fields[i];
    }
    text = std::move(result);
    return count;
}

int sort_FileFirst(int kindA, const std::string& pcPathA, int kindB, const std::string& pcPathB)
{
    if (kindA != kindB)
        return kindA < kindB ? -1 : 1;
    const int byPath = CompareTextAsciiNoCase(pcPathA, pcPathB);
    // A parent is a prefix of its children and compares lower, so "/a" precedes "/a/b"; negating
    // the result puts "/a/b" first.
    return SortsDescending(kindA) ? -byPath : byPath;
}

std::string AsciiLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), AsciiLowerChar);
    return text;
}

int CompareTextAsciiNoCase(std::string_view a, std::string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        // Compared as unsigned, so that UTF-8 bytes from 0x80 up sort after ASCII whether or not
        // plain char is signed.
        const auto ca = static_cast<unsigned char>(AsciiLowerChar(a[i]));
        const auto cb = static_cast<unsigned char>(AsciiLowerChar(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// The length test settles most unequal pairs without looking at a character.
bool SameTextAsciiNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && CompareTextAsciiNoCase(a, b) == 0;
}

int GetWinVer()
{
    // Not Windows: the code for "anything else".
    return 7;
}

} // namespace tervane::common
