// Converting transfers: the conversion works on a staged copy in the temporary folder, and its
// result replaces the destination only when it succeeded.
#include "engine/transfer.h"

#include "common/path_names.h"
#include "common/text_utils.h"
#include "engine/file_times.h"
#include "engine/transfer_support.h"
#include "system/recycle_bin.h"

#include <cstdio>
#include <sys/stat.h>

namespace tervane::engine {

namespace {

// The temporary folder, created when missing; empty when it cannot be had.
std::string TemporaryFolder(const RunContext& context)
{
    const std::string folder = context.TempFolder.empty()
                                   ? common::GetDataPath() + "Temp"
                                   : common::ExcludeTrailingPcSeparator(context.TempFolder);
    return MakeDirPC(folder) ? folder : std::string();
}

// A run without a converter reports a failed conversion instead of crashing on the null pointer.
bool Convert(RunContext& context, const std::string& filterId, const std::string& src,
             const std::string& dst, bool controlMessage)
{
    return context.Converter != nullptr &&
           context.Converter->Convert(filterId, src, dst, controlMessage);
}

} // namespace

// The two codes tell which file was at fault: trOpenPC for the source, trTempFile for the
// destination. The latter also catches a converter that reported success but left no file.
int32_t AsignPCFileTime(const std::string& source, const std::string& destination)
{
    ce::FILETIME accessed{}, written{};
    if (!GetPcFileTimes(source, accessed, written))
        return trOpenPC;
    if (!PcPathExists(destination) || !SetPcFileTimes(destination, accessed, written))
        return trTempFile;
    return trOk;
}

bool ConvertToCE(const std::string& pcSource, const std::string& ceDest,
                 const std::string& ceRecycleFolder, bool ceRecycle, bool controlMessage,
                 const std::string& filterId, RunContext& context)
{
    // Callers pass an empty staged name as long as there is no staged file to remove.
    const auto fail = [&](int32_t code, const std::string& staged) {
        if (!staged.empty())
            RemovePcFile(staged);
        context.LastError = code;
        return false;
    };
    const std::string folder = TemporaryFolder(context);
    if (folder.empty())
        return fail(trNoTempFolder, {});
    const std::string name = common::DeviceFileName(ceDest);
    // The name from the device path becomes a file name in the temporary folder, so it must be one
    // component; with a separator in it the staged file would land elsewhere.
    if (!common::IsSinglePcComponent(name))
        return fail(trConvertFailed, {});
    const std::string staged = common::IncludeTrailingPcSeparator(folder) + name;
    // A leftover of the same name must go first, or it could pass for the result of a conversion
    // that wrote nothing.
    RemovePcFile(staged);

    if (!Convert(context, filterId, pcSource, staged, controlMessage))
        return fail(trConvertFailed, staged);
    // This must come before the copy: CopyToCE gives the device file the time of the file it
    // reads, which here is the staged one and not the original.
    if (const int32_t code = AsignPCFileTime(pcSource, staged); code != trOk)
        return fail(code, staged);
    if (!CopyToCE(staged, ceDest, ceRecycle, ceRecycleFolder, context))
        return fail(trTransferFailed, staged);
    RemovePcFile(staged);
    // CopyToCE recorded the size of the staged file; the PC side of this pair is the unconverted
    // source, so its size is put in instead.
    context.Landed.PCSize = PcFileSize(pcSource);
    return true;
}

// Two intermediate files are in play: staged holds the device's content in the temporary folder,
// converted holds the result next to pcDest. From the first copy on, a failure removes both.
bool ConvertToPC(const std::string& ceSource, const std::string& pcDest, bool pcRecycle,
                 bool controlMessage, const std::string& filterId, RunContext& context)
{
    const std::string folder = TemporaryFolder(context);
    if (folder.empty()) {
        context.LastError = trNoTempFolder;
        return false;
    }
    const std::string name = common::DeviceFileName(ceSource);
    if (!common::IsSinglePcComponent(name)) {
        context.LastError = trConvertFailed;
        return false;
    }
    const std::string staged = common::IncludeTrailingPcSeparator(folder) + name;
    RemovePcFile(staged);
    const std::string converted = PcTemporaryPath(pcDest);
    const auto fail = [&](int32_t code) {
        RemovePcFile(staged);
        RemovePcFile(converted);
        context.LastError = code;
        return false;
    };

    // The staged copy lives in the temporary folder: nothing there is worth recycling.
    if (!CopyToPC(ceSource, staged, false, context))
        return fail(context.LastError);
    // The destination folder is made only after the device copy has arrived, so a failed transfer
    // leaves no new folder behind.
    const std::string destFolder = common::PcParentFolder(pcDest);
    if (!destFolder.empty() && !MakeDirPC(destFolder))
        return fail(trMakeDir);
    // Checked before the trash step below, which would otherwise move a whole folder away to make
    // room for a file.
    if (PcIsDirectory(pcDest))
        return fail(trOpenPC);
    RemovePcFile(converted);
    if (!Convert(context, filterId, staged, converted, controlMessage))
        return fail(trConvertFailed);
    // CopyToPC gave the staged file the device's times where it could read them; they pass on to
    // the result here.
    if (const int32_t code = AsignPCFileTime(staged, converted); code != trOk)
        return fail(code);
    // An overwrite that promises the trash does not happen without it.
    if (pcRecycle && PcPathExists(pcDest) && !GoToRecycleBin(pcDest, context.RecycleBin))
        return fail(trNoTrash);
    // Both names are in the same folder, so the rename replaces the old file in one step and no
    // half-written destination can be seen.
    if (std::rename(converted.c_str(), pcDest.c_str()) != 0)
        return fail(trWritePC);
    RemovePcFile(staged);
    // Landed still describes the staged copy at this point, so the PC size and time are read again
    // from the converted file.
    context.Landed.PCSize = PcFileSize(pcDest);
    ce::FILETIME accessed{};
    context.Landed.HasPCTime = GetPcFileTimes(pcDest, accessed, context.Landed.PCTime);
    return true;
}

} // namespace tervane::engine
