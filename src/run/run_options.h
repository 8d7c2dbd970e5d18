// The command line of tervane-run.
#pragma once

#include <string>
#include <vector>

namespace tervane::run {

enum class RunTarget
{
    OneJob,    // DEVICE:JOB
    AllJobs,   // --all DEVICE
    Automatic, // --auto DEVICE
};

struct RunOptions
{
    RunTarget Target = RunTarget::OneJob;
    std::string Device;
    std::string Job; // OneJob only
    bool DryRun = false;
    bool Yes = false;
    // Lets a job run whose plan would delete too much.
    bool AllowMassDelete = false;
    bool Quiet = false;
    bool Help = false;
    bool Version = false;
    std::string DataDir; // empty: TERVANE_DATA_DIR, else the default
};

// False with a message for anything malformed.
bool ParseRunOptions(const std::vector<std::string>& args, RunOptions& options, std::string& error);

std::string UsageText();

} // namespace tervane::run
