// Opening a device folder for the user. On Windows this is a shell target inside the Computer
// folder, built here as a pure function so that it can be checked anywhere; on Linux the
// simulated device names the host folder behind a device path and the GUI opens that.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tervane::device {

class TRapiFunc;

// Read-only access to the PC's local-machine registry, as far as the device target needs it.
class LocalMachineRegistry
{
public:
    virtual ~LocalMachineRegistry() = default;
    // False when the key or value is missing or of another type.
    virtual bool ReadInteger(const std::string& key, const std::string& name,
                             int64_t& value) const = 0;
    virtual bool ReadString(const std::string& key, const std::string& name,
                            std::string& value) const = 0;
};

// The shell target for a device folder on Windows version code winVer. On code 6 (Vista and
// later) the device is found through the portable-device entries of the registry; when they are
// missing the result is false and nothing should open. isStorageCard is asked about the top
// folder ("\p1") only while the device is connected.
bool OpenCEFolderTarget(const std::string& devicePath, int winVer,
                        const LocalMachineRegistry& registry, bool connected,
                        const std::function<bool(const std::string& topFolder)>& isStorageCard,
                        std::string& target);

// How a target is opened: the shell's "open" verb from Windows 2000 on, else an Explorer
// command line.
struct ShellLaunch
{
    bool UseExplorerCommand = false;
    std::string Text; // the target, or the whole command line
};
ShellLaunch OpenCEFolderLaunch(int winVer, const std::string& target);

// The host folder that shows a device folder, when the device library can name one (the
// simulated device can, real ones cannot). False, and nothing to open, otherwise.
bool OpenCEFolder(const std::string& devicePath, int winVer, TRapiFunc& rapi,
                  std::string& hostFolder);

} // namespace tervane::device
