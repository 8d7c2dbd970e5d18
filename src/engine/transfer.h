// Carrying out planned commands: copies and moves between the PC and the device, converting
// transfers, deletions with the job's recycle settings, folder creation and removal.
// Overwrites are safe: new content goes to a temporary name beside the destination and
// replaces it only when complete and of the right size; a failed or stopped copy leaves the old
// destination as it was and no temporary file behind. Failures leave a TTransferResult code in
// RunContext::LastError.
#pragma once

#include "engine/records.h"
#include "engine/run_context.h"

#include <cstdint>
#include <string>

namespace tervane::common {
class Sleeper;
}
namespace tervane::device {
class TRapiFunc;
}
namespace tervane::system {
class RecycleBin;
}

namespace tervane::engine {

// Copy chunk sizes.
constexpr uint32_t kPcChunkBytes = 524288;        // device to PC
constexpr uint32_t kCeChunkBytes = 524287;        // PC to device
constexpr uint64_t kRestartAboveBytes = 1048576;  // restart the connection before larger copies
constexpr uint64_t kProgressAboveBytes = 2097152; // per-file progress only above this size
constexpr uint64_t kMaxDeviceFileBytes = 0xFFFFFFFFULL; // the device's sizes are 32-bit

// The temporary name a copy writes beside its destination: ".<name>.tervane-part", or a
// shorter hashed name when that would not fit. The planner leaves such names alone.
std::string TemporaryNameFor(const std::string& fileName, size_t maxNameBytes);
// The names copies use for their own files, reserved in the job's folders: a staging file
// (the new content on its way) or an old file set aside while its replacement takes its name.
enum class TemporaryKind
{
    None,
    Staging,
    SetAside
};
TemporaryKind TemporaryKindOf(const std::string& fileName);
bool IsTemporaryName(const std::string& fileName);
// The name a set-aside file stood for; empty when it cannot be told (a hashed name).
std::string SetAsideOriginal(const std::string& fileName);

bool CopyToPC(const std::string& ceSource, const std::string& pcDest, bool pcRecycle,
              RunContext& context);
// destMayExist false: the plan found nothing at ceDest, so it is not looked up before the copy
// (a file that appears meanwhile is still set aside safely).
bool CopyToCE(const std::string& pcSource, const std::string& ceDest, bool ceRecycle,
              const std::string& ceRecycleFolder, RunContext& context, bool destMayExist = true);
// Copy, then delete the source; trDeleteCE / trDeletePC when the source stays.
bool MoveToPC(const std::string& ceSource, const std::string& pcDest,
              const TRecycleSetting& setting, RunContext& context);
bool MoveToCE(const std::string& pcSource, const std::string& ceDest,
              const TRecycleSetting& setting, RunContext& context);
// Converting transfers through RunContext::Converter, staged in the temporary folder.
bool ConvertToCE(const std::string& pcSource, const std::string& ceDest,
                 const std::string& ceRecycleFolder, bool ceRecycle, bool controlMessage,
                 const std::string& filterId, RunContext& context);
bool ConvertToPC(const std::string& ceSource, const std::string& pcDest, bool pcRecycle,
                 bool controlMessage, const std::string& filterId, RunContext& context);

// True when the PC file is gone (recycled or deleted).
bool PCDeleteFileProc(const std::string& path, const TRecycleSetting& setting,
                      system::RecycleBin& recycleBin);
bool GoToRecycleBin(const std::string& path, system::RecycleBin& recycleBin);
// Deletes a device file, or moves it into the device recycle folder.
bool CeDeleteFileProc(const std::string& cePath, device::TRapiFunc& api,
                      const TRecycleSetting& setting);
// Creates a device folder with every missing parent; false when a component is a file.
bool CeForceDirectories(const std::string& cePath, device::TRapiFunc& api);
// Copies the access and last-write times of one PC file onto another: trOk, trOpenPC (source)
// or trTempFile (destination).
int32_t AsignPCFileTime(const std::string& source, const std::string& destination);
// Waits in 20 ms steps; returns the milliseconds waited.
uint32_t SafeWait(uint32_t milliseconds, common::Sleeper& sleeper);

// Folder commands.
bool MakeDirPC(const std::string& path);
bool RemoveDirPC(const std::string& path);
// Removes an empty device folder, restarting the connection and retrying on failure.
bool RemoveDirCE(const std::string& cePath, RunContext& context);

// Carries out one planned command as the run does. creationFailed tells, for the folder moves,
// whether the creation step failed (it selects the failure text and the error-line path).
struct TCommandOutcome
{
    bool Succeeded = false;
    bool CreationFailed = false;
    // Its source or target was no longer as planned: nothing was done (trChangedSincePlan).
    bool ChangedSincePlan = false;
    // A conflict's loser, kept under this path on its own side (empty when there was none).
    std::string ConflictCopy;
};
// First checks that the command's source and target are as planned and, for a conflict, keeps
// the loser under its conflict name (put back should the copy fail).
TCommandOutcome ExecuteCommand(const TCopyCommand& command, RunContext& context);
// The command alone, without the check and the conflict step.
TCommandOutcome ExecutePlanned(const TCopyCommand& command, RunContext& context);

} // namespace tervane::engine
