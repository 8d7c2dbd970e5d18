// Moves and the one entry point the run uses to carry out a planned command.
#include "engine/transfer.h"

#include "device/rapi_func.h"
#include "system/recycle_bin.h"

namespace tervane::engine {

// Copy first, delete second: a failed copy leaves the device file untouched. When only the
// deletion fails, both files exist and the move is reported as failed. The PC recycle setting
// applies to the copy's destination, the device settings to the deleted source.
bool MoveToPC(const std::string& ceSource, const std::string& pcDest,
              const TRecycleSetting& setting, RunContext& context)
{
    if (!CopyToPC(ceSource, pcDest, setting.PCRecycle, context))
        return false;
    if (!CeDeleteFileProc(ceSource, context.Api, setting)) {
        context.LastError = trDeleteCE;
        return false;
    }
    return true;
}

// Mirror of MoveToPC: the PC source is deleted only after CopyToCE has succeeded, and a failed
// deletion leaves the file on both sides.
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

TCommandOutcome ExecuteCommand(const TCopyCommand& command, RunContext& context)
{
    const TRecycleSetting setting = RecycleSettingOf(command);
    TCommandOutcome outcome;
    // A reference, so each assignment to ok below lands in the returned outcome.
    bool& ok = outcome.Succeeded;
    switch (command.Kind) {
    case ckNone:
        break;
    case ckMakeDirPC:
        ok = MakeDirPC(command.PCPath);
        break;
    case ckMakeDirCE:
        ok = CeForceDirectories(command.CePath, context.Api);
        // Remembered only after success, so the set never names a folder whose creation failed
        // here.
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
                      context, FileTimeToU64(command.CeTime) != 0);
        break;
    case ckConvertToPC:
    case ckConvertMoveToPC:
        ok = ConvertToPC(command.CePath, command.PCPath, command.PCRecycle,
                         command.ControlFilterMessage, command.Filter, context);
        // The source is deleted only once the conversion has succeeded; a plain conversion stops
        // before this test and keeps its source.
        if (ok && command.Kind == ckConvertMoveToPC &&
            !CeDeleteFileProc(command.CePath, context.Api, setting)) {
            // The conversion left no code; say why the move failed.
            context.LastError = trDeleteCE;
            ok = false;
        }
        break;
    case ckConvertToCE:
    case ckConvertMoveToCE:
        // ConvertToCE takes the recycle folder before the recycle flag, the reverse of CopyToCE.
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
        // The destination folder is made before the source folder is removed. CreationFailed tells
        // the two failures apart: if creation fails, the source is left alone and the failure text
        // can name the right half.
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
