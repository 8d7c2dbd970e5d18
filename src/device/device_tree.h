// Removing device folders: one folder with retries over a restarted connection, and a whole tree.
#pragma once

#include <string>

namespace tervane::common {
class Sleeper;
}

namespace tervane::device {

class TRapiFunc;

// Removes an (empty) device folder. When the first try fails, the connection is closed and
// reopened and the removal retried up to three times, two seconds apart. True when removed.
bool CeRemoveDirProc(const std::string& folder, TRapiFunc& rapi, common::Sleeper& sleeper);

// Deletes everything below a device folder, read-only files included, and the folder itself when
// removeSelf is set. Zero when everything went; otherwise the number of items that stayed.
int CECompleteDeleteDirFiles(const std::string& folder, bool removeSelf, TRapiFunc& rapi);

} // namespace tervane::device
