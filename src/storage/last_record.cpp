#include "storage/last_record.h"

#include "common/text_utils.h"
#include "storage/ini_file.h"
#include "storage/job_file.h"
#include "storage/replace_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tervane::storage {

namespace {

constexpr const char* kBinDataKey = "BinData";
constexpr const char* kLastLogKey = "LastLog";
constexpr const char* kLastStatusKey = "LastStatus";

constexpr size_t kCountBytes = 4;
constexpr size_t kEntryBytes = 272;
constexpr size_t kEntriesPerBlock = 4096; // about 1 MiB per read or write

constexpr char kLegacySeparator = '\x7F';
constexpr char kLegacyAltSeparator = '\t';

// Days from 1 January 1601 (FILETIME zero) to 30 December 1899 (the calendar value zero).
constexpr int64_t kDaysFrom1601To1899 = 109205;
constexpr int64_t kMsPerDay = 86400000;

uint32_t GetLe32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void PutLe32(char* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

bool ReadFully(int fd, void* buffer, size_t size, off_t offset)
{
    auto* out = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t got = ::pread(fd, out, size, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        size -= static_cast<size_t>(got);
        offset += got;
    }
    return true;
}

// Appends the entries of a .lastrecord file. A file that is missing, unreadable or shorter than
// its count says adds nothing: the job then counts as never synchronised, which copies and never
// deletes.
void ReadBinaryRecord(const std::string& path, std::vector<TLogData>& list)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    const size_t before = list.size();
    bool ok = false;
    struct stat info
    {
    };
    unsigned char head[kCountBytes];
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ReadFully(fd, head, kCountBytes, 0)) {
        const uint64_t count = GetLe32(head);
        const uint64_t needed = kCountBytes + count * kEntryBytes;
        ok = needed <= static_cast<uint64_t>(info.st_size);
        if (ok)
            list.reserve(before + count);
        std::vector<unsigned char> block;
        off_t offset = kCountBytes;
        for (uint64_t done = 0; ok && done < count;) {
            const size_t n =
                static_cast<size_t>(std::min<uint64_t>(kEntriesPerBlock, count - done));
            block.resize(n * kEntryBytes);
            ok = ReadFully(fd, block.data(), block.size(), offset);
            for (size_t i = 0; ok && i < n; ++i) {
                const unsigned char* entry = block.data() + i * kEntryBytes;
                const auto* name = reinterpret_cast<const char*>(entry);
                TLogData& item = list.emplace_back();
                item.Name.assign(name, ::strnlen(name, kLogNameBytes));
                item.Time.dwLowDateTime = GetLe32(entry + kLogNameBytes);
                item.Time.dwHighDateTime = GetLe32(entry + kLogNameBytes + 4);
            }
            offset += static_cast<off_t>(block.size());
            done += n;
        }
    }
    ::close(fd);
    if (!ok)
        list.resize(before);
}

// A decimal signed 32-bit number; anything else reads as 0.
int32_t ParseInt32OrZero(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    if (i == text.size())
        return 0;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return 0;
        value = value * 10 + (text[i] - '0');
        if (value > int64_t{1} << 31)
            return 0;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX || value < INT32_MIN)
        return 0;
    return static_cast<int32_t>(value);
}

// The first DEL, or else the first TAB, at or after from.
size_t FindLegacySeparator(const std::string& text, size_t from)
{
    const size_t del = text.find(kLegacySeparator, from);
    return del != std::string::npos ? del : text.find(kLegacyAltSeparator, from);
}

bool ParseLegacyEntry(const std::string& text, TLogData& entry)
{
    const size_t first = FindLegacySeparator(text, 0);
    if (first == std::string::npos)
        return false;
    const size_t second = FindLegacySeparator(text, first + 1);
    if (second == std::string::npos)
        return false;
    entry.Name = text.substr(0, first);
    entry.Time.dwHighDateTime =
        static_cast<uint32_t>(ParseInt32OrZero(text.substr(first + 1, second - first - 1)));
    entry.Time.dwLowDateTime = static_cast<uint32_t>(ParseInt32OrZero(text.substr(second + 1)));
    return true;
}

