// Registration with the device connection software: the values under its two local-machine keys
// that start the program when a device connects and end it when the device disconnects.
#pragma once

#include <functional>
#include <string>

namespace tervane::system {

class Registry;

inline constexpr const char* kAutoStartOnConnectKey =
    "\\SOFTWARE\\Microsoft\\Windows CE Services\\AutoStartOnConnect";
inline constexpr const char* kAutoStartOnDisconnectKey =
    "\\SOFTWARE\\Microsoft\\Windows CE Services\\AutoStartOnDisconnect";
inline constexpr const char* kAutoExecValueName = "TervaneAutoExec";

inline constexpr const char* kNoRegistryAccessText =
    "This user cannot operate the Windows registry.";
inline constexpr const char* kRegistryFailedText = "Failed to operate the Windows registry.";

// Where a registration reports its errors. The GUI shows an error box titled "Error"; a process
// without a window may print them.
class RegistrationNotifier
{
public:
    virtual ~RegistrationNotifier() = default;
    virtual void ShowError(const std::string& text) = 0;
};

// Answers whether the current user may write the local-machine store.
using AdminCheck = std::function<bool()>;

struct AutoStartOptions
{
    bool AutoStart = false;
    bool AutoEnd = false;
    int WaitSec = 0; // 0: no wait

    bool operator==(const AutoStartOptions&) const = default;
};

// The stored command texts: "\"<program>\" /autoexec" plus " /<wait>" when the wait is not 0,
// and "\"<program>\" /end".
std::string ConnectCommand(const std::string& programPath, int waitSec);
std::string DisconnectCommand(const std::string& programPath);

struct RegistrationCheck
{
    bool Agrees = true;
    // What the registry implies; equal to the settings when they agree.
    AutoStartOptions Registered;
};

class AutoStartRegistration final
{
public:
    // programPath is the full path of the program the values start. isAdmin defaults to asking
    // the registry whether the local-machine store may be written.
    AutoStartRegistration(Registry& registry, std::string programPath,
                          RegistrationNotifier& notifier, AdminCheck isAdmin = {});

    bool IsAdmin() const;

    // Writes or deletes both values; true when both keys were processed. Errors are reported
    // through the notifier ("Error" boxes) and give false.
    bool AutoRegister(bool autoStart, bool autoEnd, int waitSec);
    bool AutoRegister(const AutoStartOptions& options);

    // The start-up comparison of the settings with the registry. Shows nothing: on disagreement
    // the caller shows message 1074 and applies the registration with Registered.
    RegistrationCheck Check(const AutoStartOptions& settings) const;

private:
    Registry& m_registry;
    std::string m_programPath;
    RegistrationNotifier& m_notifier;
    AdminCheck m_isAdmin;
};

} // namespace tervane::system
