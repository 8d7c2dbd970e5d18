/*
 * Runs one sample job against a simulated device, first cleanly and then with a fault armed, and
 * checks what each run leaves on disk, in the logs and in the job's record. Prepare has to succeed
 * before RunCase: it builds the starting trees, the planned outcome and the reference run that the
 * checks compare with. RunCase puts the starting trees back, runs once with the fault and twice
 * without it, and checks the state after each run in turn. The checks add text to a shared list of
 * problems instead of stopping, so one case reports its findings together.
 */
#include "fault_matrix.h"

#include "common/messages.h"
#include "engine/conflict_name.h"
#include "engine/file_times.h"
#include "engine/records.h"
#include "engine/transfer.h"
#include "pc_write_faults.h"
#include "sample_tree.h"
#include "storage/ini_file.h"
#include "storage/last_record.h"
#include "storage/log_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>

namespace tervane::faults {

namespace {

// Message numbers for common::GetStr. The checks build the expected texts from the message table,
// so a reworded message needs no change here.
constexpr int kMsgComplete = 1029;
constexpr int kMsgItemsFailed = 1030;
constexpr int kMsgNoChange = 1026;
constexpr int kMsgChangedSincePlan = 1283;
constexpr int kMsgStopped = 1025;
constexpr size_t kProblemsShown = 25;

// Keys into the states of the data folder, not host paths. They spell out the job's name, as does
// the line prefix counted in CheckFaultedRun, so a renamed job has to be changed in both places.
const char* const kJobFileKey = "T/Mirror.jobdat";
const char* const kRecordKey = "T/Mirror.lastrecord";
const char* const kErrorLogKey = "T/Mirror.errorlog";

std::string LastComponent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A copy's temporary file, or the storage layer's file being replaced.
bool IsLeftover(const std::string& path)
{
    // The match covers the whole name and needs both numbers: "Mirror.jobdat.tmp12-3" is a
    // leftover, "Mirror.jobdat.tmp12" is not.
    static const std::regex replacing(R"(.*\.tmp[0-9]+-[0-9]+$)");
    const std::string name = LastComponent(path);
    return engine::IsTemporaryName(name) || std::regex_match(name, replacing);
}

// Collects states without their paths, so that a file which a recycle bin holds under another name
// can still be recognised. Folders are passed over and equal files collapse into one entry.
std::set<std::string> FileVersions(const States& states)
{
    std::set<std::string> versions;
    for (const auto& [path, state] : states) {
        if (state.rfind("file:", 0) == 0)
            versions.insert(state);
    }
    return versions;
}

bool IsEmptyFolder(const States& states, const std::string& path)
{
    const auto next = states.upper_bound(path);
    return StateOf(states, path) == "folder" &&
           (next == states.end() || next->first.rfind(path + "/", 0) != 0);
}

// The record and the commands name items with backslashes, the captured trees with slashes:
// "Sub\a.txt" becomes "Sub/a.txt". Without this step lookups of nested items would miss.
std::string ToTreePath(const std::string& relName)
{
    std::string path = relName;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Moves count as deletions along with the plain ones. RunCase asks this about failed commands to
// decide whether the clean run's outcome can still be demanded; a kind not listed here keeps that
// strict comparison.
bool IsDeletion(engine::TCommandKind kind)
{
    switch (kind) {
    case engine::ckDeletePC:
    case engine::ckDeleteCE:
    case engine::ckRemoveDirPC:
    case engine::ckRemoveDirCE:
    case engine::ckMoveToPC:
    case engine::ckMoveToCE:
    case engine::ckMoveDirToPC:
    case engine::ckMoveDirToCE:
        return true;
    default:
        return false;
    }
}

// The exact text the job should store. With 0 failures it is the completion message, with 2 it is
// a link whose text starts with "2". Both end in the rig's fixed time, which is what makes
// comparing whole strings possible.
std::string ExpectedStatus(int failed)
{
    const std::string text = failed > 0 ? "<A HREF=\"file:///error\">" + std::to_string(failed) +
                                              common::GetStr(kMsgItemsFailed) + "</A>"
                                        : common::GetStr(kMsgComplete);
    return text + FaultRig::kNow;
}

void AddAll(std::vector<std::string>& problems, const std::string& lead,
            const std::vector<std::string>& items)
{
    for (const std::string& item : items)
        problems.push_back(lead + item);
}

// Splits at CR LF, and a final line break adds no empty line: "a", break, "b", break gives two
// lines, and so does the same text without the last break. Empty input gives none, which is how an
// error log without failures counts as 0.
std::vector<std::string> Lines(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos)
            end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        // For a last line without a break, end is the size of the input, so start lands beyond it
        // and the loop ends.
        start = end + 2;
    }
    return lines;
}

} // namespace

