#include "device/device_tree.h"

#include "common/sleeper.h"
#include "device/device_fs.h"
#include "device/rapi_func.h"
#include "device/wide_text.h"

#include <vector>

namespace tervane::device {

namespace {

constexpr int kRestartAttempts = 3;
constexpr uint32_t kRestartWaitMs = 2000;

} // namespace

bool CeRemoveDirProc(const std::string& folder, TRapiFunc& rapi, common::Sleeper& sleeper)
{
    std::u16string wide;
    if (!ToWidePath(folder, wide))
        return false;
    rapi.CeSetFileAttributes(wide.c_str(), ce::FILE_ATTRIBUTE_DIRECTORY);
    bool removed = rapi.CeRemoveDirectory(wide.c_str()) != 0;
    for (int attempt = 0; attempt < kRestartAttempts && !removed; ++attempt) {
        rapi.CeRapiUninit();
        rapi.CeRapiInit();
        sleeper.SleepMs(kRestartWaitMs);
        removed = rapi.CeRemoveDirectory(wide.c_str()) != 0;
    }
    return removed;
}

int CECompleteDeleteDirFiles(const std::string& folder, bool removeSelf, TRapiFunc& rapi)
{
    std::u16string wide;
    if (!ToWidePath(folder, wide))
        return 1; // nothing below it can be reached, so nothing was deleted

    // The listing is taken whole before anything is deleted, so that deleting never disturbs an
    // open search.
    std::vector<DeviceEntry> entries;
    int left = DeviceListFolder(rapi, folder, entries) ? 0 : 1;

    for (const DeviceEntry& entry : entries) {
        const std::string path = DeviceChildPath(folder, entry.Name);
        if (entry.IsFolder()) {
            left += CECompleteDeleteDirFiles(path, true, rapi);
        } else {
            DeviceSetAttributes(rapi, path, ce::FILE_ATTRIBUTE_ARCHIVE);
            // Counted even when the folder itself stays: otherwise a file that would not go
            // would be reported as deleted whenever removeSelf is off.
            if (!DeviceDeleteFile(rapi, path))
                ++left;
        }
    }

    rapi.CeSetFileAttributes(wide.c_str(), ce::FILE_ATTRIBUTE_DIRECTORY);
    if (removeSelf && rapi.CeRemoveDirectory(wide.c_str()) == 0)
        ++left;
    return left;
}

} // namespace tervane::device
