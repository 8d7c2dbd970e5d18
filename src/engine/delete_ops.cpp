// Deletions with the job's recycle settings and the folder commands.
#include "engine/transfer.h"

#include "common/path_names.h"
#include "device/device_fs.h"
#include "device/device_tree.h"
#include "device/rapi_func.h"
#include "engine/transfer_support.h"
#include "system/recycle_bin.h"

#include <filesystem>
#include <unistd.h>

namespace tervane::engine {

bool GoToRecycleBin(const std::string& path, system::RecycleBin& recycleBin)
{
    return recycleBin.MoveToTrash(path);
}

// Success means the path is gone afterwards, whatever MoveToTrash or unlink answered, so a file
// that was already missing counts as deleted.
bool PCDeleteFileProc(const std::string& path, const TRecycleSetting& setting,
                      system::RecycleBin& recycleBin)
{
    if (setting.PCRecycle)
        GoToRecycleBin(path, recycleBin);
    else
        ::unlink(path.c_str());
    return !PcPathExists(path);
}

bool CeDeleteFileProc(const std::string& cePath, device::TRapiFunc& api,
                      const TRecycleSetting& setting)
{
    // Unlike on the PC side, a file that is already missing is a failure here.
    if (device::DeviceAttributes(api, cePath) == ce::INVALID_FILE_ATTRIBUTES)
        return false;
    // Writes the archive bit alone, which clears read-only; a read-only file would refuse to be
    // deleted.
    device::DeviceSetAttributes(api, cePath, ce::FILE_ATTRIBUTE_ARCHIVE);
    if (!setting.CeRecycle)
        return device::DeviceDeleteFile(api, cePath);
    // Without a recycle folder the file would land in the device root.
    if (setting.CeRecycleFolder.empty())
        return false;
    const std::string target =
        common::JoinDevicePath(setting.CeRecycleFolder, common::DeviceFileName(cePath));
    // The recycle folder is flat: \A\x.txt and \B\x.txt both become x.txt in it. The earlier one
    // is deleted first, because a move does not replace an existing target.
    if (device::DeviceExists(api, target)) {
        device::DeviceSetAttributes(api, target, ce::FILE_ATTRIBUTE_ARCHIVE);
        device::DeviceDeleteFile(api, target);
    }
    return device::DeviceMoveFile(api, cePath, target);
}

bool CeForceDirectories(const std::string& cePath, device::TRapiFunc& api)
{
    // Usually the whole folder is there already: one look-up instead of one per level.
    if (device::DeviceIsFolder(api, cePath))
        return true;
    std::string built;
    size_t start = 0;
    // For "\Docs\A" the first part is empty and skipped, then \Docs and \Docs\A are looked up and
    // created if missing. Doubled or trailing separators also give empty parts.
    while (start <= cePath.size()) {
        size_t end = cePath.find('\\', start);
        if (end == std::string::npos)
            end = cePath.size();
        const std::string part = cePath.substr(start, end - start);
        start = end + 1;
        if (part.empty())
            continue;
        built += "\\" + part;
        const ce::DWORD attributes = device::DeviceAttributes(api, built);
        // Tested before the directory bit, because the invalid value has all bits set and would
        // pass for a folder.
        if (attributes == ce::INVALID_FILE_ATTRIBUTES) {
            if (!device::DeviceCreateDirectory(api, built))
                return false;
        } else if ((attributes & ce::FILE_ATTRIBUTE_DIRECTORY) == 0) {
            return false;
        }
    }
    return true;
}

bool MakeDirPC(const std::string& path)
{
    if (PcIsDirectory(path))
        return true;
    std::error_code error;
    // The error code keeps this from throwing; the look-up below decides the result.
    std::filesystem::create_directories(path, error);
    return PcIsDirectory(path);
}

bool RemoveDirPC(const std::string& path)
{
    // rmdir removes an empty folder only, so remaining content makes this fail.
    return ::rmdir(path.c_str()) == 0;
}

bool RemoveDirCE(const std::string& cePath, RunContext& context)
{
    return device::CeRemoveDirProc(cePath, context.Api, context.Sleeper);
}

} // namespace tervane::engine
