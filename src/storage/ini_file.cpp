/*
 * Reads and writes typed values in an INI file, keeping none of its contents between calls. A read
 * loads the whole file, looks the key up in the parsed text and caps the value before unfencing or
 * parsing it. Each write goes through Edit, which locks the file, reads it, lets a callback change
 * the text through IniChanges and stores the result. The lock covers one Edit only, so changes
 * that belong together must share a call, or other writers can come in between.
 */
#include "storage/ini_file.h"

#include "common/text_utils.h"
#include "storage/file_lock.h"
#include "storage/ini_text.h"
#include "storage/replace_file.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace tervane::storage {

namespace {

namespace fs = std::filesystem;

using KeyValues = std::vector<std::pair<std::string, std::string>>;

// The profile functions hand back at most this many bytes of a value.
constexpr size_t kMaxValueBytes = 2047;
// In UTF-8 both are continuation bytes, so valid UTF-8 text never starts with one and cannot be
// mistaken for a fenced value.
constexpr char kFenceOpen = '\xA2';
constexpr char kFenceClose = '\xA3';

bool ReadBytes(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    bytes = std::move(buffer).str();
    return true;
}

// A file that cannot be opened yields an empty text, so lookups in it find nothing and reads fall
// back to their defaults. Edit must tell the two apart and calls ReadBytes itself.
std::string LoadBytes(const std::string& path)
{
    std::string bytes;
    if (!path.empty())
        ReadBytes(path, bytes);
    return bytes;
}

// The limit includes the fences, as callers cap before they unfence: 2045 bytes of text fit
// between them.
std::string Capped(std::string value)
{
    if (value.size() > kMaxValueBytes)
        value.resize(kMaxValueBytes);
    return value;
}

std::string Fenced(const std::string& text)
{
    return kFenceOpen + text + kFenceClose;
}

// Both fences must be present; a value typed by hand, such as "abc", comes back unchanged. The
// size is tested first because front() and back() need a non-empty string.
std::string Unfenced(std::string value)
{
    if (value.size() >= 2 && value.front() == kFenceOpen && value.back() == kFenceClose)
        return value.substr(1, value.size() - 2);
    return value;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decimal with an optional sign, or "0x" hexadecimal (up to 32 bits, as the class library
// reads it); nothing for anything else or a value out of range.
std::optional<int> ParseInt(const std::string& text)
{
    // The 32 bits are taken as a signed number: "0xFFFFFFFF" reads as -1, while "0x100000000" is
    // out of range. A sign before "0x" is refused, since the decimal branch stops at the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        uint64_t value = 0;
        for (size_t i = 2; i < text.size(); ++i) {
            const int digit = HexDigit(text[i]);
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + static_cast<uint64_t>(digit);
            // Testing after each digit also keeps a long text from overflowing the 64-bit value.
            if (value > 0xFFFFFFFFu)
                return std::nullopt;
        }
        return static_cast<int32_t>(static_cast<uint32_t>(value));
    }
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // An empty text or a lone sign is no number.
    if (i == text.size())
        return std::nullopt;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
        // One more than INT32_MAX must pass here, as the sign is not applied yet: "-2147483648" is
        // valid, and "2147483648" is refused by the range test below.
        if (value > int64_t{INT32_MAX} + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX || value < INT32_MIN)
        return std::nullopt;
    return static_cast<int>(value);
}

// Gives nothing for a missing file, section or key, and for a key line without '='. An empty text
// after '=' is still a value.
std::optional<std::string> FindRaw(const std::string& path, const std::string& section,
                                   const std::string& ident)
{
    const auto value = IniText(LoadBytes(path)).Find(section, ident);
    if (!value)
        return std::nullopt;
    return Capped(*value);
}

// The file the name leads to, so that writing through a link replaces its target.
std::string WriteTarget(const std::string& path)
{
    std::error_code ec;
    if (fs::is_symlink(path, ec)) {
        const fs::path resolved = fs::weakly_canonical(path, ec);
        if (!ec)
            return resolved.string();
    }
    return path;
}

bool WriteInPlace(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = WriteFully(fd, bytes);
    // close runs first, so the descriptor is released even after a failed write. Its result counts
    // because a delayed write error may show up only there.
    return ::close(fd) == 0 && ok;
}

// Replaces the file's contents with bytes through a temporary file renamed over it, so that a
// crash leaves either the old or the new file. A read-only file is refused. When only the folder
// refuses new files, the file itself is written in place, as the profile functions would.
bool StoreBytes(const std::string& target, const std::string& bytes)
{
    const bool exists = ::access(target.c_str(), F_OK) == 0;
    // Renaming over a file needs write permission on the folder, not on the file, so without this
    // test a read-only file would be replaced.
    if (exists && ::access(target.c_str(), W_OK) != 0)
        return false;
    if (ReplaceFileContent(target, bytes))
        return true;
    // Writing in place truncates the old contents first, so it is kept to an existing file in a
    // folder without write permission. After other failures, such as a full disk, the old file is
    // left alone.
    const std::string folder = fs::path(target).parent_path().string();
    return exists && ::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0
           && WriteInPlace(target, bytes);
}

} // namespace

IniWriteError::IniWriteError(const std::string& path)
    : std::runtime_error("Unable to write to " + path)
{
}

// Any slash makes it a path: "a.ini" goes to the data directory, "./a.ini" is used as it is. The
// name is appended directly, so the data path must end with a separator. With an empty name reads
// give defaults and writes throw, except EraseSection, which does nothing.
void IniFile::SetFileName(std::string fileName)
{
    if (!fileName.empty() && fileName.find('/') == std::string::npos)
        fileName = common::GetDataPath() + fileName;
    m_fileName = std::move(fileName);
}

std::string IniFile::ReadStr(const std::string& section, const std::string& ident,
                             const std::string& defaultValue) const
{
    const auto value = FindRaw(m_fileName, section, ident);
    return value ? Unfenced(*value) : defaultValue;
}

void IniFile::WriteStr(const std::string& section, const std::string& ident,
                       const std::string& value)
{
    Edit([&](IniChanges& changes) { changes.WriteStr(section, ident, value); });
}

// The whole text must be a number: "12abc" gives the default, not 12.
int IniFile::ReadInt(const std::string& section, const std::string& ident,
                     int defaultValue) const
{
    const auto value = FindRaw(m_fileName, section, ident);
    if (!value)
        return defaultValue;
    return ParseInt(Unfenced(*value)).value_or(defaultValue);
}

void IniFile::WriteInt(const std::string& section, const std::string& ident, int value)
{
    Edit([&](IniChanges& changes) { changes.WriteInt(section, ident, value); });
}

// Any number but 0 is true; a word such as "true" is no number and gives the default.
bool IniFile::ReadBool(const std::string& section, const std::string& ident,
                       bool defaultValue) const
{
    return ReadInt(section, ident, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteBool(const std::string& section, const std::string& ident, bool value)
{
    Edit([&](IniChanges& changes) { changes.WriteBool(section, ident, value); });
}

void IniFile::ReadList(const std::string& section, const std::string& name,
                       std::vector<std::string>& list) const
{
    // One snapshot of the file serves the whole list.
    const std::string bytes = LoadBytes(m_fileName);
    // The map's keys are in lower case, hence the lowered prefix and "count" for the stored
    // ".Count".
    const auto values = IniText(bytes).SectionValues(section);
    const std::string prefix = common::AsciiLower(name) + ".";
    auto lookup = [&](const std::string& suffix) -> std::optional<std::string> {
        const auto it = values.find(prefix + suffix);
        if (it == values.end() || !it->second)
            return std::nullopt;
        return Unfenced(Capped(*it->second));
    };

    // A missing or unparsable count keeps the caller's length, and a negative one gives an empty
    // list. With 3 items passed in and a file of 200 bytes, a stored count of 1000000 is cut to
    // 200.
    int64_t count = static_cast<int64_t>(list.size());
    if (const auto stored = lookup("count")) {
        if (const auto parsed = ParseInt(*stored))
            count = *parsed;
    }
    // A count larger than the file could ever hold items for is damage, not a list: it would
    // only allocate without end.
    count = std::min<int64_t>(count, std::max(list.size(), bytes.size()));

    // Built aside because missing items still come from the old list: {"a", "b"} with a count of 3
    // and only item 1 stored as "x" becomes {"a", "x", ""}.
    std::vector<std::string> result;
    for (int64_t i = 0; i < count; ++i) {
        const size_t index = static_cast<size_t>(i);
        auto item = lookup(std::to_string(index));
        result.push_back(item ? std::move(*item) : (index < list.size() ? list[index] : ""));
    }
    list = std::move(result);
}

void IniFile::WriteList(const std::string& section, const std::string& name,
                        const std::vector<std::string>& list)
{
    Edit([&](IniChanges& changes) { changes.WriteList(section, name, list); });
}

void IniFile::ReadWinPos(const std::string& section, const std::string& name, int& x,
                         int& y) const
{
    x = ReadInt(section, name + ".X", x);
    y = ReadInt(section, name + ".Y", y);
}

void IniFile::WriteWinPos(const std::string& section, const std::string& name, int x, int y)
{
    // A single Edit stores both coordinates together, so another writer's pair cannot mix with
    // this one.
    Edit([&](IniChanges& changes) {
        changes.WriteInt(section, name + ".X", x);
        changes.WriteInt(section, name + ".Y", y);
    });
}

void IniFile::ReadWinSize(const std::string& section, const std::string& name, int& width,
                          int& height) const
{
    width = ReadInt(section, name + ".XSize", width);
    height = ReadInt(section, name + ".YSize", height);
}

void IniFile::WriteWinSize(const std::string& section, const std::string& name, int width,
                           int height)
{
    Edit([&](IniChanges& changes) {
        changes.WriteInt(section, name + ".XSize", width);
        changes.WriteInt(section, name + ".YSize", height);
    });
}

void IniFile::EraseSection(const std::string& section)
{
    if (m_fileName.empty())
        return; // nothing to erase
    // With createMissing false, erasing from a missing file does not create an empty one.
    Edit([&](IniChanges& changes) { changes.EraseSection(section); }, false);
}

// The callback's changes exist only in memory until it returns: IniFile reads made inside it still
// see the old file, and an exception from it leaves them unstored.
bool IniFile::Edit(const std::function<void(IniChanges&)>& edit, bool createMissing)
{
    if (m_fileName.empty())
        throw IniWriteError(m_fileName);
    // Locking the resolved file makes writers that come through a link and through the real name
    // meet at the same lock.
    const std::string target = WriteTarget(m_fileName);
    FileLock lock;
    switch (lock.Acquire(target, createMissing)) {
    case FileLock::Result::Missing:
        return false;
    case FileLock::Result::Failed:
        throw IniWriteError(m_fileName);
    case FileLock::Result::Held:
        break;
    }
    std::string before;
    // An unreadable file must stop the edit here; taken as empty, it would be replaced by the new
    // keys alone and lose all others.
    if (!ReadBytes(target, before))
        throw IniWriteError(m_fileName);
    IniText text(before);
    IniChanges changes(text);
    edit(changes);
    const std::string after = text.Bytes();
    // An unchanged file is not rewritten, but a file that may not be written still refuses.
    if (after == before && ::access(target.c_str(), W_OK) == 0)
        return true;
    if (!StoreBytes(target, after))
        throw IniWriteError(m_fileName);
    return true;
}

// Looks at the value with its fences, so an empty text stored by WriteStr counts as present, while
// "key=" does not.
bool IniFile::Check(const std::string& section, const std::string& ident) const
{
    const auto value = FindRaw(m_fileName, section, ident);
    return value && !value->empty();
}

std::string IniFile::ReadRaw(const std::string& section, const std::string& ident,
                             const std::string& defaultValue) const
{
    return FindRaw(m_fileName, section, ident).value_or(defaultValue);
}

void IniFile::WriteRaw(const std::string& section, const std::string& ident,
                       const std::string& value)
{
    Edit([&](IniChanges& changes) { changes.WriteRaw(section, ident, value); });
}

void IniChanges::WriteStr(const std::string& section, const std::string& ident,
                          const std::string& value)
{
    m_text.Set(section, {{ident, Fenced(value)}});
}

void IniChanges::WriteInt(const std::string& section, const std::string& ident, int value)
{
    m_text.Set(section, {{ident, std::to_string(value)}});
}

void IniChanges::WriteBool(const std::string& section, const std::string& ident, bool value)
{
    m_text.Set(section, {{ident, value ? "1" : "0"}});
}

void IniChanges::WriteList(const std::string& section, const std::string& name,
                           const std::vector<std::string>& list)
{
    // The count is written even for an empty list, so that it reads back as empty and not as the
    // caller's items. After a shrink from 5 items to 2, items 2 to 4 stay in the file, but the
    // count keeps ReadList from reaching them.
    KeyValues keyValues{{name + ".Count", std::to_string(list.size())}};
    for (size_t i = 0; i < list.size(); ++i)
        keyValues.emplace_back(name + "." + std::to_string(i), Fenced(list[i]));
    m_text.Set(section, keyValues);
}

// Without fences, blanks around the value and one pair of surrounding quotes are lost when it is
// read back.
void IniChanges::WriteRaw(const std::string& section, const std::string& ident,
                          const std::string& value)
{
    m_text.Set(section, {{ident, value}});
}

// Removes each section of that name, though lookups use only the first; otherwise a repeated one
// would come into effect.
void IniChanges::EraseSection(const std::string& section)
{
    m_text.EraseSection(section);
}

} // namespace tervane::storage