const char* JobKindName(JobKind kind)
{
    switch (kind) {
    case JobKind::TwoWay:
        return "TwoWay";
    case JobKind::SyncToDevice:
        return "SyncToDevice";
    case JobKind::SyncToPc:
        return "SyncToPc";
    }
    // Reached just for a value outside the three cases. With no default label in the switch,
    // compilers can warn when a new kind is left out.
    return "?";
}

// Keeps the kind and nothing more; the job and its trees come into being in Prepare.
FaultMatrix::FaultMatrix(JobKind kind) : m_kind(kind) {}

std::string FaultMatrix::PcRoot() const
{
    return m_rig.Temp() + "/pc";
}

std::string FaultMatrix::HostPath(bool onDevice, const std::string& path) const
{
    return (onDevice ? DeviceJobHost() : PcRoot()) + "/" + path;
}

std::string FaultMatrix::DeviceJobHost() const
{
    return m_rig.DeviceHost() + "/Sync";
}

// The folders whose writes are counted in the clean run. A fault placed by those counts has to
// watch the same folders, or its numbers would point at other writes.
std::vector<std::string> FaultMatrix::PcWriteFolders() const
{
    return {PcRoot(), m_rig.DataDir()};
}

// Lists host paths, the root first, from the trees captured by Prepare. Before Prepare it gives
// the root alone, and folders that a later run makes are not in it.
std::vector<std::string> FaultMatrix::PcFolders() const
{
    std::vector<std::string> folders{PcRoot()};
    for (const auto& [path, item] : m_preparedTrees.Pc) {
        if (item.Kind == TreeItem::Type::Folder)
            folders.push_back(PcRoot() + "/" + path);
    }
    return folders;
}

// Reads the device from its root and not just the job's folder, so that Restore puts the device's
// recycle folder back too.
FaultMatrix::Trees FaultMatrix::CaptureTrees() const
{
    return {ReadTree(PcRoot()), ReadTree(m_rig.DeviceHost()), ReadTree(m_rig.DataDir()),
            ReadTree(m_rig.TrashFolder())};
}

// The single device tree is split into the job's folder and the recycle folder. Paths in the first
// are relative to the job's folder, so they line up with the PC paths when the sides are compared.
FaultMatrix::Snapshot FaultMatrix::SnapshotOf(const Trees& trees)
{
    return {StatesOf(trees.Pc), StatesOf(trees.Device, "Sync"), StatesOf(trees.Device, "Recycle"),
            StatesOf(trees.Data), StatesOf(trees.Trash)};
}

FaultMatrix::Snapshot FaultMatrix::Capture() const
{
    return SnapshotOf(CaptureTrees());
}

// The data folder goes back together with the two sides. It holds the job's record, and a record
// from another case would make the next run plan different commands.
void FaultMatrix::Restore(const Trees& trees)
{
    WriteTree(PcRoot(), trees.Pc);
    WriteTree(m_rig.DeviceHost(), trees.Device);
    WriteTree(m_rig.DataDir(), trees.Data);
    WriteTree(m_rig.TrashFolder(), trees.Trash);
}

