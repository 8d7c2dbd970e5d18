/*
 * Writes one ready-made job file for a device, so that there is a filled-in job to show. The
 * device's folder is selected first because the job's path is built from it, and that folder is
 * also handed back to the caller through deviceFolder.
 */
#include "screenshots/demo_job.h"

#include "storage/datadir.h"
#include "storage/ini_file.h"
#include "storage/job_file.h"
#include "storage/job_folder.h"

#include <cstdio>

namespace tervane::screenshots {

bool WriteDemoJob(const std::string& dataDir, const std::string& deviceName,
                  const std::vector<std::string>& filters, std::string& deviceFolder)
{
    const storage::DataDir data(dataDir);
    const storage::DataDirStatus status = data.SelectDevice(deviceName, deviceFolder);
    if (!status.Ok) {
        std::fprintf(stderr, "Could not create %s\n", status.Path.c_str());
        return false;
    }
    storage::JobSettings settings;
    // A path that reads well in a picture; the editor does not need it to exist.
    settings.PCFolder = "/home/user/Documents/Notes";
    // This folder and the Archive folder excluded below both exist in the demo device's tree.
    settings.CeFolder = "\\My Documents\\Notes";
    settings.TargetFile = {"*.txt", "*.md", "*.png"};
    settings.Exceptions = {"~*.tmp", "*.bak"};
    settings.ExceptDir = {"\\My Documents\\Notes\\Archive"};
    settings.Path = storage::kPathPcToCe;
    settings.OnewayMode = storage::kOnewayCopy;
    settings.SyncTiming = storage::kTimingFirstRunOnly;
    settings.RetrieveSubdir = true;
    settings.PCRecycle = true;
    settings.CeRecycle = true;
    settings.CeRecycleFolder = "\\Temp\\Recycled";
    settings.DialogImmediatelyBefore = true;
    // The switch follows the list, so an empty list gives a job with filtering off.
    settings.UseFilter = !filters.empty();
    settings.Filters = filters;
    const std::string path = storage::JobFilePath(deviceFolder, kDemoJobName);
    // A failed write arrives as an exception and is turned into a false return here. Other
    // exception types pass through to the caller.
    try {
        storage::IniFile file(path);
        storage::SaveJobSettings(file, settings);
    } catch (const storage::IniWriteError&) {
        std::fprintf(stderr, "Could not write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace tervane::screenshots