bool WriteBinaryRecord(const std::string& path, const std::vector<TLogData>& list)
{
    // A name that does not fit its field is left out rather than cut: a cut name would stand
    // for another item. A NUL inside (only a damaged legacy list holds one) would cut it too.
    const auto fits = [](const TLogData& e) {
        return e.Name.size() < kLogNameBytes && e.Name.find('\0') == std::string::npos;
    };
    const auto count = static_cast<uint32_t>(std::count_if(list.begin(), list.end(), fits));

    ReplacingFile file(path);
    char head[kCountBytes];
    PutLe32(head, count);
    file.Write({head, kCountBytes});

    std::string block;
    block.reserve(kEntriesPerBlock * kEntryBytes);
    for (const TLogData& e : list) {
        if (!fits(e))
            continue;
        const size_t at = block.size();
        block.resize(at + kEntryBytes, '\0');
        std::memcpy(block.data() + at, e.Name.data(), e.Name.size());
        PutLe32(block.data() + at + kLogNameBytes, e.Time.dwLowDateTime);
        PutLe32(block.data() + at + kLogNameBytes + 4, e.Time.dwHighDateTime);
        if (block.size() >= kEntriesPerBlock * kEntryBytes) {
            file.Write(block);
            block.clear();
        }
    }
    file.Write(block);
    return file.Commit();
}

} // namespace

std::string LastRecordPath(const std::string& jobFilePath)
{
    const size_t slash = jobFilePath.find_last_of('/');
    const size_t dot = jobFilePath.find_last_of('.');
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? jobFilePath.substr(0, dot) : jobFilePath) + kLastRecordExtension;
}

bool ReadLastLog(std::vector<TLogData>& list, const IniFile& jobFile)
{
    if (jobFile.ReadBool(kLastLogSection, kBinDataKey, false)) {
        ReadBinaryRecord(LastRecordPath(jobFile.FileName()), list);
        return true;
    }
    std::vector<std::string> texts;
    jobFile.ReadList(kLastLogSection, kLastLogKey, texts);
    list.clear();
    list.reserve(texts.size());
    for (const std::string& text : texts) {
        TLogData entry;
        if (!ParseLegacyEntry(text, entry))
            return false;
        list.push_back(std::move(entry));
    }
    return true;
}

bool WriteLastLog(const std::vector<TLogData>& list, IniFile& jobFile, const std::string& status)
{
    bool keysWritten = true;
    try {
        // One change of the file, so that no reader sees LastLogData without BinData. A job file
        // deleted during the run is not brought back with only these keys in it.
        const bool found = jobFile.Edit(
            [&](IniChanges& changes) {
                changes.EraseSection(kLastLogSection);
                changes.WriteBool(kLastLogSection, kBinDataKey, true);
                changes.WriteStr(kJobSection, kLastStatusKey, status);
            },
            false);
        if (!found)
            return false;
    } catch (const std::exception&) {
        keysWritten = false;
    }
    const std::string path = LastRecordPath(jobFile.FileName());
    if (WriteBinaryRecord(path, list))
        return keysWritten;
    // A stale record beside BinData = 1 could make the next run delete what it should copy; a
    // missing one makes it copy and never delete.
    std::remove(path.c_str());
    return false;
}

bool WriteLastStatus(IniFile& jobFile, const std::string& status)
{
    try {
        return jobFile.Edit(
            [&](IniChanges& changes) { changes.WriteStr(kJobSection, kLastStatusKey, status); },
            false);
    } catch (const std::exception&) {
        return false;
    }
}

double FileTimeToDateTime(const ce::FILETIME& time)
{
    const uint64_t ticks = static_cast<uint64_t>(time.dwHighDateTime) << 32 |
                           static_cast<uint64_t>(time.dwLowDateTime);
    const uint64_t ms = ticks / 10000; // the calendar form keeps milliseconds
    const int64_t day = static_cast<int64_t>(ms / kMsPerDay) - kDaysFrom1601To1899;
    const double fraction = static_cast<double>(ms % kMsPerDay) / static_cast<double>(kMsPerDay);
    // Before the calendar's day zero the time of day counts away from zero, as the class
    // library composes a date and a time.
    return day < 0 ? static_cast<double>(day) - fraction : static_cast<double>(day) + fraction;
}

int32_t GetLastLogTime(const std::string& name, double& time, const std::vector<TLogData>& list)
{
    for (size_t i = 0; i < list.size(); ++i) {
        if (common::SameTextAsciiNoCase(list[i].Name, name)) {
            time = FileTimeToDateTime(list[i].Time);
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

LastLogIndex::LastLogIndex(const std::vector<TLogData>& list)
{
    m_byName.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        m_byName.emplace(common::AsciiLower(list[i].Name), static_cast<int32_t>(i));
}

int32_t LastLogIndex::Find(const std::string& name) const
{
    const auto it = m_byName.find(common::AsciiLower(name));
    return it == m_byName.end() ? -1 : it->second;
}

} // namespace tervane::storage