// Runs the job three times: on equal sides to obtain a record, on changed sides as the reference,
// and once more to see that nothing is left to do. On false the failure has been reported already,
// and RunCase has no sound base to compare with.
bool FaultMatrix::Prepare()
{
    if (!m_rig.Ready()) {
        ADD_FAILURE() << "the simulated device did not start";
        return false;
    }
    SampleSides sides = SampleBase();
    WriteTree(PcRoot(), sides.Pc);
    WriteTree(DeviceJobHost(), sides.Device);
    WriteTree(m_rig.DeviceHost() + "/Recycle", {});
    const JobKind kind = m_kind;
    m_rig.AddJob(kJobName, PcRoot(), kDeviceJobFolder, [kind](storage::JobSettings& s) {
        s.Path = kind == JobKind::TwoWay         ? storage::kPathBoth
                 : kind == JobKind::SyncToDevice ? storage::kPathPcToCe
                                                 : storage::kPathCeToPc;
        s.OnewayMode = storage::kOnewaySync;
        // Both ways through the recycle bins, to the device without them, so that every
        // replacing path is walked.
        s.PCRecycle = kind != JobKind::SyncToDevice;
        // Taken together, TwoWay uses both bins, SyncToPc the PC one alone and SyncToDevice
        // neither.
        s.CeRecycle = kind == JobKind::TwoWay;
        s.CeRecycleFolder = kDeviceRecycleFolder;
    });

    // The sides were in step once: the job holds that record.
    const RunRecord first = m_rig.Run();
    if (first.Summary.Forced || !first.Commands.empty() ||
        first.LastStatus() != ExpectedStatus(0)) {
        ADD_FAILURE() << "the sides in step should need nothing; status " << first.LastStatus();
        return false;
    }
    // The changes must come after the first run, since they are to differ from the record it
    // stored. The trees captured next therefore hold changed sides with the older record, and each
    // case starts from there.
    ApplySampleChanges(sides);
    WriteTree(PcRoot(), sides.Pc);
    WriteTree(DeviceJobHost(), sides.Device);
    m_preparedTrees = CaptureTrees();
    m_prepared = SnapshotOf(m_preparedTrees);
    std::vector<storage::TLogData> record;
    storage::ReadLastLog(record, storage::IniFile(m_rig.JobFile(kJobName)));
    // Names stay as the record spells them, with backslashes, because CheckRecords looks them up
    // before converting them.
    for (const storage::TLogData& entry : record)
        m_preparedRecord.emplace(entry.Name, engine::FileTimeToU64(entry.Time));

    // The clean run: where its commands and waits are, and what it leaves.
    int command = 0;
    // Command numbers start at 1. When command 3 starts, the list grows to three entries, and its
    // waits are counted at index 2; a command that never waits keeps its 0.
    m_rig.OnCommandStarted = [&](int number, const engine::TCopyCommand&) {
        command = number;
        m_reference.WaitsPerCommand.resize(static_cast<size_t>(number), 0);
    };
    m_rig.OnSleep = [&](uint32_t) {
        // Waits before the first command belong to no command and are left out of the total as
        // well.
        if (command > 0) {
            ++m_reference.WaitsPerCommand[static_cast<size_t>(command - 1)];
            ++m_reference.TotalWaits;
        }
    };
    CountPcWrites(PcWriteFolders());
    m_reference.Record = m_rig.Run();
    DisarmPcWriteFault();
    m_reference.PcWrites = PcWritesCounted();
    // The hooks refer to a local variable of this function and must be gone before it returns.
    // Clearing them here also keeps the later check run from adding to the reference counts.
    m_rig.OnCommandStarted = nullptr;
    m_rig.OnSleep = nullptr;
    // Captured before any further run: this is the outcome that faulted runs are measured against.
    m_planned = Capture();

    std::vector<std::string> problems;
    const RunRecord& reference = m_reference.Record;
    // A clean run without commands is a failure too, because the fault cases would then have
    // nothing to interrupt.
    if (reference.Summary.Forced || reference.Failed() != 0 || reference.Commands.empty())
        problems.push_back("the clean run failed: " + reference.LastStatus());
    CheckInStep(m_planned, "after the clean run", false, problems);
    // The clean run has to pass the same checks as a faulted one, with no edits and no allowance
    // for a device that went away. Otherwise a faulty check would show up as a problem in each
    // case.
    CheckFaultedRun({"clean", nullptr, false}, {}, m_planned, reference, problems);
    const RunRecord again = m_rig.Run();
    if (!again.Commands.empty())
        problems.push_back("a run after the clean run found " +
                           std::to_string(again.Commands.size()) + " commands");
    for (const std::string& problem : problems)
        ADD_FAILURE() << problem;
    return problems.empty();
}

