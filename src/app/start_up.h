// The entry point's protocol: the device library check, the start mode, the registration role,
// the single instance, the relaunch of an auto-start process and its wait. The windows of a
// normal start come from a callback, so that everything before them can be tested alone.
#pragma once

#include "app/command_line.h"

#include <functional>
#include <string>
#include <vector>

namespace tervane::common {
class Sleeper;
}
namespace tervane::system {
class SingleInstance;
}

namespace tervane::app {

class MessageBoxes;

// Starts a program without waiting for it.
class ProcessLauncher
{
public:
    virtual ~ProcessLauncher() = default;
    virtual bool StartDetached(const std::string& program,
                               const std::vector<std::string>& arguments) = 0;
};

class QtProcessLauncher final : public ProcessLauncher
{
public:
    bool StartDetached(const std::string& program,
                       const std::vector<std::string>& arguments) override;
};

// The message shown when the device library cannot be loaded: the reason, the code, and that
// the program cannot go on.
std::string DeviceLibraryErrorText(const std::string& reason, int code);

// Loads the library and lets it go at once; reason and code tell why it failed.
bool CheckDeviceLibrary(const std::string& path, std::string& reason, int& code);

struct StartUpServices
{
    MessageBoxes* Boxes = nullptr;
    common::Sleeper* Sleeper = nullptr;
    ProcessLauncher* Launcher = nullptr;
    system::SingleInstance* Instance = nullptr;
    std::string ProgramPath;
    std::string RapiLibraryPath;
    // The "reg" role: writes the values and returns whether that succeeded.
    std::function<bool(bool autoStart, bool autoEnd, int waitSec)> AutoRegister;
    // Tells the running instance; false when none answers.
    std::function<bool(bool succeeded)> SendRegistrationResult;
    // Asks the running instance to end (with its own retries).
    std::function<bool()> SendEndRequest;
    // The normal start: creates the windows and runs until the program ends.
    std::function<int()> RunWindows;
};

// Returns the exit code: 1 when another instance runs, else 0.
int RunStartUp(const CommandLine& commandLine, StartUpServices& services);

} // namespace tervane::app
