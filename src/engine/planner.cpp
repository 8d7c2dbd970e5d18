#include "engine/planner.h"

#include "common/device_case.h"
#include "common/path_names.h"
#include "common/text_utils.h"
#include "device/rapi_func.h"
#include "device/wide_text.h"
#include "engine/case_insensitive_set.h"
#include "engine/change_decision.h"
#include "engine/conflict_name.h"
#include "engine/pattern_match.h"
#include "engine/pc_listings.h"
#include "engine/transfer.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

namespace tervane::engine {

namespace {

// The result includes the dot: "a.tar.gz" gives ".gz", while a name without a dot gives an empty
// string.
std::string Extension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// The new extension must bring its own dot, since the old one is cut off with its dot: "note.pwi"
// with ".doc" gives "note.doc". A name without a dot just gets the extension appended.
std::string ReplaceExtension(const std::string& name, const std::string& extension)
{
    const size_t dot = name.rfind('.');
    return (dot == std::string::npos ? name : name.substr(0, dot)) + extension;
}

// Builds the key under which both passes and the record know an item. Keys carry no leading
// backslash: "a.txt" in the job's folder stays "a.txt", and below "Docs" it becomes "Docs\a.txt".
std::string JoinRel(const std::string& relDir, const std::string& name)
{
    return relDir.empty() ? name : relDir + "\\" + name;
}

// A device name that may not go through a conversion as it stands: lone surrogates become
// U+FFFD, so that the item can still be named in a report.
std::string LossyDeviceName(const ce::WCHAR* units, size_t count)
{
    std::u16string clean;
    for (size_t i = 0; i < count && units[i] != 0; ++i) {
        const char16_t unit = units[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        // A valid pair is copied whole and the index moves past its second half; otherwise that
        // half would be met on the next round and replaced as a lone surrogate.
        if (high && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            clean.push_back(unit);
            clean.push_back(units[++i]);
        } else if (high || low) {
            clean.push_back(u'\uFFFD');
        } else {
            clean.push_back(unit);
        }
    }
    std::string text;
    device::Utf16ToUtf8(clean, text);
    return text;
}

// The PC folder that stands for a device folder, found without regard to letter case.
struct PcFolder
{
    // Filled in even when the folder is missing, because commands for the items below it name
    // their PC destination through it.
    std::string Path;
    bool MayExist = false; // false: known to be missing (or not a folder)
};

class JobPlanner
{
public:
    JobPlanner(TJobInfo& job, const std::atomic<bool>* stop, PcListings* listings)
        : m_job(job), m_stop(stop), m_listings(listings), m_targets(job.TargetFile),
          m_exceptions(job.Exceptions), m_lastLog(job.LastLog)
    {
        // With one pattern and no subfolders a name can be tested early, by the device search or
        // before an entry is examined. With subfolders this must stay off, or folders whose names
        // do not match the pattern would never be entered.
        m_singlePattern = job.TargetFile.size() == 1 && !job.RetrieveSubdir;
    }

    // Returns the number of commands this pass added. What it decides stays in the job for
    // RunPcPass.
    int32_t RunDevicePass(DeviceLister& device)
    {
        // Everything is moved from the PC to the device here, so the PC pass alone plans the job
        // and what the device holds does not matter.
        if (m_job.Path == 1 && m_job.OnewayMode == 2)
            return 0;
        const std::string pcRoot = common::ExcludeTrailingPcSeparator(m_job.PCFolder);
        // Without subfolders there is just one PC folder to read, so a reading thread would gain
        // nothing.
        if (m_listings != nullptr && m_job.RetrieveSubdir)
            m_listings->ReadAhead(pcRoot);
        // The root counts as possibly present, so an unreadable PC root is held under the empty
        // key, which makes RunPcPass give up at once.
        DeviceFolder(device, m_job.CeFolder, std::string(), PcFolder{pcRoot, true});
        return m_count;
    }

    // Plans the PC items the device pass gave neither a command nor a record. The sets are filled
    // before the walk, because PcItem relies on them to tell an item missing on the device from
    // one already decided.
    int32_t RunPcPass()
    {
        if (m_job.Path == 2 && m_job.OnewayMode == 2)
            return 0;
        // What the device pass decided: its commands by PC path, its keys by name, and what it
        // left alone.
        for (const auto& command : m_job.Commands) {
            m_seenPcPaths.Insert(command.PCPath);
            m_seenKeys.Insert(command.RelName);
        }
        for (const auto& entry : m_job.NewLog)
            m_seenKeys.Insert(entry.Name);
        for (const auto& key : m_job.HeldKeys)
            m_held.Insert(key);
        if (m_held.Contains(std::string()))
            return m_count; // the whole job's folder could not be read
        const std::string pcRoot = common::ExcludeTrailingPcSeparator(m_job.PCFolder);
        if (m_listings != nullptr && m_job.RetrieveSubdir)
            m_listings->ReadAhead(pcRoot);
        PcFolderPass(pcRoot, std::string());
        return m_count;
    }

private:
    bool Stopped() const { return m_stop != nullptr && m_stop->load(); }

    // The first filter in the job's order wins when several name the same extension. The device
    // side is matched by CeExt and the PC side by PCExt, without regard to letter case; null means
    // the file keeps its name and is copied as it is.
    const TFilter* FilterFor(const std::string& name, bool deviceSide) const
    {
        const std::string extension = Extension(name);
        for (const auto& filter : m_job.Filters) {
            if (common::SameTextAsciiNoCase(extension, deviceSide ? filter.CeExt : filter.PCExt))
                return &filter;
        }
        return nullptr;
    }

    bool Excluded(const std::string& relName) const
    {
        // Keys have no leading backslash, so one is added for the comparison: "Docs\Old" is tested
        // as "\Docs\Old" and is excluded by an entry "\Docs" too.
        const std::string key = "\\" + relName;
        for (const auto& entry : m_job.ExceptDir) {
            if (common::IsSameOrBelowDevicePath(key, entry))
                return true;
        }
        return false;
    }

    bool FileWanted(const std::string& name) const
    {
        return m_targets.Matches(name) && !m_exceptions.Matches(name);
    }

    // The device's own search knows "*" and "?" only; a set is matched here after a full listing.
    std::string SearchPattern() const
    {
        if (m_singlePattern && m_job.TargetFile.front().find('[') == std::string::npos)
            return m_job.TargetFile.front();
        return "*.*";
    }

    const TLogData* Recorded(const std::string& key) const
    {
        const int32_t index = m_lastLog.Find(key);
        return index < 0 ? nullptr : &m_job.LastLog[static_cast<size_t>(index)];
    }

    void Report(TPlanIssueKind kind, const std::string& path, const std::string& other = {})
    {
        m_job.PlanIssues.push_back({kind, path, other});
    }

    // Leaves key and everything below it alone on both sides: no command, and the record keeps
    // what it had there, so that the next run decides as if this one had not happened.
    void Hold(const std::string& key)
    {
        m_job.HeldKeys.push_back(key);
        m_held.Insert(key);
        // During the PC pass, entries the device pass already carried over or decided are in
        // m_seenKeys and are skipped, so the new record does not get them twice. In the device
        // pass that set is still empty.
        for (const TLogData& entry : m_job.LastLog) {
            if (common::IsSameOrBelowDevicePath(entry.Name, key) &&
                !m_seenKeys.Contains(entry.Name))
                m_job.NewLog.push_back(entry);
        }
    }

    void HoldUnreadable(const std::string& path, const std::string& key, const std::string& reason)
    {
        Report(TPlanIssueKind::UnreadableFolder, path, reason);
        Hold(key);
    }

    void HoldLeftAlone(const std::string& pcPath, const std::string& key)
    {
        Report(TPlanIssueKind::LeftAlone, pcPath);
        Hold(key);
    }

    // A failure that left no error number is shown as an input/output error, since the text for 0
    // would read like success.
    static std::string PcReason(int error) { return std::strerror(error != 0 ? error : EIO); }

    void Append(TCopyCommand command, const TFilter* filter)
    {
        // Converting kinds take the filter of their direction when the type has one.
        if (filter != nullptr) {
            // Only copies and moves can become conversions; deletions and folder commands pass
            // unchanged. A type whose filter for this direction is empty is still copied plainly,
            // although its name has already taken the other side's extension.
            if ((command.Kind == ckCopyToCE || command.Kind == ckMoveToCE) &&
                !filter->PCToCeFilter.empty()) {
                command.Kind = command.Kind == ckCopyToCE ? ckConvertToCE : ckConvertMoveToCE;
                command.Filter = filter->PCToCeFilter;
            } else if ((command.Kind == ckCopyToPC || command.Kind == ckMoveToPC) &&
                       !filter->CeToPCFilter.empty()) {
                command.Kind = command.Kind == ckCopyToPC ? ckConvertToPC : ckConvertMoveToPC;
                command.Filter = filter->CeToPCFilter;
            }
        }
        command.ControlFilterMessage = m_job.ControlFilterMessage;
        command.PCRecycle = m_job.PCRecycle;
        command.CeRecycle = m_job.CeRecycle;
        command.CeRecycleFolder = m_job.CeRecycle ? m_job.CeRecycleFolder : std::string();
        command.DetailIndex = -1;
        // The report is made from the finished command, after a conversion has changed its kind
        // and before the command is moved into the list. Without a callback DetailIndex stays -1.
        if (common::HasRepFoundItemProc()) {
            TProgressReport report = MakeProgressReport(m_job.Name, command);
            command.DetailIndex = common::CallRepFoundItemProc(
                {report.Found ? 1 : 0, std::move(report.JobName), std::move(report.Folder),
                 std::move(report.FileName), report.Kind});
        }
        m_job.Commands.push_back(std::move(command));
        // Grows in step with the command list; DeviceFolder sets both back together when a listing
        // breaks off.
        ++m_count;
    }

    void Record(std::string key, const ce::FILETIME& pcTime, uint64_t pcSize, uint64_t ceSize,
                const ce::FILETIME& ceTime = {})
    {
        TLogData entry;
        entry.Name = std::move(key);
        entry.Time = pcTime;
        entry.PCSize = pcSize;
        entry.CeSize = ceSize;
        entry.CeTime = ceTime;
        m_job.NewLog.push_back(std::move(entry));
    }

    struct Decision
    {
        TCommandKind Kind = ckNone;
        bool Conflict = false;
    };

    Decision DecideDevice(bool isDir, bool present, const TSideNow& ce, const TSideNow& pc,
                          const std::string& key, bool sizesComparable) const
    {
        if (isDir || !present || m_job.Path != 0)
            return {DecideDeviceKind(isDir, present, ce, pc.Time, key)};
        switch (DecideBothPresent(pc, ce, Recorded(key), sizesComparable)) {
        case TBothVerdict::InStep:
            return {};
        case TBothVerdict::PcWins:
            return {ckCopyToCE};
        case TBothVerdict::CeWins:
            return {ckCopyToPC};
        case TBothVerdict::ConflictPcWins:
            return {ckCopyToCE, true};
        case TBothVerdict::ConflictCeWins:
            return {ckCopyToPC, true};
        }
        return {};
    }

    TCommandKind DecideDeviceKind(bool isDir, bool present, const TSideNow& ce,
                                  const ce::FILETIME& pcTime, const std::string& key) const
    {
        const int32_t path = m_job.Path;
        const int32_t mode = m_job.OnewayMode;
        if (path == 2 && mode == 2)
            return isDir ? ckMoveDirToPC : ckMoveToPC;
        if (!present) {
            if (path == 1)
                return mode == 0 ? (isDir ? ckRemoveDirCE : ckDeleteCE) : ckNone;
            if (path == 2)
                return isDir ? ckMakeDirPC : ckCopyToPC;
            const TLogData* recorded = Recorded(key);
            if (recorded == nullptr)
                return isDir ? ckMakeDirPC : ckCopyToPC;
            if (isDir)
                return ckRemoveDirCE;
            // Deleted on the PC: the device copy goes only when it did not change since.
            return CeChanged(ce, *recorded) ? ckCopyToPC : ckDeleteCE;
        }
        if (isDir)
            return ckNone;
        // A copy on a device that kept its own time stands for the PC time it was made from.
        const ce::FILETIME ceTime = path == 1 ? CeAsRecorded(ce, Recorded(key)).Time : ce.Time;
        const bool pcNewer = Newer(pcTime, ceTime);
        const bool ceNewer = Newer(ceTime, pcTime);
        if (path == 1)
            return pcNewer || ceNewer ? ckCopyToCE : ckNone;
        if (path == 2)
            return pcNewer || ceNewer ? ckCopyToPC : ckNone;
        if (pcNewer)
            return ckCopyToCE;
        return ceNewer ? ckCopyToPC : ckNone;
    }

    TCommandKind DecidePc(bool isDir, const TSideNow& pc, const std::string& key) const
    {
        const int32_t path = m_job.Path;
        const int32_t mode = m_job.OnewayMode;
        if (path == 1) {
            if (mode == 2)
                return isDir ? ckMoveDirToCE : ckMoveToCE;
            return isDir ? ckMakeDirCE : ckCopyToCE;
        }
        if (path == 2)
            return mode == 0 ? (isDir ? ckRemoveDirPC : ckDeletePC) : ckNone;
        const TLogData* recorded = Recorded(key);
        if (recorded == nullptr)
            return isDir ? ckMakeDirCE : ckCopyToCE;
        if (isDir)
            return Newer(pc.Time, recorded->Time) ? ckMakeDirCE : ckRemoveDirPC;
        // Deleted on the device: the PC copy goes only when it did not change since.
        return PcChanged(pc, *recorded) ? ckCopyToCE : ckDeletePC;
    }

    // Returns false once a stop was seen.
    bool DeviceFolder(DeviceLister& device, const std::string& ceDir, const std::string& relDir,
                      const PcFolder& pcDir)
    {
        common::CallRepSearchDirProc(ceDir);
        // The counterpart folder is read once, before its device folder is walked.
        std::shared_ptr<const PcFolderListing> pcListing;
        if (pcDir.MayExist) {
            // Kept because the PC pass asks for the same folder again and lets it go then.
            pcListing = m_listings != nullptr ? m_listings->Get(pcDir.Path, true)
                                              : std::make_shared<const PcFolderListing>(pcDir.Path);
            // Going on with an empty listing would make every device item look missing on the PC,
            // and in some modes that deletes it from the device. Holding the folder and returning
            // true lets the walk continue with its siblings.
            if (!pcListing->Readable()) {
                HoldUnreadable(pcDir.Path, relDir, PcReason(pcListing->Error()));
                return true;
            }
        }
        const PcFolderListing* pcEntries = pcListing.get();
        const std::string search = common::IncludeTrailingDeviceSeparator(ceDir) + SearchPattern();
        // What this folder's walk adds, so that a listing that breaks off takes it all back.
        const size_t commands = m_job.Commands.size();
        const size_t records = m_job.NewLog.size();
        const size_t issues = m_job.PlanIssues.size();
        const size_t leftovers = m_job.Leftovers.size();
        const size_t held = m_job.HeldKeys.size();
        const int32_t count = m_count;
        // Looked at after the walk, once the listing is known to be complete, so that nothing
        // decided about them has to be taken back.
        std::vector<std::string> setAside;
        bool stopped = false;
        // List also returns true when the visitor ends it, so the stopped flag is what tells a
        // stop from a listing that reached its end.
        const bool listed = device.List(search, [&](const DeviceEntry& entry) {
            if (Stopped()) {
                stopped = true;
                return false;
            }
            if (entry.NameUsable && !(entry.Attributes & ce::FILE_ATTRIBUTE_DIRECTORY) &&
                TemporaryKindOf(entry.Name) == TemporaryKind::SetAside) {
                setAside.push_back(entry.Name);
                return true;
            }
            if (!DeviceItem(device, ceDir, relDir, pcDir, pcEntries, entry)) {
                stopped = true;
                return false;
            }
            return true;
        });
        if (stopped)
            return false;
        if (!listed) {
            // Items the broken listing never reached would look deleted on the device to the PC
            // pass. So all that was added since entry goes, subfolders included: if there were 12
            // commands on entry and 15 now, the list shrinks back to 12, and the folder is held as
            // a whole.
            m_job.Commands.resize(commands);
            m_job.NewLog.resize(records);
            m_job.PlanIssues.resize(issues);
            m_job.Leftovers.resize(leftovers);
            m_job.HeldKeys.resize(held);
            m_count = count;
            HoldUnreadable(ceDir, relDir, "device search failed");
            return true;
        }
        for (const std::string& name : setAside)
            SetAsideLeftover(device, ceDir, relDir, name);
        return true;
    }

    // An old file set aside by a copy that was cut off. When its own name is free it is what the
    // device had there: it goes back, and the name is left alone in this run.
    void SetAsideLeftover(DeviceLister& device, const std::string& ceDir, const std::string& relDir,
                          const std::string& name)
    {
        const std::string original = SetAsideOriginal(name);
        if (original.empty() || !common::IsSinglePcComponent(original) ||
            !common::IsSingleDeviceComponent(original))
            return; // cannot tell what it stood for: kept
        const std::string path = common::JoinDevicePath(ceDir, name);
        const std::string originalPath = common::JoinDevicePath(ceDir, original);
        bool present = false;
        const bool listed = device.List(originalPath, [&](const DeviceEntry& entry) {
            present = present || common::SameTextDeviceCase(entry.Name, original);
            return true;
        });
        if (!listed)
            return; // not known whether the name is free: kept for a later run
        if (present) {
            m_job.Leftovers.push_back({true, path, {}});
            return;
        }
        m_job.Leftovers.push_back({true, path, originalPath});
        const TFilter* filter = FilterFor(original, true);
        const std::string relName = JoinRel(relDir, original);
        const std::string key = filter ? ReplaceExtension(relName, filter->PCExt) : relName;
        if (!m_held.Contains(key))
            Hold(key);
    }

    // A move to the PC copies every device item whatever the PC holds.
    bool LooksUpCounterpart() const { return !(m_job.Path == 2 && m_job.OnewayMode == 2); }

    bool DeviceItem(DeviceLister& device, const std::string& ceDir, const std::string& relDir,
                    const PcFolder& pcDir, const PcFolderListing* pcEntries,
                    const DeviceEntry& entry)
    {
        // Paths are joined only where they are used: most items of a run end as a record entry.
        const std::string& name = entry.Name;
        if (entry.NameUsable && (name == "." || name == ".."))
            return true;
        const bool isDir = (entry.Attributes & ce::FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (entry.NameUsable && !isDir && TemporaryKindOf(name) == TemporaryKind::Staging) {
            m_job.Leftovers.push_back({true, common::JoinDevicePath(ceDir, name), {}});
            return true;
        }
        if (IsTemporaryName(name) || (!isDir && IsConflictName(name)))
            return true;
        const std::string relName = JoinRel(relDir, name);
        // A device file whose exact name the PC has is that file's counterpart, never the
        // converted form of another type.
        size_t sameNameGroup = 0;
        const PcEntry* sameName =
            pcEntries != nullptr ? pcEntries->Find(name, sameNameGroup) : nullptr;
        const TFilter* filter =
            sameName != nullptr && !sameName->IsDir ? nullptr : FilterFor(name, true);
        const std::string convertedName = filter ? ReplaceExtension(name, filter->PCExt) : "";
        const std::string& pcName = filter ? convertedName : name;
        std::string key = filter ? ReplaceExtension(relName, filter->PCExt) : relName;

        // Only items the job covers are planned, or reported.
        if (isDir) {
            if (Excluded(key) || !m_job.RetrieveSubdir)
                return true;
        } else if (!FileWanted(name)) {
            return true;
        }
        if (!entry.NameUsable || !common::IsSinglePcComponent(name) ||
            !common::IsSingleDeviceComponent(name) || !common::IsSinglePcComponent(pcName)) {
            Report(TPlanIssueKind::UnusableName, common::JoinDevicePath(ceDir, name));
            return true;
        }
        if (m_held.Contains(key))
            return true;

        // The counterpart, spelled as the PC has it when it is there.
        size_t twins = sameNameGroup;
        const PcEntry* counterpart = filter == nullptr      ? sameName
                                     : pcEntries != nullptr ? pcEntries->Find(pcName, twins)
                                                            : nullptr;
        if (counterpart != nullptr && twins > 1) {
            HoldTwins(*pcEntries, pcDir.Path, pcName, key);
            return true;
        }
        if (counterpart != nullptr && counterpart->LeftAlone) {
            HoldLeftAlone(common::JoinPcPath(pcDir.Path, counterpart->Name), key);
            return true;
        }

        if (counterpart != nullptr && counterpart->IsDir != isDir && LooksUpCounterpart()) {
            Report(TPlanIssueKind::TypeClash, common::JoinDevicePath(ceDir, name));
            Hold(key);
            return true;
        }

        if (isDir) {
            PcFolder child{common::JoinPcPath(pcDir.Path, name), false};
            if (counterpart != nullptr) {
                child.Path = common::JoinPcPath(pcDir.Path, counterpart->Name);
                child.MayExist = counterpart->IsDir;
            }
            const size_t held = m_job.HeldKeys.size();
            if (!DeviceFolder(device, common::JoinDevicePath(ceDir, name), relName, child))
                return false;
            if (m_job.HeldKeys.size() > held && m_job.HeldKeys[held] == relName)
                return true; // the folder itself could not be read
        }

        const bool lookedUp = LooksUpCounterpart();
        const bool present = lookedUp && counterpart != nullptr;
        const ce::FILETIME pcTime = present ? counterpart->LastWriteTime : ce::FILETIME{};

        const TSideNow ceNow{entry.LastWriteTime, isDir ? storage::kUnknownSize : entry.Size};
        const TSideNow pcNow{pcTime, present && !counterpart->IsDir ? counterpart->Size
                                                                    : storage::kUnknownSize};
        const Decision decision =
            DecideDevice(isDir, present, ceNow, pcNow, key, filter == nullptr);
        const TCommandKind kind = decision.Kind;
        if (kind == ckNone) {
            // A kept pair that still holds is kept for the next run.
            const TLogData* recorded = present ? Recorded(key) : nullptr;
            const ce::FILETIME kept =
                KeptPairHolds(ceNow, recorded) ? recorded->CeTime : ce::FILETIME{};
            Record(std::move(key), pcTime, pcNow.Size, present ? ceNow.Size : storage::kUnknownSize,
                   kept);
            return true;
        }
        TCopyCommand command;
        command.Conflict = decision.Conflict;
        command.CeSeen = {true, true, isDir, ceNow.Size, entry.LastWriteTime};
        command.PCSeen = {lookedUp, present, present && counterpart->IsDir, pcNow.Size, pcTime};
        command.PCPath =
            common::JoinPcPath(pcDir.Path, counterpart != nullptr ? counterpart->Name : pcName);
        command.PCTime = pcTime;
        command.CePath = common::JoinDevicePath(ceDir, name);
        command.CeTime = entry.LastWriteTime;
        command.CeSize = entry.Size;
        command.RelName = std::move(key);
        command.Kind = kind;
        Append(std::move(command), isDir ? nullptr : filter);
        return true;
    }

    // The caller needs all three: a stop ends the walk, while an unreadable folder, already held,
    // only loses its own command and its siblings go on.
    enum class PassResult
    {
        Done,
        Stopped,
        Unreadable
    };

    // Walks one PC folder and, through PcItem, those below it. The listing is let go from the
    // shared store here, since no later pass needs it.
    PassResult PcFolderPass(const std::string& pcDir, const std::string& relDir)
    {
        common::CallRepSearchDirProc(pcDir);
        // Kept for the whole folder: the pass descends while it walks the entries.
        const std::shared_ptr<const PcFolderListing> kept =
            m_listings != nullptr ? m_listings->Get(pcDir, false)
                                  : std::make_shared<const PcFolderListing>(pcDir);
        const PcFolderListing& listing = *kept;
        if (!listing.Readable()) {
            HoldUnreadable(pcDir, relDir, PcReason(listing.Error()));
            return PassResult::Unreadable;
        }
        std::unique_ptr<FilePattern> single;
        if (m_singlePattern)
            single = std::make_unique<FilePattern>(m_job.TargetFile.front());
        for (const PcEntry& entry : listing.Entries()) {
            if (Stopped())
                return PassResult::Stopped;
            // Staging files get past the pattern, because PcItem lists them as leftovers whatever
            // the job's files are called.
            if (single && !single->Matches(entry.Name) &&
                TemporaryKindOf(entry.Name) != TemporaryKind::Staging)
                continue;
            if (!PcItem(listing, pcDir, relDir, entry))
                return PassResult::Stopped;
        }
        return PassResult::Done;
    }

    // PC names equal as the device folds case: the device can keep only one, so neither is
    // touched on either side; each twin after the first is one failed item, every run.
    void HoldTwins(const PcFolderListing& listing, const std::string& pcDir,
                   const std::string& name, const std::string& key)
    {
        const std::vector<const PcEntry*> twins = listing.CaseGroupEntries(name);
        for (size_t i = 1; i < twins.size(); ++i)
            Report(TPlanIssueKind::CaseCollision, common::JoinPcPath(pcDir, twins[i]->Name),
                   common::JoinPcPath(pcDir, twins[0]->Name));
        Hold(key);
    }

    bool PcItem(const PcFolderListing& listing, const std::string& pcDir, const std::string& relDir,
                const PcEntry& entry)
    {
        const std::string& name = entry.Name;
        // A PC name, not a relative name: a backslash in it stays as it is.
        const std::string pcPath = common::IncludeTrailingPcSeparator(pcDir) + name;
        if (!entry.LeftAlone && !entry.IsDir && TemporaryKindOf(name) == TemporaryKind::Staging) {
            m_job.Leftovers.push_back({false, pcPath, {}});
            return true;
        }
        if (IsTemporaryName(name) || (!entry.IsDir && IsConflictName(name)))
            return true;
        const std::string relName = JoinRel(relDir, name);
        if (m_held.Contains(relName))
            return true; // the device pass left it alone, and reported it

        // Only items the job covers are planned, or reported.
        if (entry.IsDir) {
            if (Excluded(relName) || !m_job.RetrieveSubdir)
                return true;
        } else if (!FileWanted(name)) {
            return true;
        }
        // A name the device cannot hold would fail its copy there; a job that only brings files
        // to the PC never puts it on the device.
        if (name.find('\\') != std::string::npos ||
            (m_job.Path != 2 && !common::DeviceCanHoldName(name))) {
            Report(TPlanIssueKind::UnusableName, pcPath);
            return true;
        }
        if (listing.CaseGroupSize(name) > 1) {
            HoldTwins(listing, pcDir, name, relName);
            return true;
        }
        if (entry.LeftAlone) {
            if (!m_seenKeys.Contains(relName))
                HoldLeftAlone(pcPath, relName);
            return true;
        }
        const TFilter* filter = FilterFor(name, false);
        const std::string ceName = filter ? ReplaceExtension(name, filter->CeExt) : name;

        if (entry.IsDir) {
            switch (PcFolderPass(pcPath, relName)) {
            case PassResult::Stopped:
                return false;
            case PassResult::Unreadable:
                return true;
            case PassResult::Done:
                break;
            }
        }

        if (m_seenPcPaths.Contains(pcPath) || m_seenKeys.Contains(relName))
            return true;

        const TSideNow pcNow{entry.LastWriteTime, entry.IsDir ? storage::kUnknownSize : entry.Size};
        const TCommandKind kind = DecidePc(entry.IsDir, pcNow, relName);
        if (kind == ckNone) {
            Record(relName, entry.LastWriteTime, pcNow.Size, storage::kUnknownSize);
            return true;
        }
        TCopyCommand command;
        command.PCSeen = {true, true, entry.IsDir, pcNow.Size, entry.LastWriteTime};
        // The device pass listed the device folder and did not meet the item; a move to the
        // device has no device pass.
        command.CeSeen.Known = !(m_job.Path == 1 && m_job.OnewayMode == 2);
        command.PCPath = pcPath;
        command.PCTime = entry.LastWriteTime;
        command.CePath = common::JoinDevicePath(m_job.CeFolder, JoinRel(relDir, ceName));
        command.RelName = relName;
        command.Kind = kind;
        Append(std::move(command), entry.IsDir ? nullptr : filter);
        return true;
    }

    TJobInfo& m_job;
    const std::atomic<bool>* m_stop;
    // May be null; each pass then reads the folders itself.
    PcListings* m_listings;
    PatternList m_targets;
    PatternList m_exceptions;
    storage::LastLogIndex m_lastLog;
    bool m_singlePattern = false;
    // Starts at zero in each planner, so each pass reports its own commands only.
    int32_t m_count = 0;
    // This set and m_seenKeys are filled at the start of the PC pass and are empty during the
    // device pass.
    CaseInsensitiveSet m_seenPcPaths;
    CaseInsensitiveSet m_seenKeys;
    // Taken over from the job at the start of the PC pass, and extended by Hold in both passes.
    CaseInsensitiveSet m_held;
};

} // namespace

namespace {

// What a failed find means. A library that cannot tell is asked for the whole listing at once,
// which an empty folder gives with nothing in it and an unreadable one refuses.
bool NothingToFind(device::TRapiFunc& api, const std::string& searchPath)
{
    if (const std::optional<ce::DWORD> error = api.CeGetLastError())
        return *error == ce::ERROR_NO_MORE_FILES || *error == ce::ERROR_FILE_NOT_FOUND;
    device::WideBuffer path;
    if (!device::ToWideBuffer(searchPath, path))
        return false;
    ce::DWORD count = 0;
    ce::CE_FIND_DATA* found = nullptr;
    if (api.CeFindAllFiles(path.data(), ce::FAF_NAME, &count, &found) == 0)
        return false;
    // The library allocates the result, so it must be given back through its own call.
    if (found != nullptr)
        api.CeRapiFreeBuffer(found);
    return count == 0;
}

// A library that cannot give the last error leaves no way to tell a broken search from a finished
// one; the listing then counts as complete.
bool ListEnded(device::TRapiFunc& api)
{
    const std::optional<ce::DWORD> error = api.CeGetLastError();
    return !error || *error == ce::ERROR_NO_MORE_FILES;
}

DeviceEntry EntryOf(const ce::CE_FIND_DATA& data)
{
    DeviceEntry entry;
    entry.Attributes = data.dwFileAttributes;
    entry.LastWriteTime = data.ftLastWriteTime;
    entry.Size = static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    entry.NameUsable = device::FromWideBuffer(data.cFileName, entry.Name);
    if (!entry.NameUsable)
        entry.Name = LossyDeviceName(data.cFileName, std::size(data.cFileName));
    return entry;
}

enum class WholeListing
{
    Listed,
    Failed,
    AskEachEntry
};

// The whole folder in one request. An empty answer is left to the entry-by-entry search: over
// remote-API version 1 the reply carries no error, so "nothing there" and "could not look" read
// alike. A library that cannot list at once, or does not say why it did not, is asked entry by
// entry too.
WholeListing ListAtOnce(device::TRapiFunc& api, const device::WideBuffer& path,
                        const std::function<bool(const DeviceEntry&)>& visit)
{
    constexpr ce::DWORD kFields = ce::FAF_NAME | ce::FAF_ATTRIBUTES | ce::FAF_LASTWRITE_TIME |
                                  ce::FAF_SIZE_HIGH | ce::FAF_SIZE_LOW;
    ce::DWORD count = 0;
    ce::CE_FIND_DATA* found = nullptr;
    if (api.CeFindAllFiles(path.data(), kFields, &count, &found) == 0) {
        // Only a reason that says the folder could not be read ends the listing here.
        const std::optional<ce::DWORD> error = api.CeGetLastError();
        const bool askEach =
            !error || *error == ce::ERROR_NO_MORE_FILES || *error == ce::ERROR_FILE_NOT_FOUND ||
            *error == ce::ERROR_NOT_SUPPORTED || *error == ce::ERROR_CALL_NOT_IMPLEMENTED;
        return askEach ? WholeListing::AskEachEntry : WholeListing::Failed;
    }
    if (count == 0 || found == nullptr) {
        if (found != nullptr)
            api.CeRapiFreeBuffer(found);
        return WholeListing::AskEachEntry;
    }
    for (ce::DWORD i = 0; i < count; ++i)
        if (!visit(EntryOf(found[i])))
            break;
    api.CeRapiFreeBuffer(found);
    return WholeListing::Listed;
}

} // namespace

bool RapiDeviceLister::List(const std::string& searchPath,
                            const std::function<bool(const DeviceEntry&)>& visit)
{
    device::WideBuffer path;
    if (!device::ToWideBuffer(searchPath, path))
        return false;
    switch (ListAtOnce(m_api, path, visit)) {
    case WholeListing::Listed:
        return true;
    case WholeListing::Failed:
        return false;
    case WholeListing::AskEachEntry:
        break;
    }
    ce::CE_FIND_DATA data{};
    const ce::HANDLE find = m_api.CeFindFirstFile(path.data(), &data);
    if (find == ce::INVALID_HANDLE_VALUE)
        return NothingToFind(m_api, searchPath);
    bool complete = true;
    for (;;) {
        if (!visit(EntryOf(data)))
            break;
        if (m_api.CeFindNextFile(find, &data) == 0) {
            complete = ListEnded(m_api);
            break;
        }
    }
    m_api.CeFindClose(find);
    return complete;
}

// First half of a planning; the returned count covers this pass only.
int32_t GetCommandByCe(TJobInfo& job, const std::atomic<bool>* stop, DeviceLister& device,
                       PcListings* listings)
{
    JobPlanner planner(job, stop, listings);
    return planner.RunDevicePass(device);
}

int32_t GetCommandByCe(TJobInfo& job, const std::atomic<bool>* stop, device::TRapiFunc& api,
                       PcListings* listings)
{
    RapiDeviceLister lister(api);
    return GetCommandByCe(job, stop, lister, listings);
}

// Second half of a planning, to follow GetCommandByCe on the same job. Passing the same listings
// spares a second read of the PC folders the device pass has kept.
int32_t GetCommandByPC(TJobInfo& job, const std::atomic<bool>* stop, PcListings* listings)
{
    JobPlanner planner(job, stop, listings);
    return planner.RunPcPass();
}

} // namespace tervane::engine