// Runs one case and returns its faulted run, so the caller can look at it further. Problems are
// reported as a non-fatal test failure, which lets the caller go on with the next case.
RunRecord FaultMatrix::RunCase(const FaultCase& faultCase, const UserEdits& edits)
{
    Restore(m_preparedTrees);
    if (faultCase.Arm)
        faultCase.Arm(m_rig);
    const RunRecord run = m_rig.Run();
    // Whatever the case armed is withdrawn before the second run, which is meant to show recovery
    // without the fault. Hooks set by the case go as well, since they could interfere with that
    // run.
    m_rig.OnCommandStarted = nullptr;
    m_rig.OnSleep = nullptr;
    DisarmPcWriteFault();
    DisarmPcFolderFault();
    m_rig.ClearDeviceFaults();
    std::vector<std::string> problems;
    if (!m_rig.Plug())
        problems.push_back("the device did not come back");
    // The capture must be taken before the second run, which repairs the very state examined here.
    CheckFaultedRun(faultCase, edits, Capture(), run, problems);

    // With the fault gone, one run brings the sides in step and the next finds nothing.
    const RunRecord second = m_rig.Run();
    const Snapshot repaired = Capture();
    if (second.Summary.Forced || second.Failed() != 0 || second.Summary.ItemsRefused != 0)
        problems.push_back("the second run did not complete: " + second.LastStatus());
    // A user's edit may have changed the source side of a one-way job, so with edits the source is
    // not required to be unchanged.
    CheckInStep(repaired, "after the second run", edits.Any(), problems);
    for (const States* states :
         {&repaired.Pc, &repaired.Device, &repaired.Recycle, &repaired.Data, &repaired.Trash}) {
        for (const auto& [path, state] : *states) {
            if (IsLeftover(path))
                problems.push_back("left after the second run: " + path);
        }
    }
    const bool deletionFailed =
        std::any_of(run.Commands.begin(), run.Commands.end(), [](const FinishedCommand& c) {
            return !c.Succeeded && IsDeletion(c.Command.Kind);
        });
    // An item whose deletion failed is not in the record and comes back; otherwise nothing was
    // given up, so the outcome is the clean run's.
    if (!deletionFailed && !edits.Any())
        CheckLikeCleanRun(repaired, problems);
    const RunRecord third = m_rig.Run();
    // The no-change message may stand anywhere among the statuses shown; it need not be the last
    // one.
    if (!third.Commands.empty() || third.Summary.ItemsRefused != 0 ||
        std::find(third.Statuses.begin(), third.Statuses.end(),
                  common::GetStr(kMsgNoChange) + FaultRig::kNow) == third.Statuses.end())
        problems.push_back(
            "the third run found " + std::to_string(third.Commands.size()) + " commands: " +
            (third.Commands.empty() ? std::string() : third.Commands.front().SessionLine));

    // One failure gathers the whole case. With 30 problems it prints 25 and then "... 5 more".
    if (!problems.empty()) {
        std::string text;
        for (size_t i = 0; i < problems.size() && i < kProblemsShown; ++i)
            text += "\n  " + problems[i];
        if (problems.size() > kProblemsShown)
            text += "\n  ... " + std::to_string(problems.size() - kProblemsShown) + " more";
        ADD_FAILURE() << JobKindName(m_kind) << ", " << faultCase.Name << ":" << text;
    }
    return run;
}

