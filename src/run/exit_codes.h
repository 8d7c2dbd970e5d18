// What tervane-run tells its caller.
#pragma once

namespace tervane::run {

enum ExitCode : int
{
    kExitOk = 0,           // every command succeeded
    kExitFailures = 1,     // some command, job or log failed
    kExitUsage = 2,        // bad usage, unknown device or job, unreadable data
    kExitNotConnected = 3, // device not connected, disconnected or the run stopped
    kExitBusy = 4,         // another run is active in the data directory
    kExitConflicts = 5,    // nothing failed, but both sides had changed some item: the newer
                           // copy won and the other was kept under a conflict name
};

} // namespace tervane::run
