// tervane-demo-job DATA_DIR DEVICE JOB PC_FOLDER DEVICE_FOLDER
// Writes one two-way job, run at every periodic check, in the job-file format, for the demo
// set-up of scripts/run. An existing job file is left as it is.
#include "storage/datadir.h"
#include "storage/ini_file.h"
#include "storage/job_file.h"
#include "storage/job_folder.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

int main(int argc, char** argv)
{
    using namespace tervane::storage;
    if (argc != 6) {
        std::cerr << "usage: tervane-demo-job DATA_DIR DEVICE JOB PC_FOLDER DEVICE_FOLDER\n";
        return 2;
    }
    const DataDir data(argv[1]);
    const std::string device = argv[2];
    const std::string job = argv[3];
    std::string folder;
    const DataDirStatus status = data.SelectDevice(device, folder);
    if (!status.Ok) {
        std::cerr << "tervane-demo-job: cannot create " << status.Path << "\n";
        return 1;
    }
    const std::string path = JobFilePath(folder, job);
    std::error_code error;
    if (std::filesystem::exists(path, error)) {
        std::cout << "Job " << device << ":" << job << " exists already.\n";
        return 0;
    }
    JobSettings settings;
    settings.PCFolder = argv[4];
    settings.CeFolder = CeFolderToStored(argv[5]);
    settings.Path = kPathBoth;
    settings.SyncTiming = kTimingEveryCheck;
    settings.RetrieveSubdir = true;
    settings.PCRecycle = true;
    try {
        IniFile file(path);
        SaveJobSettings(file, settings);
    } catch (const IniWriteError&) {
        std::cerr << "tervane-demo-job: cannot write " << path << "\n";
        return 1;
    }
    std::cout << "Wrote job " << device << ":" << job << ".\n";
    return 0;
}
