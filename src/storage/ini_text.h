// The private-profile text form, held as lines: lookups with the profile functions' reading
// rules and edits that touch only the lines concerned. IniFile reads and writes whole files
// through it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tervane::storage {

class IniText final
{
public:
    explicit IniText(const std::string& bytes);

    // The value of the first matching key of the first matching section (names compared with
    // ASCII case ignored): blanks, tabs, vertical tabs, form feeds and Ctrl-Z trimmed, then one
    // pair of matching " or ' removed. A key line without '=', or a comment line read as a key,
    // hides later lines of the name and has no value: the caller's default.
    std::optional<std::string> Find(const std::string& section, const std::string& key) const;

    // Every key of the first matching section, lower-cased name -> value (none as for Find);
    // the first key of a name wins.
    std::unordered_map<std::string, std::optional<std::string>>
    SectionValues(const std::string& section) const;

    // Sets the keys in order: in place where a key exists, else at the end of the section; a
    // missing section is added at the end. CR and LF in values become blanks, so a value can
    // never start a line of its own.
    void Set(const std::string& section,
             const std::vector<std::pair<std::string, std::string>>& keyValues);

    // Removes every section of that name with all its lines. False when there was none.
    bool EraseSection(const std::string& section);

    std::string Bytes() const;

private:
    struct Line
    {
        std::string text; // without its line break
        std::string eol;  // "\r\n", "\n" or empty for a last line without one
    };

    // Index of the first header line of the section, or npos.
    size_t FindSection(const std::string& section) const;
    // One past the last line that belongs to the section starting at header.
    size_t SectionEnd(size_t header) const;
    // One past the last non-blank line of the section: where new keys go.
    size_t InsertPoint(size_t header) const;

    std::vector<Line> m_lines;
    bool m_byteOrderMark = false;
};

} // namespace tervane::storage
