// Powering the machine off after a synchronisation, when the user asked for it.
#pragma once

#include <memory>

namespace tervane::system {

enum class PowerOffPermission
{
    Allowed,       // may power off at once
    NeedsApproval, // an authentication agent will ask the user
    Refused,       // not allowed, or the service is missing
};

// The session manager's power switch; tests replace it and never power anything off.
class PowerControl
{
public:
    virtual ~PowerControl() = default;
    virtual PowerOffPermission CanPowerOff() = 0;
    // interactive: an authentication agent may ask the user first.
    virtual bool PowerOff(bool interactive) = 0;
};

// logind on the system bus (org.freedesktop.login1). Built only with the desktop parts.
std::unique_ptr<PowerControl> MakeLogindPowerControl();

// True when the power-off request was accepted; nothing is requested when it is refused.
bool WindowsShutDown(PowerControl& control);

} // namespace tervane::system
