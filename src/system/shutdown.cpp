/*
 * Turns the permission PowerControl reports into at most one PowerOff call, interactive when
 * approval is needed, and false when refused.
 */
#include "system/shutdown.h"

namespace tervane::system {

bool WindowsShutDown(PowerControl& control)
{
    switch (control.CanPowerOff()) {
    case PowerOffPermission::Allowed:
        return control.PowerOff(false);
    case PowerOffPermission::NeedsApproval:
        return control.PowerOff(true);
    case PowerOffPermission::Refused:
        break;
    }
    return false;
}

} // namespace tervane::system
