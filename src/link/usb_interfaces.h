// The USB interfaces the kernel lists under sysfs, with the driver that holds each and the
// network interfaces it made.
#pragma once

#include <string>
#include <vector>

namespace tervane::link {

struct UsbInterface
{
    std::string Name;    // "1-1:1.0"
    std::string Product; // the device's product text, empty when it has none
    std::string Class;   // "ef/01/01": class, subclass, protocol in hex
    std::string Driver;  // empty when no driver holds it
    std::vector<std::string> NetInterfaces;
};

// Reads sysRoot/bus/usb/devices; an unreadable folder gives an empty list.
std::vector<UsbInterface> ReadUsbInterfaces(const std::string& sysRoot);

} // namespace tervane::link
