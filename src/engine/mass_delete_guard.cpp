#include "engine/mass_delete_guard.h"

#include "common/messages.h"
#include "storage/ini_file.h"
#include "storage/last_record.h"
#include "storage/log_texts.h"

#include <cstdint>
#include <exception>

namespace tervane::engine {

namespace {

constexpr int kMsgSideDeletions = 1223;
constexpr int kMsgSideEmpty = 1224;

// Only plain deletions and folder removals count. A move deletes its source only after the
// item arrived on the other side, so the user's data is kept; an overwrite keeps the item.
bool DeletesOnPc(TCommandKind kind)
{
    return kind == ckDeletePC || kind == ckRemoveDirPC;
}

bool DeletesOnCe(TCommandKind kind)
{
    return kind == ckDeleteCE || kind == ckRemoveDirCE;
}

bool IsZero(const ce::FILETIME& time)
{
    return time.dwLowDateTime == 0 && time.dwHighDateTime == 0;
}

// Whether the command was planned from a PC item. The PC pass plans only from PC items; the
// device pass gives a copy to the device only when the PC item exists, and a copy to the PC
// carries the PC item's time when there is one.
bool HasPcItem(const TCopyCommand& command)
{
    switch (command.Kind) {
    case ckMakeDirCE:
    case ckDeletePC:
    case ckCopyToCE:
    case ckConvertToCE:
    case ckMoveToCE:
    case ckConvertMoveToCE:
    case ckRemoveDirPC:
    case ckMoveDirToCE:
        return true;
    case ckCopyToPC:
    case ckConvertToPC:
        return !IsZero(command.PCTime);
    default:
        return false;
    }
}

// Whether the command was planned from a device item. Device-pass commands carry the device
// item's time; the PC pass never sees a device item.
bool HasCeItem(const TCopyCommand& command)
{
    switch (command.Kind) {
    case ckDeleteCE:
    case ckCopyToPC:
    case ckConvertToPC:
    case ckMoveToPC:
    case ckConvertMoveToPC:
    case ckRemoveDirCE:
    case ckMoveDirToPC:
        return true;
    case ckCopyToCE:
    case ckConvertToCE:
        return !IsZero(command.CeTime);
    default:
        return false;
    }
}

void CountDeletion(MassDeleteSide& side, const std::string& path)
{
    ++side.Deletions;
    if (side.FirstPaths.size() < MassDeleteGuard::kShownPathsPerSide)
        side.FirstPaths.push_back(path);
}

bool TooMany(const MassDeleteSide& side, int64_t base, int percent)
{
    if (side.Deletions < MassDeleteGuard::kMinimumItems)
        return false;
    return static_cast<int64_t>(side.Deletions) * 100 > base * percent;
}

} // namespace

MassDeleteGuard::MassDeleteGuard(int percent)
    : m_percent(percent >= 0 && percent <= 100 ? percent : kDefaultPercent)
{
}

bool MassDeleteGuard::PlansDeletions(const std::vector<TCopyCommand>& commands)
{
    for (const TCopyCommand& command : commands) {
        if (DeletesOnPc(command.Kind) || DeletesOnCe(command.Kind))
            return true;
    }
    return false;
}

MassDeleteFinding MassDeleteGuard::Inspect(const TJobInfo& job, size_t recordedItems) const
{
    MassDeleteFinding finding;
    finding.JobName = job.Name;
    finding.RecordedItems = static_cast<int>(recordedItems);
    const int inStep = static_cast<int>(job.NewLog.size());
    finding.Pc.Present = inStep;
    finding.Ce.Present = inStep;
    for (const TCopyCommand& command : job.Commands) {
        if (DeletesOnPc(command.Kind))
            CountDeletion(finding.Pc, command.PCPath);
        else if (DeletesOnCe(command.Kind))
            CountDeletion(finding.Ce, command.CePath);
        if (HasPcItem(command))
            ++finding.Pc.Present;
        if (HasCeItem(command))
            ++finding.Ce.Present;
    }
    if (!Enabled())
        return finding;

    const auto base = [&](const MassDeleteSide& side) {
        return static_cast<int64_t>(recordedItems > 0 ? recordedItems
                                                      : static_cast<size_t>(side.Present));
    };
    finding.Pc.TooMany = TooMany(finding.Pc, base(finding.Pc), m_percent);
    finding.Ce.TooMany = TooMany(finding.Ce, base(finding.Ce), m_percent);
    if (recordedItems > 0) {
        finding.Pc.Empty = finding.Pc.Present == 0 && finding.Ce.Deletions > 0;
        finding.Ce.Empty = finding.Ce.Present == 0 && finding.Pc.Deletions > 0;
    }
    return finding;
}

size_t RecordedItemCount(const TJobInfo& job, const std::string& jobFilePath)
{
    if (job.Path == 0)
        return job.LastLog.size();
    std::vector<TLogData> record;
    try {
        ReadRecordFor(job, storage::IniFile(jobFilePath), record);
    } catch (const std::exception&) {
        return 0; // unreadable: as on a first run
    }
    return record.size();
}

std::vector<std::string> MassDeleteLines(const MassDeleteFinding& finding)
{
    std::vector<std::string> lines;
    const std::string recorded = std::to_string(finding.RecordedItems);
    const auto add = [&](const MassDeleteSide& side, const char* name) {
        if (side.Deletions > 0)
            lines.push_back(storage::FillMessage(kMsgSideDeletions,
                                                 {name, std::to_string(side.Deletions), recorded}));
    };
    add(finding.Pc, storage::kSidePc);
    add(finding.Ce, storage::kSideCe);
    if (finding.Pc.Empty)
        lines.push_back(storage::FillMessage(kMsgSideEmpty, {storage::kSidePc, recorded}));
    if (finding.Ce.Empty)
        lines.push_back(storage::FillMessage(kMsgSideEmpty, {storage::kSideCe, recorded}));
    return lines;
}

} // namespace tervane::engine
