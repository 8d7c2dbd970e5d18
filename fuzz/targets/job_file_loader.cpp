// A job file from any bytes: loading with either set of defaults never fails, the editor's save
// reads back as it was loaded, the run's reading of filters and timing holds together, and
// planning the job over a small fixed tree never leaves the job's folders.
#include "fuzz_support.h"
#include "fuzz_targets.h"

#include "engine/pattern_match.h"
#include "engine/planner.h"
#include "storage/ini_file.h"
#include "storage/job_file.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace tervane::fuzz {

namespace {

// The longest value that is read back, fences included.
constexpr size_t kMaxValueBytes = 2047;
constexpr const char* kDeviceFolder = "\\Sync";

// The device side of the plan: a fixed tree below \Sync, with names a device may well show.
class FixedDevice final : public engine::DeviceLister
{
public:
    FixedDevice()
    {
        // The same time as the a.txt entry of LastLog in PlanOverFixedTree, so that file counts as
        // unchanged on the device; change both together.
        const ce::FILETIME time{0x2A3B4C00, 0x01DA3D00};
        const auto add = [&](const std::string& folder, const std::string& name, bool isFolder) {
            engine::DeviceEntry entry;
            entry.Name = name;
            entry.Attributes = isFolder ? ce::FILE_ATTRIBUTE_DIRECTORY : ce::FILE_ATTRIBUTE_ARCHIVE;
            entry.LastWriteTime = time;
            m_folders[folder].push_back(entry);
        };
        // Among these are a name holding the PC's separator, one of three dots that is no parent
        // reference, and a UTF-8 one. B.TXT differs from the PC's b.txt only in case, and
        // only_dev.txt has no partner there.
        for (const char* name : {"a.txt", "B.TXT", "doc.md", "x y.dat", "only_dev.txt", "a/b",
                                 "...", "\xC3\xBCn\xC3\xAF.txt"})
            add("\\Sync", name, false);
        add("\\Sync", "sub", true);
        add("\\Sync\\sub", "c.txt", false);
        add("\\Sync\\sub", "deep", true);
        add("\\Sync\\sub\\deep", "d.bin", false);
    }

    // Splits the search path at its last backslash, so "\Sync\sub\*.*" asks for "*.*" in
    // "\Sync\sub". The result is false only for a folder outside the tree; a visitor that stops
    // early still gets true.
    bool List(const std::string& searchPath,
              const std::function<bool(const engine::DeviceEntry&)>& visit) override
    {
        const size_t slash = searchPath.rfind('\\');
        const std::string folder = slash == std::string::npos ? "" : searchPath.substr(0, slash);
        // Without a backslash, slash is npos and adding 1 wraps to 0, so the whole text becomes
        // the wildcard.
        const std::string wildcard = searchPath.substr(slash + 1);
        const auto it = m_folders.find(folder.empty() ? "\\" : folder);
        if (it == m_folders.end())
            return false;
        // The folder's own entry comes first and skips the pattern test, so the planner has to
        // cope with it in each listing.
        engine::DeviceEntry dot;
        dot.Name = ".";
        dot.Attributes = ce::FILE_ATTRIBUTE_DIRECTORY;
        if (!visit(dot))
            return true;
        const engine::FilePattern pattern(wildcard);
        for (const engine::DeviceEntry& entry : it->second) {
            // "*.*" bypasses the matcher, so names without a dot, such as sub, are listed however
            // the matcher treats that pattern.
            if (wildcard != "*.*" && !pattern.Matches(entry.Name))
                continue;
            if (!visit(entry))
                break;
        }
        return true;
    }

private:
    std::map<std::string, std::vector<engine::DeviceEntry>> m_folders;
};

// The PC side: a fixed tree, made once.
const std::string& PcTree()
{
    // Built by the first call and shared by the inputs that follow, so planning must leave the
    // tree as it is.
    static const std::string root = [] {
        const std::string folder = ScratchFolder() + "/pc";
        std::filesystem::create_directories(folder + "/sub/deep");
        for (const char* name : {"a.txt", "A.TXT", "b.txt", "doc.md", "x y.dat", "only_pc.txt",
                                 "sub/c.txt", "sub/deep/d.bin"})
            WriteFile(folder + "/" + name, name);
        return folder;
    }();
    return root;
}

std::string Stored(std::string text)
{
    // What a text is once written and read again: line breaks become blanks, and a text too
    // long for the readable length keeps its opening fence and loses its end.
    for (char& c : text) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    // Two fences leave 2045 bytes for the text. A text of 2046 bytes takes 2048 when fenced, and
    // the cut at 2047 drops the closing fence, so the opening one stays as part of the value: one
    // fence byte and 2046 of text.
    if (text.size() > kMaxValueBytes - 2)
        text = "\xA2" + text.substr(0, kMaxValueBytes - 1);
    return text;
}

// Each item is a value of its own, so the length limit applies per item and not to the list.
std::vector<std::string> Stored(std::vector<std::string> list)
{
    for (std::string& item : list)
        item = Stored(item);
    return list;
}

// Compares field by field. A setting added to JobSettings must be added here too, or its way
// through save and reload goes unchecked.
bool SameSettings(const storage::JobSettings& a, const storage::JobSettings& b)
{
    return a.PCFolder == b.PCFolder && a.CeFolder == b.CeFolder && a.TargetFile == b.TargetFile &&
           a.Exceptions == b.Exceptions && a.ExceptDir == b.ExceptDir &&
           a.SyncTiming == b.SyncTiming && a.Path == b.Path && a.OnewayMode == b.OnewayMode &&
           a.RetrieveSubdir == b.RetrieveSubdir && a.Index == b.Index &&
           a.PCRecycle == b.PCRecycle && a.CeRecycle == b.CeRecycle &&
           a.CeRecycleFolder == b.CeRecycleFolder &&
           a.DialogImmediatelyBefore == b.DialogImmediatelyBefore && a.UseFilter == b.UseFilter &&
           a.ControlFilterMessage == b.ControlFilterMessage && a.Filters == b.Filters;
}

// The folder itself does not count as below. For "\Sync", "\Sync\a" passes, "\Sync\" is too short,
// and "\Sync2\a" fails because the separator is not where the folder's name ends.
bool Below(const std::string& path, const std::string& folder, char separator)
{
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == separator;
}

// Looks at whole components only: "a\.." is caught, while the device's "..." is an ordinary name.
bool HasDotComponent(const std::string& path, char separator)
{
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(separator, start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "." || part == "..")
            return true;
        start = end + 1;
    }
    return false;
}

