// The last record of a job: the items that were in step after its last run, with their times and
// sizes, and the folder pair it was made for. Kept in "<job>.lastrecord" beside the job file
// (last_record_file.h has the layouts).
#pragma once

#include "device/ce_api.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tervane::storage {

class IniFile;

constexpr size_t kLogNameBytes = 264;

// A size the record does not know: entries of the older forms, folders.
constexpr uint64_t kUnknownSize = UINT64_MAX;

struct TLogData
{
    std::string Name; // relative name, backslashes, no leading backslash; under 264 bytes
    ce::FILETIME Time{};
    // The sizes each side's file had when it was in step.
    uint64_t PCSize = kUnknownSize;
    uint64_t CeSize = kUnknownSize;
    // Set only for a file copied to a device that cannot take a file's time: the time the
    // device gave it. With CeSize it is the pair that stands for Time; zero: no such pair.
    ce::FILETIME CeTime{};

    bool HasCeTime() const { return CeTime.dwLowDateTime != 0 || CeTime.dwHighDateTime != 0; }
};

// The folders a record was made for. Both empty: not known (a record of an older form), which
// is taken as the job's own pair.
struct TRecordPair
{
    std::string PCFolder;
    std::string CeFolder;

    bool Known() const { return !PCFolder.empty() || !CeFolder.empty(); }
};

// Appends the job's record to list (the legacy list in the job file replaces list's content);
// false only for a malformed legacy entry, after the entries before it. BinData set with a
// .lastrecord that is missing, unreadable or shorter than its count says reads as empty. pair,
// when given, receives the folders the record was made for (empty when not known).
bool ReadLastLog(std::vector<TLogData>& list, const IniFile& jobFile, TRecordPair* pair = nullptr);
// Replaces the job's record (BinData = 1, no legacy list, the .lastrecord written under a
// temporary name and renamed over) and stores LastStatus. Names of kLogNameBytes or more, and
// names holding a NUL, are left out. False when something could not be written; a record file
// that could not be written is removed, so the job then counts as never synchronised.
bool WriteLastLog(const std::vector<TLogData>& list, IniFile& jobFile, const std::string& status,
                  const TRecordPair& pair = {});
// Stores LastStatus alone; false when the job file could not be written or is gone.
bool WriteLastStatus(IniFile& jobFile, const std::string& status);
// Index of the first entry named name (ASCII case ignored) and its time as days since
// 30 December 1899; -1 when there is none.
int32_t GetLastLogTime(const std::string& name, double& time, const std::vector<TLogData>& list);

// "<job>.lastrecord" for "<job>.jobdat".
std::string LastRecordPath(const std::string& jobFilePath);

// FILETIME -> the calendar value, without time-zone conversion.
double FileTimeToDateTime(const ce::FILETIME& time);

// Constant-time look-ups by name (letter case ignored as the device folds it, first entry wins).
// Built once per job.
class LastLogIndex final
{
public:
    explicit LastLogIndex(const std::vector<TLogData>& list);
    // Index of the entry, or -1.
    int32_t Find(const std::string& name) const;

private:
    std::unordered_map<std::string, int32_t> m_byName;
};

} // namespace tervane::storage
