// TIniGT's text form: the INI accessor that every settings and job file goes through. There is
// no cache: every read and write goes to the file, so two accessors never see stale values.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tervane::storage {

class IniText;

// The writes of one IniFile::Edit, applied to the file's text in memory; the same text forms as
// IniFile's writes.
class IniChanges final
{
public:
    explicit IniChanges(IniText& text) : m_text(text) {}

    void WriteStr(const std::string& section, const std::string& ident, const std::string& value);
    void WriteInt(const std::string& section, const std::string& ident, int value);
    void WriteBool(const std::string& section, const std::string& ident, bool value);
    void WriteList(const std::string& section, const std::string& name,
                   const std::vector<std::string>& list);
    void WriteRaw(const std::string& section, const std::string& ident, const std::string& value);
    void EraseSection(const std::string& section);

private:
    IniText& m_text;
};

// A write the system refused: "Unable to write to <full path>".
class IniWriteError : public std::runtime_error
{
public:
    explicit IniWriteError(const std::string& path);
};

// Texts are stored between the bytes 0xA2 and 0xA3 so that surrounding blanks and quotes
// survive; values read are trimmed of blanks and tabs, lose one pair of surrounding quotes and
// are cut at 2047 bytes. Section and key names ignore ASCII letter case; the first match wins.
// A write rewrites the whole file through a temporary file beside it, holding the file's
// exclusive lock from reading to replacing, so that writers in other threads and processes
// never lose each other's keys; a line break in a value is written as a blank. Writes throw
// IniWriteError when the file cannot be written.
class IniFile final
{
public:
    IniFile() = default;
    explicit IniFile(std::string fileName) { SetFileName(std::move(fileName)); }

    // A bare name is placed in the data directory; a path is used as given.
    void SetFileName(std::string fileName);
    const std::string& FileName() const { return m_fileName; }

    std::string ReadStr(const std::string& section, const std::string& ident,
                        const std::string& defaultValue) const;
    void WriteStr(const std::string& section, const std::string& ident, const std::string& value);
    int ReadInt(const std::string& section, const std::string& ident, int defaultValue) const;
    void WriteInt(const std::string& section, const std::string& ident, int value);
    bool ReadBool(const std::string& section, const std::string& ident, bool defaultValue) const;
    void WriteBool(const std::string& section, const std::string& ident, bool value);
    // N.Count (default: the list's length) items N.0, N.1, ...; a missing item keeps the
    // caller's item at that place, or is empty. A count beyond what the file could hold is
    // treated as damage and cut.
    void ReadList(const std::string& section, const std::string& name,
                  std::vector<std::string>& list) const;
    void WriteList(const std::string& section, const std::string& name,
                   const std::vector<std::string>& list);
    // Window places: N.X / N.Y and N.XSize / N.YSize; a missing key leaves the value alone.
    void ReadWinPos(const std::string& section, const std::string& name, int& x, int& y) const;
    void WriteWinPos(const std::string& section, const std::string& name, int x, int y);
    void ReadWinSize(const std::string& section, const std::string& name, int& width,
                     int& height) const;
    void WriteWinSize(const std::string& section, const std::string& name, int width, int height);
    void EraseSection(const std::string& section);
    bool Check(const std::string& section, const std::string& ident) const;

    // Several changes as one: edit runs on the file's text under the lock, and the file is
    // replaced once, only when the text changed, so keys that kept their values are not
    // touched. A missing file is created, or with createMissing false left missing (edit is not
    // run, the result is false). Throws IniWriteError when the file cannot be written; then
    // none of the changes is stored.
    bool Edit(const std::function<void(IniChanges&)>& edit, bool createMissing = true);

    // Plain access without fences, as the start-up code and the administrator dialog use it.
    std::string ReadRaw(const std::string& section, const std::string& ident,
                        const std::string& defaultValue) const;
    void WriteRaw(const std::string& section, const std::string& ident, const std::string& value);

private:
    std::string m_fileName;
};

} // namespace tervane::storage