// Judges the state straight after a run, before any repair. It reads edited files and the job's
// files from disk as well as from the capture, so nothing may run between the capture and this
// call.
void FaultMatrix::CheckFaultedRun(const FaultCase& faultCase, const UserEdits& edits,
                                  const Snapshot& after, const RunRecord& run,
                                  std::vector<std::string>& problems) const
{
    const Snapshot& before = m_prepared;
    // Each item as it was or as planned: never partial, never missing unless deleted.
    const auto checkSide = [&](const char* side, const States& was, const States& planned,
                               const States& now, const std::vector<std::string>& edited) {
        // The union of the three states brings in items that vanished and items that nobody
        // planned, not just those still there.
        std::set<std::string> paths;
        for (const States* states : {&was, &planned, &now}) {
            for (const auto& [path, state] : *states)
                paths.insert(path);
        }
        for (const std::string& path : paths) {
            if (IsLeftover(path))
                continue;
            if (std::find(edited.begin(), edited.end(), path) != edited.end())
                continue; // the user's version: checked below
            // For a new file the allowed states are "absent" and the planned file; a half-written
            // one equals neither and is reported.
            const std::string state = StateOf(now, path);
            if (state != StateOf(was, path) && state != StateOf(planned, path))
                problems.push_back(std::string(side) + " " + path + " is " + state + ", was " +
                                   StateOf(was, path) + ", planned " + StateOf(planned, path));
        }
    };
    checkSide("PC", before.Pc, m_planned.Pc, after.Pc, edits.Pc);
    checkSide("device", before.Device, m_planned.Device, after.Device, edits.Device);
    // An edit made after the plan is never overwritten, deleted or sent to a bin.
    for (const bool onDevice : {false, true}) {
        for (const std::string& path : onDevice ? edits.Device : edits.Pc) {
            if (ReadBytes(HostPath(onDevice, path)) != kUserEdit)
                problems.push_back(std::string(onDevice ? "device " : "PC ") + path +
                                   " lost the edit made after the plan");
        }
    }

    // No temporary file, except on a device that went away in the middle of a copy.
    const auto checkLeftovers = [&](const char* where, const States& states, bool allowed) {
        for (const auto& [path, state] : states) {
            if (IsLeftover(path) && !allowed)
                problems.push_back(std::string("left in the ") + where + ": " + path);
        }
    };
    checkLeftovers("PC folder", after.Pc, false);
    // The allowance ends with the second run, after which RunCase accepts no leftover in any
    // captured folder.
    checkLeftovers("device folder", after.Device, faultCase.Unplugs);
    checkLeftovers("device recycle folder", after.Recycle, false);
    checkLeftovers("data folder", after.Data, false);
    checkLeftovers("trash", after.Trash, false);
    for (const auto& [path, state] : after.Data) {
        if (path.rfind("Temp/", 0) == 0)
            problems.push_back("left in the working folder: " + path);
    }

    // What the recycle bins gained are whole versions of files that were there.
    const auto checkRecycled = [&](const char* where, const States& was, const States& bin,
                                   const States& source) {
        // Just paths new to the bin are examined. Each file there must equal some file its side
        // held before the run, whatever name it has now, so a truncated copy is noticed.
        const std::set<std::string> versions = FileVersions(source);
        for (const auto& [path, state] : bin) {
            if (state.rfind("file:", 0) == 0 && was.count(path) == 0 && versions.count(state) == 0)
                problems.push_back(std::string(where) + " holds an unknown version: " + path);
        }
    };
    checkRecycled("trash", before.Trash, after.Trash, before.Pc);
    checkRecycled("device recycle folder", before.Recycle, after.Recycle, before.Device);

    CheckRecords(after, run, problems);

    // The session: one line per command or refused item, and how it ended.
    if (run.Summary.SessionLogWritten) {
        const auto commandLines =
            std::count_if(run.SessionLines.begin(), run.SessionLines.end(),
                          [](const std::string& line) { return line.rfind("'Mirror','", 0) == 0; });
        // With 5 commands, 1 refused item and no record failure, 6 lines are due. Refused items
        // and record failures have lines of their own although they are not among the commands.
        if (static_cast<size_t>(commandLines) !=
            run.Commands.size() + static_cast<size_t>(run.Summary.ItemsRefused) +
                static_cast<size_t>(run.Summary.RecordFailures))
            problems.push_back("session log: " + std::to_string(commandLines) +
                               " command lines for " + std::to_string(run.Commands.size()) +
                               " commands");
        const bool forcedLine = std::find(run.SessionLines.begin(), run.SessionLines.end(),
                                          "-,-,Forced termination") != run.SessionLines.end();
        // Compared both ways: a stopped run without the line is as wrong as a finished run with
        // it.
        if (forcedLine != run.Summary.Forced)
            problems.push_back("session log: forced termination line does not match the run");
        if (run.SessionLines.empty() || run.SessionLines.back() != "[-SessionEnd-]")
            problems.push_back("session log: no end line");
    } else if (run.ErrorBoxes.empty()) {
        // A session log that could not be written is accepted as long as an error box told the
        // user.
        problems.push_back("the session log was not written and nobody was told");
    }
}

