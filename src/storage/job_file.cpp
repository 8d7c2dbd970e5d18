/*
 * Turns the text keys of a job file into summaries and settings, and writes edited settings back.
 * Both loaders take timing and one-way style from ReadSyncTiming and ReadOnewayMode, so the
 * fallback keys are decided in one place; LoadJobData keeps the numbers as stored, while
 * LoadJobSettings forces them into range. JobDefaults picks the form for editing, which
 * SaveJobSettings can write back, or the form for a run, whose folders and patterns have been
 * rewritten. Filter entries stay raw strings in the settings until ClassifyFilterForRun or
 * ParseFilterEntry splits them.
 */
#include "storage/job_file.h"

#include "common/text_utils.h"
#include "storage/ini_file.h"

namespace tervane::storage {

namespace {

// After C++ escaping these are one backslash and two. The conversions compare the whole text with
// them, so a folder such as \Docs passes unchanged in both directions.
constexpr const char* kDeviceRootShown = "\\";
constexpr const char* kDeviceRootStored = "\\\\";

// The codes of SyncTiming, Path and OnewayMode all run from 0 to 2. A stored 3 or -1 gives 0:
// every check, both ways or Sync.
int32_t InRangeOrZero(int32_t value)
{
    return value >= 0 && value <= 2 ? value : 0;
}

std::string PcFolderForRun(std::string folder)
{
    // The size test keeps "/" whole, as stripping it would leave an empty path. At most one slash
    // goes: "/home/a/" becomes "/home/a".
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

} // namespace

// The one reader of SyncTiming: a missing, empty or non-numeric value falls back to
// EnablePeriodicalCheck, so the job list, the editor and the run agree on every file.
int32_t ReadSyncTiming(const IniFile& jobFile)
{
    // The fallback is worked out first and handed over as the default, so a stored 1 wins whatever
    // EnablePeriodicalCheck says. A stored 7 comes back as 7; callers that need 0..2 use
    // InRangeOrZero.
    const bool periodic = jobFile.ReadBool(kJobSection, "EnablePeriodicalCheck", true);
    return jobFile.ReadInt(kJobSection, "SyncTiming",
                           periodic ? kTimingEveryCheck : kTimingManualOnly);
}

int32_t ReadOnewayMode(const IniFile& jobFile)
{
    // With kOnewayMissing as the default, an absent key and a stored -1 look the same and both
    // reach AddOverwriteOnly. That fallback gives Copy or Sync, never Move, which has to be stored
    // as 2.
    const int32_t mode = jobFile.ReadInt(kJobSection, "OnewayMode", kOnewayMissing);
    if (mode != kOnewayMissing)
        return mode;
    return jobFile.ReadBool(kJobSection, "AddOverwriteOnly", false) ? kOnewayCopy : kOnewaySync;
}

bool TakesPartInAutomaticRun(const IniFile& jobFile, bool firstAutomaticRun)
{
    // The range check comes first, so a stored 9 counts as kTimingEveryCheck and the job takes
    // part, matching what LoadJobSettings reports.
    switch (InRangeOrZero(ReadSyncTiming(jobFile))) {
    case kTimingFirstRunOnly:
        return firstAutomaticRun;
    case kTimingManualOnly:
        return false;
    default:
        return true;
    }
}

JobData LoadJobData(const IniFile& jobFile, const std::string& name)
{
    JobData data;
    data.Name = name;
    data.PCFolder = jobFile.ReadStr(kJobSection, "PCFolder", "");
    data.CeFolder = jobFile.ReadStr(kJobSection, "CeFolder", "");
    data.LastStatus = jobFile.ReadStr(kJobSection, "LastStatus", "-");
    data.SyncTiming = ReadSyncTiming(jobFile);
    data.Index = jobFile.ReadInt(kJobSection, "Index", 0);
    data.Path = jobFile.ReadInt(kJobSection, "Path", kPathBoth);
    // A two-way job shows -1 even if its file still holds an OnewayMode of 2.
    data.OnewayMode = data.Path == kPathBoth ? kOnewayMissing : ReadOnewayMode(jobFile);
    return data;
}

JobSettings LoadJobSettings(const IniFile& jobFile, JobDefaults which)
{
    JobSettings settings;
    LoadJobSettings(jobFile, which, settings);
    return settings;
}

void LoadJobSettings(const IniFile& jobFile, JobDefaults which, JobSettings& settings)
{
    const bool run = which == JobDefaults::Run;
    const std::string pcFolder = jobFile.ReadStr(kJobSection, "PCFolder", "");
    const std::string ceFolder = jobFile.ReadStr(kJobSection, "CeFolder", "");
    settings.PCFolder = run ? PcFolderForRun(pcFolder) : pcFolder;
    settings.CeFolder = run ? CeFolderForRun(ceFolder) : CeFolderFromStored(ceFolder);

    // ReadList leaves its target alone when the file has no such list, which is how the editor's
    // items survive. A run must not inherit patterns or excluded folders from settings loaded
    // earlier, so it empties both first.
    if (run) {
        settings.TargetFile.clear();
        settings.ExceptDir.clear();
    }
    jobFile.ReadList(kJobSection, "TargetFile", settings.TargetFile);
    if (run)
        settings.TargetFile = RunTargetPatterns(std::move(settings.TargetFile));
    // Unlike the two lists above, Exceptions is emptied in both forms.
    settings.Exceptions.clear();
    jobFile.ReadList(kJobSection, "Exceptions", settings.Exceptions);
    jobFile.ReadList(kJobSection, "ExceptDir", settings.ExceptDir);

    settings.SyncTiming = InRangeOrZero(ReadSyncTiming(jobFile));
    settings.Path = InRangeOrZero(jobFile.ReadInt(kJobSection, "Path", kPathBoth));
    settings.OnewayMode = InRangeOrZero(ReadOnewayMode(jobFile));
    settings.RetrieveSubdir = jobFile.ReadBool(kJobSection, "RetrieveSubdir", true);
    settings.Index = jobFile.ReadInt(kJobSection, "Index", 0);
    settings.PCRecycle = jobFile.ReadBool(kJobSection, "PCRecycle", true);
    // Without a stored CeRecycle the run starts from true and the editor from false. The run's
    // true lasts only if a folder is stored as well.
    settings.CeRecycle = jobFile.ReadBool(kJobSection, "CeRecycle", run);
    settings.CeRecycleFolder =
        settings.CeRecycle ? jobFile.ReadStr(kJobSection, "CeRecycleFolder", "") : "";
    if (run && settings.CeRecycle) {
        // No folder to move into: deleted device files are deleted outright.
        if (settings.CeRecycleFolder.empty())
            settings.CeRecycle = false;
        else if (settings.CeRecycleFolder.back() != '\\')
            settings.CeRecycleFolder += '\\';
    }
    settings.DialogImmediatelyBefore =
        jobFile.ReadBool(kJobSection, "DialogImmediatelyBefore", false);

    settings.UseFilter = jobFile.ReadBool(kFiltersSection, "UseFilter", false);
    settings.ControlFilterMessage = false;
    settings.Filters.clear();
    // The editor gets the message flag and entries even while UseFilter is off; a run gets false
    // and an empty list.
    if (!run || settings.UseFilter) {
        settings.ControlFilterMessage =
            jobFile.ReadBool(kFiltersSection, "ControlFilterMessage", false);
        jobFile.ReadList(kFiltersSection, "Filters", settings.Filters);
    }
}

void SaveJobSettings(IniFile& jobFile, const JobSettings& settings)
{
    // One change of the file under its lock: keys the editor does not own (LastStatus,
    // LastLogData), which a run may be writing now, are never overwritten with old values, and
    // keys that kept their values stay as they are.
    jobFile.Edit([&](IniChanges& changes) {
        changes.WriteStr(kJobSection, "PCFolder", settings.PCFolder);
        changes.WriteStr(kJobSection, "CeFolder", CeFolderToStored(settings.CeFolder));
        changes.WriteList(kJobSection, "TargetFile", settings.TargetFile);
        changes.WriteList(kJobSection, "Exceptions", settings.Exceptions);
        changes.WriteList(kJobSection, "ExceptDir", settings.ExceptDir);
        changes.WriteInt(kJobSection, "SyncTiming", settings.SyncTiming);
        changes.WriteInt(kJobSection, "Path", settings.Path);
        changes.WriteInt(kJobSection, "OnewayMode", settings.OnewayMode);
        changes.WriteBool(kJobSection, "RetrieveSubdir", settings.RetrieveSubdir);
        changes.WriteInt(kJobSection, "Index", settings.Index);
        changes.WriteBool(kJobSection, "PCRecycle", settings.PCRecycle);
        changes.WriteBool(kJobSection, "CeRecycle", settings.CeRecycle);
        changes.WriteStr(kJobSection, "CeRecycleFolder", settings.CeRecycleFolder);
        changes.WriteBool(kJobSection, "DialogImmediatelyBefore",
                          settings.DialogImmediatelyBefore);

        // Erasing must come before the writes, or it would take the new keys with it. It also
        // drops entries of the previous settings: with UseFilter false, that flag is all the
        // section holds afterwards.
        changes.EraseSection(kFiltersSection);
        changes.WriteBool(kFiltersSection, "UseFilter", settings.UseFilter);
        if (settings.UseFilter) {
            changes.WriteBool(kFiltersSection, "ControlFilterMessage",
                              settings.ControlFilterMessage);
            changes.WriteList(kFiltersSection, "Filters", settings.Filters);
        }
    });
}

bool StoresWhole(const std::string& text)
{
    // Counts bytes, not characters: 2045 plus the two fence bytes is exactly 2047, so a text of
    // 2046 bytes no longer fits.
    return text.size() <= kMaxStoredTextBytes;
}

bool StoresWhole(const std::vector<std::string>& list)
{
    // Each item is measured by itself, not the list as a whole; an empty list passes.
    for (const std::string& item : list) {
        if (!StoresWhole(item))
            return false;
    }
    return true;
}

std::string CeFolderFromStored(const std::string& stored)
{
    return stored == kDeviceRootStored ? kDeviceRootShown : stored;
}

std::string CeFolderToStored(const std::string& shown)
{
    return shown == kDeviceRootShown ? kDeviceRootStored : shown;
}

std::string CeFolderForRun(const std::string& stored)
{
    if (!stored.empty() && stored.back() == '\\')
        return stored.substr(0, stored.size() - 1);
    return stored;
}

std::vector<std::string> RunTargetPatterns(std::vector<std::string> stored)
{
    if (stored.empty())
        return {"*.*", "*"};
    // Only a lone "*.*" is widened; a list of "*.*" and "*.txt" stays as it is.
    if (stored.size() == 1 && stored.front() == "*.*")
        stored.emplace_back("*");
    return stored;
}

bool ParseFilterEntry(const std::string& entry, FilterEntry& out)
{
    // TAB is tried only when DEL does not give four fields. out is assigned on success alone, so a
    // broken entry leaves the caller's value untouched.
    std::vector<std::string> fields;
    if (common::SplitField(entry, std::string(1, kFilterSeparator), fields) != 4
        && common::SplitField(entry, "\t", fields) != 4)
        return false;
    out = {fields[0], fields[1], fields[2], fields[3]};
    return true;
}

std::string FormatFilterEntry(const FilterEntry& entry)
{
    // An entry that was read with TABs is written with DEL. Nothing is escaped, so the fields must
    // not contain DEL themselves.
    return entry.PCExt + kFilterSeparator + entry.CeExt + kFilterSeparator + entry.PCToCeFilter
           + kFilterSeparator + entry.CeToPCFilter;
}

// The order of the tests matters: "txt" and "TXT" without identifiers is Ignore, not Broken. With
// path kPathPcToCe, an entry that has only CeToPCFilter is Broken. Once the entry splits, out is
// filled whatever the result.
FilterUse ClassifyFilterForRun(const std::string& entry, int32_t path, FilterEntry& out)
{
    if (!ParseFilterEntry(entry, out))
        return FilterUse::Broken;
    if (common::SameTextAsciiNoCase(out.PCExt, out.CeExt))
        return FilterUse::Ignore;
    if (out.PCToCeFilter.empty() && out.CeToPCFilter.empty())
        return FilterUse::Ignore;
    const std::string& needed = path == kPathCeToPc ? out.CeToPCFilter : out.PCToCeFilter;
    return needed.empty() ? FilterUse::Broken : FilterUse::Use;
}

} // namespace tervane::storage