// Takes the rules from the input but both folders from the fixed trees, so the folders named in a
// fuzzed job file are not the ones walked.
void PlanOverFixedTree(const storage::JobSettings& settings)
{
    engine::TJobInfo job;
    job.Name = "Fuzzed";
    job.PCFolder = PcTree();
    job.CeFolder = kDeviceFolder;
    job.TargetFile = settings.TargetFile;
    job.Exceptions = settings.Exceptions;
    job.ExceptDir = settings.ExceptDir;
    job.Path = settings.Path;
    job.OnewayMode = settings.OnewayMode;
    job.RetrieveSubdir = settings.RetrieveSubdir;
    job.PCRecycle = settings.PCRecycle;
    job.CeRecycle = settings.CeRecycle;
    job.CeRecycleFolder = settings.CeRecycleFolder;
    if (settings.UseFilter) {
        for (const std::string& entry : settings.Filters) {
            storage::FilterEntry parsed;
            // Only filters usable in the job's own direction reach the plan; the others are left
            // out.
            if (storage::ClassifyFilterForRun(entry, settings.Path, parsed) ==
                storage::FilterUse::Use)
                job.Filters.push_back(
                    {parsed.PCToCeFilter, parsed.CeToPCFilter, parsed.PCExt, parsed.CeExt});
        }
    }
    // The record covers a file present on both sides, a folder with a zero time, and a name that
    // neither side has any more.
    job.LastLog = {{"a.txt", {0x2A3B4C00, 0x01DA3D00}}, {"sub", {0, 0}}, {"gone.txt", {1, 1}}};

    FixedDevice device;
    engine::GetCommandByCe(job, nullptr, device);
    engine::GetCommandByPC(job, nullptr);
    for (const engine::TCopyCommand& command : job.Commands) {
        // The test relies on the order of the enumeration; a kind added outside these two ends
        // would trip it.
        Require(command.Kind >= engine::ckMakeDirPC && command.Kind <= engine::ckMoveDirToCE,
                "a planned command has a kind");
        // Has to come before the substr below: a path that passes is longer than the folder and
        // its separator, so the offset is within the string.
        Require(Below(command.PCPath, job.PCFolder, '/'), "PC paths stay in the job's folder");
        Require(Below(command.CePath, job.CeFolder, '\\'), "device paths stay in the job's folder");
        Require(!HasDotComponent(command.PCPath.substr(job.PCFolder.size() + 1), '/'),
                "no PC path climbs out");
        Require(!HasDotComponent(command.RelName, '\\'), "no record key climbs out");
    }
}

} // namespace