// Checks the job's stored files by two sets of rules. A job that was not done must leave its
// record alone, while a finished one must have status, error log and record agree with its
// failures.
void FaultMatrix::CheckRecords(const Snapshot& after, const RunRecord& run,
                               std::vector<std::string>& problems) const
{
    // Compares with the prepared state; a file missing both then and now counts as the same.
    const auto same = [&](const char* key) {
        return StateOf(m_prepared.Data, key) == StateOf(after.Data, key);
    };
    if (run.Summary.JobsExecuted == 0) {
        // A stopped job keeps the record of its previous run. The status the window showed is
        // stored, and the error log holds what failed before the stop (kept when nothing did).
        if (!same(kRecordKey))
            problems.push_back(std::string(kRecordKey) + " changed although the job was not done");
        const std::string stopped = common::GetStr(kMsgStopped) + FaultRig::kNow;
        const std::string status =
            storage::IniFile(m_rig.JobFile(kJobName)).ReadStr("JobData", "LastStatus", "-");
        // If the window last showed the stop message, the job file must hold that message. After
        // any other last status the job file must be unchanged.
        if (run.LastStatus() == stopped ? status != stopped : !same(kJobFileKey))
            problems.push_back("LastStatus is '" + status + "' after a stop shown as '" +
                               run.LastStatus() + "'");
        const int failed = run.Failed();
        const size_t lines = Lines(ReadBytes(m_rig.JobFile(kJobName, ".errorlog"))).size();
        // With no failures the log of the previous run must still be there unchanged; with 2
        // failures it must hold 2 lines.
        if (failed == 0 ? !same(kErrorLogKey) : lines != static_cast<size_t>(failed))
            problems.push_back("the error log holds " + std::to_string(lines) + " lines for " +
                               std::to_string(failed) + " failures before the stop");
        if (!run.Summary.Forced)
            problems.push_back("the job was neither done nor stopped");
        return;
    }
    if (run.Summary.Forced)
        problems.push_back("the job was done, yet the run counts as stopped");

    // A record that could not be saved is a failure of the job too.
    const int failed = run.Failed() + run.Summary.ItemsRefused + run.Summary.RecordFailures;
    // A failed save loosens the three checks below: each file may then be the old one instead of
    // the new.
    const bool saveFailed = run.Summary.SaveFailures > 0;
    if (saveFailed && run.ErrorBoxes.empty())
        problems.push_back("a save failed and nobody was told");
    const std::string jobFile = m_rig.JobFile(kJobName);

    // Status: the expected one, or (after a refused save) the old file as it was.
    const std::string status = storage::IniFile(jobFile).ReadStr("JobData", "LastStatus", "-");
    if (status != ExpectedStatus(failed) && !(saveFailed && same(kJobFileKey)))
        problems.push_back("LastStatus is '" + status + "', expected '" + ExpectedStatus(failed) +
                           "'");

    // Error log: one line per failure, none without failures.
    const size_t lines = Lines(ReadBytes(m_rig.JobFile(kJobName, ".errorlog"))).size();
    if (lines != static_cast<size_t>(failed) && !(saveFailed && same(kErrorLogKey)))
        problems.push_back("the error log holds " + std::to_string(lines) + " lines for " +
                           std::to_string(failed) + " failures");

    // Record: an entry with a time claims the item was in step; failed items carry none.
    if (saveFailed && (same(kRecordKey) || after.Data.count(kRecordKey) == 0))
        return;
    std::vector<storage::TLogData> record;
    storage::ReadLastLog(record, storage::IniFile(jobFile));
    std::map<std::string, bool> zeroTime;
    for (const storage::TLogData& entry : record) {
        const std::string path = ToTreePath(entry.Name);
        const bool zero = storage::FileTimeToDateTime(entry.Time) <= 0.0;
        // Filled before kept entries are skipped, because the loop over failed commands further
        // down needs those as well.
        zeroTime.emplace(path, zero);
        // Kept as it was: the run left the item alone (a folder it could not read).
        if (m_preparedRecord.count({entry.Name, engine::FileTimeToU64(entry.Time)}) != 0)
            continue;
        const std::string pc = StateOf(after.Pc, path);
        const std::string device = StateOf(after.Device, path);
        // An entry with a time needs the item present and equal on both sides. Being absent from
        // both is not enough, though the two states would match.
        if (!zero && (pc == "absent" || pc != device))
            problems.push_back("the record holds " + path + " as in step, but PC has " + pc +
                               " and device " + device);
    }
    const std::string changedSincePlan = common::GetStr(kMsgChangedSincePlan);
    for (const FinishedCommand& command : run.Commands) {
        if (command.Succeeded || !engine::IsRecordedKind(command.Command.Kind))
            continue;
        // Left for the next run: the record keeps what it had for it.
        if (command.SessionLine.find(changedSincePlan) != std::string::npos)
            continue;
        const auto it = zeroTime.find(ToTreePath(command.Command.RelName));
        // A failed item must be in the record with a zero time; having no entry at all is a
        // problem too.
        if (it == zeroTime.end() || !it->second)
            problems.push_back("the failed item " + command.Command.RelName +
                               " is not recorded as failed");
    }
}

