/*
 * Walks the sysfs USB folder and builds one record for each interface entry, taking texts from its
 * attribute files, the driver from a symlink and the network names from a subfolder.
 */
#include "link/usb_interfaces.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace tervane::link {

namespace {

namespace fs = std::filesystem;

// A missing or unreadable file gives an empty string, so optional attributes need no check by the
// caller.
std::string FirstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

std::vector<std::string> FolderNames(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    // Directory order is not fixed; sorting keeps the list the same from one call to the next.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

std::vector<UsbInterface> ReadUsbInterfaces(const std::string& sysRoot)
{
    const fs::path devices = fs::path(sysRoot) / "bus/usb/devices";
    std::vector<UsbInterface> interfaces;
    for (const std::string& name : FolderNames(devices)) {
        const fs::path folder = devices / name;
        std::error_code error;
        // Interface entries have a colon in their name, as in "1-1:1.0"; the devices themselves,
        // such as "1-1", are skipped.
        if (name.find(':') == std::string::npos || !fs::exists(folder / "bInterfaceClass", error))
            continue;
        UsbInterface usb;
        usb.Name = name;
        // The product text belongs to the parent device, so "1-1:1.0" reads "1-1/product".
        usb.Product = FirstLine(devices / name.substr(0, name.find(':')) / "product");
        usb.Class = FirstLine(folder / "bInterfaceClass") + "/" +
                    FirstLine(folder / "bInterfaceSubClass") + "/" +
                    FirstLine(folder / "bInterfaceProtocol");
        const fs::path driver = fs::read_symlink(folder / "driver", error);
        if (!error)
            usb.Driver = driver.filename().string();
        usb.NetInterfaces = FolderNames(folder / "net");
        interfaces.push_back(std::move(usb));
    }
    return interfaces;
}

} // namespace tervane::link
