#include "storage/ini_text.h"

#include "common/text_utils.h"

namespace tervane::storage {

namespace {

// What the profile functions trim around names and values: blanks, tabs, vertical tabs, form
// feeds and the DOS end-of-file mark (Ctrl-Z) that old editors leave at the end of a file.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1A';
}

std::string Trim(const std::string& text, size_t from = 0, size_t to = std::string::npos)
{
    if (to > text.size())
        to = text.size();
    while (from < to && IsBlank(text[from]))
        ++from;
    while (to > from && IsBlank(text[to - 1]))
        --to;
    return text.substr(from, to - from);
}

// The name of a section header line, or nothing for any other line. The name runs to the last
// ']' of the line; a '[' line without any ']' is an ordinary line of the section above it.
std::optional<std::string> HeaderName(const std::string& line)
{
    size_t start = 0;
    while (start < line.size() && IsBlank(line[start]))
        ++start;
    if (start >= line.size() || line[start] != '[')
        return std::nullopt;
    const size_t close = line.rfind(']');
    if (close == std::string::npos || close <= start)
        return std::nullopt;
    return Trim(line, start + 1, close);
}

// Name and value of a key line; nothing for a section header. A line without '=' is a key of
// that name without a value: it hides any later line of the same name and reads as the
// caller's default, as the platform's profile functions read it. So does a comment line
// (";...") read as a key.
using KeyLine = std::pair<std::string, std::optional<std::string>>;
std::optional<KeyLine> KeyValue(const std::string& line)
{
    if (HeaderName(line))
        return std::nullopt;
    const size_t equals = line.find('=');
    if (equals == std::string::npos)
        return KeyLine(Trim(line), std::nullopt);
    std::string name = Trim(line, 0, equals);
    if (!name.empty() && name.front() == ';')
        return KeyLine(std::move(name), std::nullopt);
    std::string value = Trim(line, equals + 1);
    if (value.size() >= 2 && value.front() == value.back()
        && (value.front() == '"' || value.front() == '\''))
        value = value.substr(1, value.size() - 2);
    return KeyLine(std::move(name), std::move(value));
}

bool IsBlankLine(const std::string& line)
{
    for (char c : line) {
        if (!IsBlank(c))
            return false;
    }
    return true;
}

std::string OneLine(std::string value)
{
    for (char& c : value) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return value;
}

const std::string kCrLf = "\r\n";
const std::string kByteOrderMark = "\xEF\xBB\xBF";

} // namespace

IniText::IniText(const std::string& bytes)
{
    // Many editors start a file with a UTF-8 byte order mark; it is no part of the first line,
    // and it is written back as it was found.
    size_t start = 0;
    if (bytes.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0) {
        m_byteOrderMark = true;
        start = kByteOrderMark.size();
    }
    // CR LF, LF and a lone CR all end a line, as files edited by hand may use any of them.
    while (start < bytes.size()) {
        const size_t brk = bytes.find_first_of("\r\n", start);
        if (brk == std::string::npos) {
            m_lines.push_back({bytes.substr(start), {}});
            break;
        }
        size_t next = brk + 1;
        if (bytes[brk] == '\r' && next < bytes.size() && bytes[next] == '\n')
            ++next;
        m_lines.push_back({bytes.substr(start, brk - start), bytes.substr(brk, next - brk)});
        start = next;
    }
}

size_t IniText::FindSection(const std::string& section) const
{
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const auto name = HeaderName(m_lines[i].text);
        if (name && common::SameTextAsciiNoCase(*name, section))
            return i;
    }
    return std::string::npos;
}

size_t IniText::SectionEnd(size_t header) const
{
    size_t i = header + 1;
    while (i < m_lines.size() && !HeaderName(m_lines[i].text))
        ++i;
    return i;
}

size_t IniText::InsertPoint(size_t header) const
{
    size_t end = SectionEnd(header);
    while (end > header + 1 && IsBlankLine(m_lines[end - 1].text))
        --end;
    return end;
}

std::optional<std::string> IniText::Find(const std::string& section, const std::string& key) const
{
    const size_t header = FindSection(section);
    if (header == std::string::npos)
        return std::nullopt;
    const size_t end = SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i) {
        auto kv = KeyValue(m_lines[i].text);
        if (kv && common::SameTextAsciiNoCase(kv->first, key))
            return std::move(kv->second);
    }
    return std::nullopt;
}

std::unordered_map<std::string, std::optional<std::string>>
IniText::SectionValues(const std::string& section) const
{
    std::unordered_map<std::string, std::optional<std::string>> values;
    const size_t header = FindSection(section);
    if (header == std::string::npos)
        return values;
    const size_t end = SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i) {
        auto kv = KeyValue(m_lines[i].text);
        if (kv)
            values.emplace(common::AsciiLower(kv->first), std::move(kv->second));
    }
    return values;
}

void IniText::Set(const std::string& section,
                  const std::vector<std::pair<std::string, std::string>>& keyValues)
{
    for (const auto& [key, rawValue] : keyValues) {
        const std::string line = key + "=" + OneLine(rawValue);
        size_t header = FindSection(section);
        if (header == std::string::npos) {
            if (!m_lines.empty() && m_lines.back().eol.empty())
                m_lines.back().eol = kCrLf;
            m_lines.push_back({"[" + section + "]", kCrLf});
            m_lines.push_back({line, kCrLf});
            continue;
        }
        const size_t end = SectionEnd(header);
        bool replaced = false;
        for (size_t i = header + 1; i < end && !replaced; ++i) {
            const auto kv = KeyValue(m_lines[i].text);
            if (kv && common::SameTextAsciiNoCase(kv->first, key)) {
                m_lines[i].text = line;
                if (m_lines[i].eol.empty())
                    m_lines[i].eol = kCrLf;
                replaced = true;
            }
        }
        if (replaced)
            continue;
        const size_t at = InsertPoint(header);
        if (m_lines[at - 1].eol.empty())
            m_lines[at - 1].eol = kCrLf;
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), Line{line, kCrLf});
    }
}

bool IniText::EraseSection(const std::string& section)
{
    bool erased = false;
    for (size_t header = FindSection(section); header != std::string::npos;
         header = FindSection(section)) {
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(header),
                      m_lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(header)));
        erased = true;
    }
    return erased;
}

std::string IniText::Bytes() const
{
    std::string bytes = m_byteOrderMark ? kByteOrderMark : std::string();
    for (const Line& line : m_lines) {
        bytes += line.text;
        bytes += line.eol;
    }
    return bytes;
}

} // namespace tervane::storage