// Compares the two sides with each other and, for one-way jobs, the source with its prepared
// state. TwoWay has no source side, so for it the comparison of the sides is all.
void FaultMatrix::CheckInStep(const Snapshot& state, const char* when, bool sourceEdited,
                              std::vector<std::string>& problems) const
{
    // A conflict's kept copy stays on its own side.
    const auto withoutConflictCopies = [](const States& states) {
        States kept;
        for (const auto& [path, item] : states) {
            // For a path without a slash, rfind gives npos and adding 1 wraps to 0, so the whole
            // path is taken as the name.
            if (!engine::IsConflictName(path.substr(path.rfind('/') + 1)))
                kept.emplace(path, item);
        }
        return kept;
    };
    AddAll(problems, std::string("not in step ") + when + ": ",
           Differences(withoutConflictCopies(state.Pc), withoutConflictCopies(state.Device)));
    if (sourceEdited)
        return;
    if (m_kind == JobKind::SyncToDevice)
        AddAll(problems, std::string("the PC source changed ") + when + ": ",
               Differences(m_prepared.Pc, state.Pc));
    else if (m_kind == JobKind::SyncToPc)
        AddAll(problems, std::string("the device source changed ") + when + ": ",
               Differences(m_prepared.Device, state.Device));
}

// Stricter than the check after the faulted run: an item still in its earlier state no longer
// passes. It looks at the two sides alone, as the bins and the data folder may differ after an
// extra run.
void FaultMatrix::CheckLikeCleanRun(const Snapshot& state, std::vector<std::string>& problems) const
{
    // But for one thing: a folder whose content an interrupted run changed carries a new time,
    // and a PC folder newer than its record is kept (made again on the device) rather than
    // removed, so it may stay, empty, on both sides.
    const auto keptEmpty = [&](const std::string& path) {
        return StateOf(m_planned.Pc, path) == "absent" && IsEmptyFolder(state.Pc, path) &&
               IsEmptyFolder(state.Device, path);
    };
    for (const std::string& path : AllPaths(m_planned.Pc, state.Pc)) {
        if (StateOf(m_planned.Pc, path) != StateOf(state.Pc, path) && !keptEmpty(path))
            problems.push_back("PC differs from the clean run: " + path + " is " +
                               StateOf(state.Pc, path));
    }
    for (const std::string& path : AllPaths(m_planned.Device, state.Device)) {
        if (StateOf(m_planned.Device, path) != StateOf(state.Device, path) && !keptEmpty(path))
            problems.push_back("device differs from the clean run: " + path + " is " +
                               StateOf(state.Device, path));
    }
}

} // namespace tervane::faults