int JobFileLoader(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string path = ScratchFolder() + "/fuzzed.jobdat";
    // Replaces the previous input's file whole, so no input sees another's bytes.
    WriteFile(path, text);
    storage::IniFile jobFile(path);

    const storage::JobSettings run = storage::LoadJobSettings(jobFile, storage::JobDefaults::Run);
    Require(!run.TargetFile.empty(), "the run always has target patterns");
    Require(run.Path >= 0 && run.Path <= 2 && run.OnewayMode >= 0 && run.OnewayMode <= 2 &&
                run.SyncTiming >= 0 && run.SyncTiming <= 2,
            "codes are in range");
    Require(!run.CeRecycle || (!run.CeRecycleFolder.empty() && run.CeRecycleFolder.back() == '\\'),
            "a device recycle folder ends with a backslash");
    const storage::JobData summary = storage::LoadJobData(jobFile, "Fuzzed");
    Require(summary.Path != storage::kPathBoth || summary.OnewayMode == storage::kOnewayMissing,
            "two-way jobs have no one-way style");
    // The answers are not checked; the calls only have to return on any input.
    storage::TakesPartInAutomaticRun(jobFile, true);
    storage::TakesPartInAutomaticRun(jobFile, false);
    for (const std::string& entry : run.Filters) {
        storage::FilterEntry parsed;
        // An entry split at TAB may hold DEL in a field; written with DEL it cannot read back
        // the same, and the editor then reports it as broken.
        if (storage::ParseFilterEntry(entry, parsed) &&
            (parsed.PCExt + parsed.CeExt + parsed.PCToCeFilter + parsed.CeToPCFilter)
                    .find(storage::kFilterSeparator) == std::string::npos) {
            storage::FilterEntry again;
            Require(storage::ParseFilterEntry(storage::FormatFilterEntry(parsed), again) &&
                        again.PCExt == parsed.PCExt && again.CeExt == parsed.CeExt &&
                        again.PCToCeFilter == parsed.PCToCeFilter &&
                        again.CeToPCFilter == parsed.CeToPCFilter,
                    "a filter entry reads back as formatted");
        }
        // Tries each direction code a job can have, whatever the job itself says.
        for (int32_t direction = 0; direction <= 2; ++direction)
            storage::ClassifyFilterForRun(entry, direction, parsed);
    }
    // The names cover a missing extension, a leading dot, a double extension and an empty name;
    // here too only returning matters.
    const engine::PatternList targets(run.TargetFile);
    for (const char* name : {"a.txt", "README", ".hidden", "x.tar.gz", ""})
        targets.Matches(name);
    PlanOverFixedTree(run);

    // The editor's save reads back as it was loaded.
    const storage::JobSettings editor =
        storage::LoadJobSettings(jobFile, storage::JobDefaults::Editor);
    const std::string savedPath = ScratchFolder() + "/saved.jobdat";
    // The save must start without a file, or keys left by the previous input could be read back as
    // this one's.
    RemoveFile(savedPath);
    storage::IniFile saved(savedPath);
    storage::SaveJobSettings(saved, editor);
    // Writing changes some texts, so the reload is compared with what the loaded settings become
    // once stored, not with the settings themselves.
    storage::JobSettings expected = editor;
    expected.PCFolder = Stored(expected.PCFolder);
    expected.CeFolder = Stored(expected.CeFolder);
    expected.CeRecycleFolder = Stored(expected.CeRecycleFolder);
    expected.TargetFile = Stored(expected.TargetFile);
    expected.Exceptions = Stored(expected.Exceptions);
    expected.ExceptDir = Stored(expected.ExceptDir);
    expected.Filters = Stored(expected.Filters);
    // With filters switched off, the reload is expected to give neither the filter list nor its
    // message flag, whatever was loaded.
    if (!expected.UseFilter) {
        expected.ControlFilterMessage = false;
        expected.Filters.clear();
    }
    const storage::JobSettings reloaded =
        storage::LoadJobSettings(saved, storage::JobDefaults::Editor);
    Require(SameSettings(expected, reloaded), "the editor's save reads back as loaded");
    return 0;
}

} // namespace tervane::fuzz
