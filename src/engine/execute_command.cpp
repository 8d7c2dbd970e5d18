// Moves and the one entry point the run uses to carry out a planned command.
#include "engine/transfer.h"

#include "common/path_names.h"
#include "device/device_fs.h"
#include "device/rapi_func.h"
#include "engine/check_before_acting.h"
#include "engine/conflict_name.h"
#include "engine/transfer_support.h"
#include "system/recycle_bin.h"

#include <cstdio>
#include <fcntl.h>

namespace tervane::engine {

// Carries out one planned command on the PC and device file trees. ExecuteCommand first compares
// both sides with what the plan saw, then sets a conflict's loser aside through KeepLoser, and
// lets ExecutePlanned pick the operation for the command's kind. Moves have no primitive of their
// own: they are a copy or conversion followed by deleting the source. The steps share RunContext,
// which takes the reason of a failure in LastError, while the returned outcome says how the
// command ended.
bool MoveToPC(const std::string& ceSource, const std::string& pcDest,
              const TRecycleSetting& setting, RunContext& context)
{
    if (!CopyToPC(ceSource, pcDest, setting.PCRecycle, context))
        return false;
    // The source goes only after the copy has succeeded, so a failed copy leaves it in place. If
    // this delete fails, the move counts as failed although the new copy already exists on the PC.
    if (!CeDeleteFileProc(ceSource, context.Api, setting)) {
        context.LastError = trDeleteCE;
        return false;
    }
    return true;
}

bool MoveToCE(const std::string& pcSource, const std::string& ceDest,
              const TRecycleSetting& setting, RunContext& context)
{
    if (!CopyToCE(pcSource, ceDest, setting.CeRecycle, setting.CeRecycleFolder, context))
        return false;
    if (!PCDeleteFileProc(pcSource, setting, context.RecycleBin)) {
        context.LastError = trDeletePC;
        return false;
    }
    return true;
}

namespace {

// True for just these two kinds. Every other kind, ckMoveToPC included, answers false and is
// treated by the conflict code as writing to the device.
bool ToPc(TCommandKind kind)
{
    return kind == ckCopyToPC || kind == ckConvertToPC;
}

// Moves a file to a name that must be free; false when it is taken or the move failed.
bool RenameFree(const std::string& from, const std::string& to, bool onDevice, RunContext& context)
{
    if (onDevice)
        return !device::DeviceExists(context.Api, to) &&
               device::DeviceMoveFile(context.Api, from, to);
    // RENAME_NOREPLACE makes the kernel refuse an existing target within the rename itself, so a
    // file that appears at the last moment is not overwritten.
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

// Puts the conflict's loser under its conflict name beside it; the path, or empty on failure.
std::string KeepLoser(const TCopyCommand& command, RunContext& context)
{
    // The loser is the item at the destination: for ckCopyToPC that is PCPath with PCSeen, for
    // ckCopyToCE it is CePath with CeSeen.
    const bool onDevice = !ToPc(command.Kind);
    const std::string& loser = onDevice ? command.CePath : command.PCPath;
    const TSeenItem& seen = onDevice ? command.CeSeen : command.PCSeen;
    const std::string folder =
        onDevice ? common::DeviceParentFolder(loser) : common::PcParentFolder(loser);
    const std::string name = onDevice ? common::DeviceFileName(loser) : common::PcFileName(loser);
    const auto join = [&](const std::string& child) {
        return onDevice ? common::JoinDevicePath(folder, child) : common::JoinPcPath(folder, child);
    };
    // Candidates are bare names, so each is joined to the loser's folder before the test; the
    // callback answers true when the name is taken.
    const std::string kept = FreeConflictName(name, seen.Time, [&](const std::string& candidate) {
        return onDevice ? device::DeviceExists(context.Api, join(candidate))
                        : PcPathExists(join(candidate));
    });
    if (kept.empty() || !RenameFree(loser, join(kept), onDevice, context))
        return {};
    return join(kept);
}

} // namespace

TCommandOutcome ExecuteCommand(const TCopyCommand& command, RunContext& context)
{
    TCommandOutcome outcome;
    // Cleared before the plan check, so an early return cannot leave the previous command's value
    // behind.
    context.Landed = {};
    bool unknownOnDevice = false;
    switch (CheckAgainstPlan(command, context, unknownOnDevice)) {
    case TPlanCheck::AsPlanned:
        break;
    case TPlanCheck::Changed:
        outcome.ChangedSincePlan = true;
        context.LastError = trChangedSincePlan;
        return outcome;
    case TPlanCheck::Unknown:
        context.LastError = unknownOnDevice ? trOpenCE : trOpenPC;
        return outcome;
    }
    if (!command.Conflict)
        return ExecutePlanned(command, context);
    // The loser is kept under its conflict name before the winner takes the name.
    outcome.ConflictCopy = KeepLoser(command, context);
    if (outcome.ConflictCopy.empty()) {
        context.LastError = ToPc(command.Kind) ? trWritePC : trWriteCE;
        return outcome;
    }
    // ExecutePlanned returns a new outcome that replaces this one, so the conflict name has to be
    // held separately; the rename back needs it too.
    const std::string conflictCopy = outcome.ConflictCopy;
    outcome = ExecutePlanned(command, context);
    if (outcome.Succeeded) {
        outcome.ConflictCopy = conflictCopy;
    } else {
        // Back under its own name, so that nothing of the loser moved.
        const bool onDevice = !ToPc(command.Kind);
        RenameFree(conflictCopy, onDevice ? command.CePath : command.PCPath, onDevice, context);
    }
    return outcome;
}

TCommandOutcome ExecutePlanned(const TCopyCommand& command, RunContext& context)
{
    const TRecycleSetting setting = RecycleSettingOf(command);
    TCommandOutcome outcome;
    // A reference into the outcome: each assignment to ok below sets Succeeded directly.
    bool& ok = outcome.Succeeded;
    switch (command.Kind) {
    case ckNone:
        break;
    case ckMakeDirPC:
        ok = MakeDirPC(command.PCPath);
        break;
    case ckMakeDirCE:
        ok = CeForceDirectories(command.CePath, context.Api);
        // Recorded only once the folder has been made, so a failed creation never enters the set.
        if (ok)
            context.DeviceFolders.insert(command.CePath);
        break;
    case ckDeletePC:
        ok = PCDeleteFileProc(command.PCPath, setting, context.RecycleBin);
        break;
    case ckDeleteCE:
        ok = CeDeleteFileProc(command.CePath, context.Api, setting);
        break;
    case ckCopyToPC:
        ok = CopyToPC(command.CePath, command.PCPath, command.PCRecycle, context);
        break;
    case ckCopyToCE:
        // A command planned from the PC side had no device item: it carries no device time.
        ok = CopyToCE(command.PCPath, command.CePath, command.CeRecycle, command.CeRecycleFolder,
                      context, FileTimeToU64(command.CeTime) != 0 && !command.Conflict);
        break;
    case ckConvertToPC:
    case ckConvertMoveToPC:
        ok = ConvertToPC(command.CePath, command.PCPath, command.PCRecycle,
                         command.ControlFilterMessage, command.Filter, context);
        // Only the move kind deletes the source, and only after a successful conversion; for
        // ckConvertToPC the device file stays.
        if (ok && command.Kind == ckConvertMoveToPC &&
            !CeDeleteFileProc(command.CePath, context.Api, setting)) {
            // The conversion left no code; say why the move failed.
            context.LastError = trDeleteCE;
            ok = false;
        }
        break;
    case ckConvertToCE:
    case ckConvertMoveToCE:
        ok = ConvertToCE(command.PCPath, command.CePath, command.CeRecycleFolder, command.CeRecycle,
                         command.ControlFilterMessage, command.Filter, context);
        if (ok && command.Kind == ckConvertMoveToCE &&
            !PCDeleteFileProc(command.PCPath, setting, context.RecycleBin)) {
            context.LastError = trDeletePC;
            ok = false;
        }
        break;
    case ckMoveToPC:
        ok = MoveToPC(command.CePath, command.PCPath, setting, context);
        break;
    case ckMoveToCE:
        ok = MoveToCE(command.PCPath, command.CePath, setting, context);
        break;
    case ckRemoveDirPC:
        ok = RemoveDirPC(command.PCPath);
        break;
    case ckRemoveDirCE:
        ok = RemoveDirCE(command.CePath, context);
        break;
    case ckMoveDirToPC:
        // Only the folder itself is handled here: create the destination, then remove the source.
        // CreationFailed tells the two failures apart: if creation works but removal fails, both
        // CreationFailed and Succeeded are false.
        outcome.CreationFailed = !MakeDirPC(command.PCPath);
        ok = !outcome.CreationFailed && RemoveDirCE(command.CePath, context);
        break;
    case ckMoveDirToCE:
        outcome.CreationFailed = !CeForceDirectories(command.CePath, context.Api);
        ok = !outcome.CreationFailed && RemoveDirPC(command.PCPath);
        break;
    }
    return outcome;
}

} // namespace tervane::engine
