/*
 * Answers per-kind questions about planned commands from one table and ties a job's last record to
 * its folder pair. KindInfo reads the table, and the subject path, the progress report and the
 * recorded time all follow from the row it returns. ReadRecordFor loads a record and empties it
 * when RecordBelongsTo finds that it was made for other folders. The remaining functions reverse a
 * conflict's direction, order a plan, convert file times and hand the log wording to the storage
 * helpers. Nothing here keeps state between calls.
 */
#include "engine/records.h"

#include "common/messages.h"
#include "common/path_names.h"
#include "common/text_utils.h"
#include "storage/ini_file.h"
#include "storage/log_texts.h"

#include <algorithm>
#include <array>

namespace tervane::engine {

namespace {

using Side = TKindSide;
using Rec = TKindRecord;

// Indexed by the numeric value of TCommandKind, so the rows must stay in enum order; a new kind
// needs its row at its own value and a larger array size. The record column names the source
// side's time: ckMakeDirPC creates a PC folder but records the device time.
const std::array<TKindInfo, 17> kKinds = {{
    {0, Side::PC, Rec::None},      // ckNone
    {1122, Side::PC, Rec::CeTime}, // ckMakeDirPC
    {1122, Side::CE, Rec::PCTime}, // ckMakeDirCE
    {1120, Side::PC, Rec::None},   // ckDeletePC
    {1120, Side::CE, Rec::None},   // ckDeleteCE
    {1115, Side::CE, Rec::CeTime}, // ckCopyToPC
    {1116, Side::PC, Rec::PCTime}, // ckCopyToCE
    {1115, Side::CE, Rec::CeTime}, // ckConvertToPC
    {1116, Side::PC, Rec::PCTime}, // ckConvertToCE
    {1117, Side::CE, Rec::None},   // ckMoveToPC
    {1119, Side::PC, Rec::None},   // ckMoveToCE
    {1117, Side::CE, Rec::None},   // ckConvertMoveToPC
    {1119, Side::PC, Rec::None},   // ckConvertMoveToCE
    {1121, Side::PC, Rec::None},   // ckRemoveDirPC
    {1121, Side::CE, Rec::None},   // ckRemoveDirCE
    {1117, Side::CE, Rec::None},   // ckMoveDirToPC
    {1119, Side::PC, Rec::None},   // ckMoveDirToCE
}};

} // namespace

storage::TRecordPair RecordPairOf(const TJobInfo& job)
{
    return {common::ExcludeTrailingPcSeparator(job.PCFolder), job.CeFolder};
}

bool RecordBelongsTo(const storage::TRecordPair& pair, const TJobInfo& job)
{
    // A pair that is not known cannot be compared, so the record is accepted.
    if (!pair.Known())
        return true;
    const storage::TRecordPair own = RecordPairOf(job);
    // The device does not tell letter case apart; the PC does.
    return pair.PCFolder == own.PCFolder &&
           common::SameTextAsciiNoCase(common::ExcludeTrailingDeviceSeparator(pair.CeFolder),
                                       common::ExcludeTrailingDeviceSeparator(own.CeFolder));
}

bool ReadRecordFor(const TJobInfo& job, const storage::IniFile& jobFile,
                   std::vector<TLogData>& record)
{
    storage::TRecordPair pair;
    const bool read = storage::ReadLastLog(record, jobFile, &pair);
    if (!RecordBelongsTo(pair, job))
        record.clear();
    // A record cleared for belonging to other folders does not change the result, which tells only
    // how the reading went.
    return read;
}

bool IsToDevice(TCommandKind kind)
{
    return kind == ckCopyToCE || kind == ckConvertToCE;
}

// Expects a copy or convert kind: anything other than kinds 6 and 8 counts as going to the PC and
// is turned towards the device. Paths and times stay as they are; RecordedTime picks the other
// side's time through the new kind.
void TurnConflict(TCopyCommand& command, const TJobInfo& job)
{
    // Must be read before Kind is overwritten, since the filter choice below still depends on the
    // old direction.
    const bool wasToDevice = IsToDevice(command.Kind);
    command.Filter.clear();
    command.Kind = wasToDevice ? ckCopyToPC : ckCopyToCE;
    // Taken from the PC name in both directions and from its last component only, so a dot in a
    // folder name does not count. "a.tar.gz" gives ".gz"; a name without a dot gives an empty
    // extension.
    const std::string extension = common::PcFileName(command.PCPath);
    const size_t dot = extension.rfind('.');
    const std::string pcExt = dot == std::string::npos ? std::string() : extension.substr(dot);
    for (const TFilter& filter : job.Filters) {
        if (!common::SameTextAsciiNoCase(pcExt, filter.PCExt))
            continue;
        const std::string& id = wasToDevice ? filter.CeToPCFilter : filter.PCToCeFilter;
        if (!id.empty()) {
            command.Kind = wasToDevice ? ckConvertToPC : ckConvertToCE;
            command.Filter = id;
        }
        // The first filter with this extension decides, even when it has no id for the new
        // direction: the command then stays a plain copy.
        break;
    }
}

TRecycleSetting RecycleSettingOf(const TCopyCommand& command)
{
    return {command.PCRecycle, command.CeRecycle, command.CeRecycleFolder};
}

const TKindInfo& KindInfo(TCommandKind kind)
{
    // A negative kind becomes a huge index in this cast, so the single upper-bound check sends it
    // to the ckNone row as well.
    const auto index = static_cast<size_t>(kind);
    return index < kKinds.size() ? kKinds[index] : kKinds[0];
}

// Returns a reference into command, valid only as long as the command lives and is not moved.
const std::string& SubjectPath(const TCopyCommand& command)
{
    return KindInfo(command.Kind).Subject == TKindSide::PC ? command.PCPath : command.CePath;
}

TProgressReport MakeProgressReport(const std::string& jobName, const TCopyCommand& command)
{
    TProgressReport report;
    report.JobName = jobName;
    report.Kind = command.Kind;
    const std::string& subject = SubjectPath(command);
    if (KindInfo(command.Kind).Subject == TKindSide::PC) {
        report.Folder = common::PcParentFolder(subject);
        report.FileName = common::PcFileName(subject);
    } else {
        report.Folder = common::DeviceParentFolder(subject);
        report.FileName = common::DeviceFileName(subject);
    }
    return report;
}

std::string SessionLogPathText(const TCopyCommand& command)
{
    return storage::CommandSessionPathText(command.Kind, command.PCPath, command.CePath);
}

std::string ErrorLinePath(const TCopyCommand& command, bool creationFailed)
{
    return storage::CommandErrorLinePath(command.Kind, command.PCPath, command.CePath,
                                         creationFailed);
}

std::string SuccessText(const TCopyCommand& command)
{
    return storage::CommandSuccessText(command.Kind);
}

std::string FailureText(const TCopyCommand& command, int32_t lastError, bool creationFailed)
{
    return storage::CommandFailureText(command.Kind, lastError, creationFailed);
}

bool IsRecordedKind(TCommandKind kind)
{
    return KindInfo(kind).Record != TKindRecord::None;
}

ce::FILETIME RecordedTime(const TCopyCommand& command, bool succeeded)
{
    // Comes before the switch so that a failure gives the calendar zero for every kind; a
    // successful kind without a recorded time gives an all-zero FILETIME instead.
    if (!succeeded)
        return U64ToFileTime(kCalendarZeroFileTime);
    switch (KindInfo(command.Kind).Record) {
    case TKindRecord::PCTime:
        return command.PCTime;
    case TKindRecord::CeTime:
        return command.CeTime;
    case TKindRecord::None:
        break;
    }
    return {};
}

uint64_t FileTimeToU64(const ce::FILETIME& time)
{
    // The high half is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined. High 1 and low 5 give 4294967301.
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

ce::FILETIME U64ToFileTime(uint64_t value)
{
    return {static_cast<ce::DWORD>(value & 0xFFFFFFFFu), static_cast<ce::DWORD>(value >> 32)};
}

void SortPlan(std::vector<TCopyCommand>& commands)
{
    // Commands that compare equal end up in no guaranteed order, as std::sort is not stable.
    std::sort(commands.begin(), commands.end(), [](const TCopyCommand& a, const TCopyCommand& b) {
        return common::sort_FileFirst(a.Kind, a.PCPath, b.Kind, b.PCPath) < 0;
    });
}

} // namespace tervane::engine

namespace tervane::engine {

std::string PlanIssueText(const TPlanIssue& issue)
{
    constexpr int kMsgInvalidFileName = 1068;
    constexpr int kMsgUnreadableFolder = 1260;
    constexpr int kMsgLeftAlone = 1261;
    constexpr int kMsgTypeClash = 1287;
    switch (issue.Kind) {
    case TPlanIssueKind::TypeClash:
        return common::GetStr(kMsgTypeClash);
    case TPlanIssueKind::UnreadableFolder:
        return storage::FillMessage(kMsgUnreadableFolder, {issue.Other});
    case TPlanIssueKind::LeftAlone:
        return common::GetStr(kMsgLeftAlone);
    case TPlanIssueKind::CaseCollision:
        return common::GetStr(kMsgInvalidFileName) + " (" + issue.Other + ")";
    case TPlanIssueKind::UnusableName:
        // Leaves the switch for the plain text below, which also serves a value outside the enum.
        break;
    }
    return common::GetStr(kMsgInvalidFileName);
}

} // namespace tervane::engine
