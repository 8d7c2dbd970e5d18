#include "storage/last_record.h"

#include "common/device_case.h"
#include "common/text_utils.h"
#include "storage/ini_file.h"
#include "storage/job_file.h"
#include "storage/last_record_file.h"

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

constexpr char kLegacySeparator = '\x7F';
constexpr char kLegacyAltSeparator = '\t';

// Days from 1 January 1601 (FILETIME zero) to 30 December 1899 (the calendar value zero).
constexpr int64_t kDaysFrom1601To1899 = 109205;
constexpr int64_t kMsPerDay = 86400000;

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

} // namespace

std::string LastRecordPath(const std::string& jobFilePath)
{
    const size_t slash = jobFilePath.find_last_of('/');
    const size_t dot = jobFilePath.find_last_of('.');
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? jobFilePath.substr(0, dot) : jobFilePath) + kLastRecordExtension;
}

bool ReadLastLog(std::vector<TLogData>& list, const IniFile& jobFile, TRecordPair* pair)
{
    TRecordPair found;
    if (pair != nullptr)
        *pair = {};
    if (jobFile.ReadBool(kLastLogSection, kBinDataKey, false)) {
        // A file that cannot be read adds nothing: the job then counts as never synchronised,
        // which copies and never deletes.
        ReadRecordFile(LastRecordPath(jobFile.FileName()), list, found);
        if (pair != nullptr)
            *pair = std::move(found);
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

bool WriteLastLog(const std::vector<TLogData>& list, IniFile& jobFile, const std::string& status,
                  const TRecordPair& pair)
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
    if (WriteRecordFile(path, list, pair))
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
        m_byName.emplace(common::DeviceFoldCase(list[i].Name), static_cast<int32_t>(i));
}

int32_t LastLogIndex::Find(const std::string& name) const
{
    const auto it = m_byName.find(common::DeviceFoldCase(name));
    return it == m_byName.end() ? -1 : it->second;
}

} // namespace tervane::storage
