/*
 * Carries the process from a parsed command line to an exit code, leaving at the first step that
 * settles its job. The library check comes first, so a registration or an end request also stops
 * there when the library cannot load. Registration is handled before the instance is acquired and
 * so works beside a running one. The other modes acquire the instance first, and each path that
 * got it releases it before returning.
 */
#include "app/start_up.h"

#include "app/message_boxes.h"
#include "app/message_text.h"
#include "common/sleeper.h"
#include "system/instance.h"

#include <QProcess>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <system_error>

namespace tervane::app {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitAlreadyRunning = 1;
constexpr uint32_t kSecondMs = 1000;

} // namespace

bool QtProcessLauncher::StartDetached(const std::string& program,
                                      const std::vector<std::string>& arguments)
{
    QStringList list;
    for (const std::string& argument : arguments)
        list << ToQ(argument);
    return QProcess::startDetached(ToQ(program), list);
}

std::string DeviceLibraryErrorText(const std::string& reason, int code)
{
    return reason + " (" + std::to_string(code) + ")\nThis application can not continue.";
}

bool CheckDeviceLibrary(const std::string& path, std::string& reason, int& code)
{
    std::error_code error;
    // The error_code overload reports a failed lookup without throwing; such a path counts as
    // missing too.
    if (!std::filesystem::exists(path, error)) {
        code = ENOENT;
        reason = std::strerror(ENOENT);
        return false;
    }
    // Cleared so that a value left by an earlier call is not reported; code stays 0 if loading
    // fails without setting errno.
    errno = 0;
    void* handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) {
        code = errno;
        const char* text = ::dlerror();
        reason = text != nullptr ? text : path;
        return false;
    }
    ::dlclose(handle);
    return true;
}

int RunStartUp(const CommandLine& commandLine, StartUpServices& services)
{
    std::string reason;
    int code = 0;
    if (!CheckDeviceLibrary(services.RapiLibraryPath, reason, code)) {
        services.Boxes->Show(nullptr, QStringLiteral("RapiLoadError"),
                             ToQ(DeviceLibraryErrorText(reason, code)), BoxIcon::None,
                             BoxButtons::Ok);
        return kExitOk;
    }

    const StartMode mode = commandLine.Mode();
    const int wait = commandLine.WaitNumber();
    if (mode == StartMode::Register) {
        const bool registered =
            services.AutoRegister(commandLine.Has(kWordAutoStartOn),
                                  commandLine.Has(kWordAutoEndOn), wait);
        // A running instance of the same user hears it at once; one of another user reads the
        // registry again. Either way this process has done its work.
        services.SendRegistrationResult(registered);
        return kExitOk;
    }

    // With the instance held elsewhere, an end request is passed on to its holder; the exit code
    // is 1 in either case.
    if (services.Instance->Acquire() != system::InstanceResult::Acquired) {
        if (mode == StartMode::End)
            services.SendEndRequest();
        return kExitAlreadyRunning;
    }
    // Having acquired the instance means that there is nothing to end.
    if (mode == StartMode::End) {
        services.Instance->Release();
        return kExitOk;
    }
    // The reload word marks the second pass: a process started with it skips this branch, which
    // would otherwise relaunch without end.
    if (mode == StartMode::AutoStart && !commandLine.Has(kWordReload)) {
        // The new process must find the instance free.
        services.Instance->Release();
        services.Launcher->StartDetached(services.ProgramPath,
                                         commandLine.RelaunchArguments(kWordReload));
        return kExitOk;
    }
    // Reached by the relaunched process, which holds the instance while it sleeps: a wait of 30
    // gives 30000 ms, 0 or less none.
    if (mode == StartMode::AutoStart && wait >= 1)
        services.Sleeper->SleepMs(static_cast<uint32_t>(wait) * kSecondMs);

    if (services.RunWindows)
        services.RunWindows();
    services.Instance->Release();
    return kExitOk;
}

} // namespace tervane::app
