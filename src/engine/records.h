// The records a run works on: one TJobInfo per job, the planned commands, the values passed to
// the transfers, and the per-kind table that ties planning, execution and the logs together.
#pragma once

#include "device/ce_api.h"
#include "storage/last_record.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tervane::storage {
class IniFile;
}

namespace tervane::engine {

using storage::TLogData;

enum TCommandKind : int32_t
{
    ckNone = 0,
    ckMakeDirPC = 1,
    ckMakeDirCE = 2,
    ckDeletePC = 3,
    ckDeleteCE = 4,
    ckCopyToPC = 5,
    ckCopyToCE = 6,
    ckConvertToPC = 7,
    ckConvertToCE = 8,
    ckMoveToPC = 9,
    ckMoveToCE = 10,
    ckConvertMoveToPC = 11,
    ckConvertMoveToCE = 12,
    ckRemoveDirPC = 13,
    ckRemoveDirCE = 14,
    ckMoveDirToPC = 15,
    ckMoveDirToCE = 16,
};

enum TTransferResult : int32_t
{
    trOk = 0,
    trOpenPC = 1,
    trOpenCE = 2,
    trSizeMismatch = 3,
    trMakeDir = 4,
    trNoTempFolder = 5,
    trConvertFailed = 6,
    trTransferFailed = 7,
    trTempFile = 8,
    trRapiRestart = 9,
    trReadCE = 10,
    trWritePC = 11,
    trReadPC = 12,
    trWriteCE = 13,
    trDeleteCE = 14,
    trDeletePC = 15,
    trStopped = 16,
    // Codes of our own beyond the original sixteen.
    trSourceChanged = 17,    // the source changed while it was read: the copy is not used
    trChangedSincePlan = 18, // source or target no longer as planned: left for the next run
    trNoTrash = 19,  // an overwrite that promised the trash could not put the old file there
    trTooLarge = 20, // larger than the device's 32-bit sizes allow
};

// What the plan saw of one side's item; the check before acting compares it with what is there.
struct TSeenItem
{
    bool Known = false; // the plan looked (a move's destination is not looked up)
    bool Present = false;
    bool IsDir = false;
    uint64_t Size = storage::kUnknownSize;
    ce::FILETIME Time{};
};

struct TFilter
{
    std::string PCToCeFilter;
    std::string CeToPCFilter;
    std::string PCExt; // with its dot
    std::string CeExt;
};

struct TCopyCommand
{
    std::string PCPath;
    ce::FILETIME PCTime{};
    std::string CePath;
    ce::FILETIME CeTime{};
    std::string RelName; // record key: backslashes, PC-side spelling
    TCommandKind Kind = ckNone;
    std::string Filter;
    bool ControlFilterMessage = false;
    int32_t DetailIndex = -1;
    bool PCRecycle = false;
    bool CeRecycle = false;
    std::string CeRecycleFolder;
    // What the plan saw on each side.
    TSeenItem PCSeen;
    TSeenItem CeSeen;
    // Both sides changed since the last run: the loser is kept under a conflict name before the
    // winner's copy replaces it.
    bool Conflict = false;
    // The device file's size as the listing gave it (0 when the plan did not list it).
    uint64_t CeSize = 0;
};

struct TRecycleSetting
{
    bool PCRecycle = false;
    bool CeRecycle = false;
    std::string CeRecycleFolder; // with trailing backslash
};

TRecycleSetting RecycleSettingOf(const TCopyCommand& command);

struct TProgressReport
{
    bool Found = true;
    std::string JobName;
    std::string Folder;   // subject path without its last component
    std::string FileName; // last component of the subject path
    TCommandKind Kind = ckNone;
};

// Something the planner met that it could not plan and that the run must report as a failed
// item (an error line and a session-log line), never drop silently.
enum class TPlanIssueKind : int32_t
{
    // A device name that is not a single PC path component ("/" inside, "." or ".."), or a PC
    // name holding a backslash or a character the device refuses: never joined into a path.
    // Text: message 1068.
    UnusableName,
    // PC names in one folder that differ only in letter case: the device keeps one of them.
    // Path is the name left out, Other the one that was planned.
    CaseCollision,
    // A folder (PC or device) whose listing failed: nothing below it is planned on either side
    // and its record entries are kept. Other is the reason. Text: message 1260.
    UnreadableFolder,
    // A PC link or special file, and its device counterpart, left alone: a notice, not a
    // failure. Text: message 1261.
    LeftAlone,
    // A folder on one side where the other has a file of the same name: neither is touched and
    // the record keeps what it had, every run until one of them goes. Text: message 1287.
    TypeClash,
};

struct TPlanIssue
{
    TPlanIssueKind Kind = TPlanIssueKind::UnusableName;
    std::string Path;  // full path of the item left out (device path or PC path)
    std::string Other; // CaseCollision: the PC path that won; UnreadableFolder: the reason
};

// What the logs say of an issue.
std::string PlanIssueText(const TPlanIssue& issue);

// A temporary file of an interrupted copy met in a listing: deleted before the job's commands,
// or, for an old file set aside whose own name is free, put back under that name.
struct TLeftover
{
    bool OnDevice = false;
    std::string Path;
    std::string RestoreTo; // empty: delete
};

struct TJobInfo
{
    std::string Name;
    std::string PCFolder; // no trailing separator
    std::string CeFolder; // no trailing backslash; the device root is "\"
    std::vector<std::string> TargetFile;
    std::vector<std::string> Exceptions;
    std::vector<std::string> ExceptDir; // relative, each beginning with a backslash
    int32_t Path = 0;                   // 0 both ways, 1 PC to device, 2 device to PC
    std::vector<TFilter> Filters;
    bool ControlFilterMessage = false;
    int32_t OnewayMode = 0; // 0 Sync, 1 Copy, 2 Move
    bool RetrieveSubdir = false;
    bool PCRecycle = false;
    bool CeRecycle = false;
    std::string CeRecycleFolder; // with trailing backslash
    std::vector<TLogData> NewLog;
    // A two-way job's last record; for a one-way job to the device, only the device times kept
    // for its copies to a device that cannot take a file's time.
    std::vector<TLogData> LastLog;
    std::vector<TCopyCommand> Commands;
    bool DialogImmediatelyBefore = false;
    // Filled by the planner next to Commands.
    std::vector<TPlanIssue> PlanIssues;
    std::vector<TLeftover> Leftovers;
    // Record keys of items left alone (unreadable folders, links) with everything below them:
    // the device pass hands them to the PC pass.
    std::vector<std::string> HeldKeys;
};

// The folder pair a job's record is made for, and whether a record made for pair serves job.
// Records of the older forms know no pair and serve the job they belong to.
storage::TRecordPair RecordPairOf(const TJobInfo& job);
bool RecordBelongsTo(const storage::TRecordPair& pair, const TJobInfo& job);
// Reads the job's last record into record; a record made for other folders reads as empty.
// False only for a malformed legacy list (see storage::ReadLastLog).
bool ReadRecordFor(const TJobInfo& job, const storage::IniFile& jobFile,
                   std::vector<TLogData>& record);

// Per-kind presentation and recording. The log texts themselves come from storage/log_texts.h.
enum class TKindSide : int32_t
{
    PC,
    CE
};
enum class TKindRecord : int32_t
{
    None,
    PCTime,
    CeTime
};

struct TKindInfo
{
    int32_t DetailLabel = 0;           // message number of the detail-view label
    TKindSide Subject = TKindSide::PC; // which path the detail view and the reports show
    TKindRecord Record = TKindRecord::None;
};

const TKindInfo& KindInfo(TCommandKind kind);

// The path a report and the detail view show: the created or deleted item or the source.
const std::string& SubjectPath(const TCopyCommand& command);
TProgressReport MakeProgressReport(const std::string& jobName, const TCopyCommand& command);

// The log texts of a command (session-log path text, error-line path, result texts).
std::string SessionLogPathText(const TCopyCommand& command);
std::string ErrorLinePath(const TCopyCommand& command, bool creationFailed);
std::string SuccessText(const TCopyCommand& command);
std::string FailureText(const TCopyCommand& command, int32_t lastError, bool creationFailed);

// Kinds 1, 2, 5, 6, 7 and 8 enter the new record.
bool IsRecordedKind(TCommandKind kind);
// The time a processed command is recorded with: its source time on success, the calendar
// value zero (30 December 1899) on failure.
ce::FILETIME RecordedTime(const TCopyCommand& command, bool succeeded);

// 64-bit FILETIME arithmetic.
uint64_t FileTimeToU64(const ce::FILETIME& time);
ce::FILETIME U64ToFileTime(uint64_t value);
// 30 December 1899 00:00:00.000: the time a failed item is recorded with.
constexpr uint64_t kCalendarZeroFileTime = 94353120000000000ULL;

// Copies and converts towards the device (kinds 6 and 8).
bool IsToDevice(TCommandKind kind);
// A conflict's command the other way round: the other side wins. A converted type takes the
// job's filter for the new direction, or becomes a plain copy without one.
void TurnConflict(TCopyCommand& command, const TJobInfo& job);

// Sorts a plan for execution: by kind, then by PC path without regard to case; folder removals
// and folder moves deepest first.
void SortPlan(std::vector<TCopyCommand>& commands);

} // namespace tervane::engine
