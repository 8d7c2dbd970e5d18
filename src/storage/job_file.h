// One job as it is kept in "<name>.jobdat": the main window's summary record, the full settings
// with the two sets of defaults (the editor's and the run's), and the conversion entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tervane::storage {

class IniFile;

inline constexpr const char* kJobFileExtension = ".jobdat";
inline constexpr const char* kLastRecordExtension = ".lastrecord";
inline constexpr const char* kErrorLogExtension = ".errorlog";
inline constexpr const char* kDeviceTimesExtension = ".devtimes";

inline constexpr const char* kJobSection = "JobData";
inline constexpr const char* kFiltersSection = "FiltersInfo";
inline constexpr const char* kLastLogSection = "LastLogData";

// Directions (key Path).
inline constexpr int32_t kPathBoth = 0;
inline constexpr int32_t kPathPcToCe = 1;
inline constexpr int32_t kPathCeToPc = 2;
// One-way styles (key OnewayMode); -1 stands for a missing value.
inline constexpr int32_t kOnewayMissing = -1;
inline constexpr int32_t kOnewaySync = 0;
inline constexpr int32_t kOnewayCopy = 1;
inline constexpr int32_t kOnewayMove = 2;
// When automatic runs include a job (key SyncTiming).
inline constexpr int32_t kTimingEveryCheck = 0;
inline constexpr int32_t kTimingFirstRunOnly = 1;
inline constexpr int32_t kTimingManualOnly = 2;

// The main window's summary of one job, one per job file of a device.
struct JobData
{
    std::string Name;       // file name less ".jobdat"
    std::string PCFolder;   // as stored
    std::string CeFolder;   // as stored (the device root reads as two backslashes)
    std::string LastStatus = "-";
    int32_t SyncTiming = kTimingEveryCheck;
    int32_t Path = kPathBoth;
    int32_t OnewayMode = kOnewayMissing; // -1 for two-way jobs, else 0..2 or the stored value
    int32_t Index = 0;
};

// Reads the summary of the job file the accessor points at.
JobData LoadJobData(const IniFile& jobFile, const std::string& name);

// Whose defaults apply to keys missing from the file.
enum class JobDefaults
{
    Editor, // the job editor: lists TargetFile and ExceptDir keep what they hold, CeRecycle false
    Run,    // the run: "*.*" and "*" as patterns, CeRecycle true, folders in the run's form
};

// Every key of sections JobData and FiltersInfo that the editor writes.
//
// Editor form (what LoadJobSettings(Editor) gives and SaveJobSettings expects): CeFolder as the
// user sees it (the device root is a single backslash); PCFolder, CeRecycleFolder as stored.
//
// Run form (LoadJobSettings(Run)): PCFolder without a trailing '/' (the root "/" stays);
// CeFolder without its trailing backslash, so the root stored as two backslashes is a single
// one and a stored single backslash becomes empty (missing) - do not trim again. TargetFile
// never empty. CeRecycleFolder ends with a backslash when CeRecycle is true; CeRecycle is false
// when the stored folder is empty. ControlFilterMessage and Filters are read only when
// UseFilter is true.
//
// In both forms SyncTiming and Path are 0..2 (anything else reads as 0) and OnewayMode is 0..2
// (a missing OnewayMode or -1 falls back to AddOverwriteOnly; other unknown values read as
// Sync).
struct JobSettings
{
    std::string PCFolder;
    std::string CeFolder;
    std::vector<std::string> TargetFile;
    std::vector<std::string> Exceptions;
    std::vector<std::string> ExceptDir;
    int32_t SyncTiming = kTimingEveryCheck;
    int32_t Path = kPathBoth;
    int32_t OnewayMode = kOnewaySync;
    bool RetrieveSubdir = true;
    int32_t Index = 0;
    bool PCRecycle = true;
    bool CeRecycle = false;
    std::string CeRecycleFolder;
    bool DialogImmediatelyBefore = false;
    // Section FiltersInfo.
    bool UseFilter = false;
    bool ControlFilterMessage = false;
    std::vector<std::string> Filters; // raw entries; see ParseFilterEntry
};

// Loads with the given defaults. The in/out form keeps the editor's TargetFile and ExceptDir
// items when the file has no such list (the editor reuses one dialog for every job); every
// other field is replaced.
JobSettings LoadJobSettings(const IniFile& jobFile, JobDefaults which);
void LoadJobSettings(const IniFile& jobFile, JobDefaults which, JobSettings& settings);

// Writes the editor's keys in the editor's order, then replaces the whole FiltersInfo section,
// all as one change of the file under its lock. Never writes LastStatus,
// EnablePeriodicalCheck, AddOverwriteOnly or LastLogData. Takes the editor form. Throws
// IniWriteError when the file cannot be written; the file is then left as it was.
void SaveJobSettings(IniFile& jobFile, const JobSettings& settings);

// The longest text that reads back whole: a value is read back at most 2047 bytes long, and a
// text is stored between two fence bytes.
inline constexpr size_t kMaxStoredTextBytes = 2045;
// Whether a text, or every item of a list, reads back as it was written.
bool StoresWhole(const std::string& text);
bool StoresWhole(const std::vector<std::string>& list);

// Sync timing as stored, with the EnablePeriodicalCheck fallback (0 when that is true or
// missing, else 2) for a missing, empty or non-numeric value. Every reader goes through it.
int32_t ReadSyncTiming(const IniFile& jobFile);
// One-way style of a one-way job with the AddOverwriteOnly fallback for a missing or -1 value;
// other values as stored.
int32_t ReadOnewayMode(const IniFile& jobFile);

// Whether an automatic run includes the job, from ReadSyncTiming: 1 only in the first
// automatic run, 2 never, anything else always.
bool TakesPartInAutomaticRun(const IniFile& jobFile, bool firstAutomaticRun);

// The device root: the editor shows "\" and stores "\\"; every other folder is kept as entered.
std::string CeFolderFromStored(const std::string& stored);
std::string CeFolderToStored(const std::string& shown);
// The device folder as the run uses it: one trailing backslash removed.
std::string CeFolderForRun(const std::string& stored);

// The run's target patterns: none stored gives "*.*" and "*"; the single pattern "*.*" gets "*".
std::vector<std::string> RunTargetPatterns(std::vector<std::string> stored);

// One conversion assignment: four fields joined by DEL (0x7F); TAB is accepted on reading.
struct FilterEntry
{
    std::string PCExt;
    std::string CeExt;
    std::string PCToCeFilter; // GUID text, empty for none
    std::string CeToPCFilter;
};

inline constexpr char kFilterSeparator = '\x7F';

// Splits at DEL, else at TAB; false (broken entry) when neither gives exactly four fields.
bool ParseFilterEntry(const std::string& entry, FilterEntry& out);
std::string FormatFilterEntry(const FilterEntry& entry);

// What the run does with an entry of a job whose direction is path.
enum class FilterUse
{
    Use,
    Ignore, // both extensions equal (ASCII case ignored) or no identifier at all: silently
    Broken, // does not split, or lacks the identifier the direction needs: message 1058
};
FilterUse ClassifyFilterForRun(const std::string& entry, int32_t path, FilterEntry& out);

} // namespace tervane::storage
