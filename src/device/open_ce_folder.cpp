/*
 * Builds the text that opens a device folder in the Windows shell, chooses how to launch it, or
 * asks the device library for a matching host folder. OpenCEFolderTarget makes the shell target
 * and its result is meant for OpenCEFolderLaunch. OpenCEFolder is a separate route that needs
 * neither. Both routes normalise the device path first, so they agree on what the root is.
 */
#include "device/open_ce_folder.h"

#include "device/ce_api.h"
#include "device/rapi_func.h"
#include "device/wide_text.h"

#include <vector>

namespace tervane::device {

namespace {

// Both shell folders end in a backslash, so the next piece is appended without a separator.
constexpr const char* kComputerFolder = "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}\\";
constexpr const char* kMobileDeviceFolder = "::{49BF5420-FA7F-11cf-8011-00A0C90A8F78}\\";
constexpr const char* kControlSet = "\\SYSTEM\\CurrentControlSet";
constexpr const char* kSegmentPrefix = "\\f%7CF%7C";
// Equals kSegmentPrefix followed by the encoded backslash, which makes it the segment of the
// device root.
constexpr const char* kMainMemorySegment = "\\f%7CF%7C%5C";
constexpr int kWinVerVista = 6;
constexpr int kWinVerNt4 = 2;

// "\\" is how job files store the device root.
std::string NormalisedPath(const std::string& devicePath)
{
    return devicePath == "\\\\" ? std::string("\\") : devicePath;
}

// Empty parts are dropped, so "\a\\b\" gives "a" and "b", and the root gives no parts at all.
std::vector<std::string> PathParts(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char c : path) {
        if (c == '\\') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty.
std::string ReplaceAll(std::string text, const std::string& search, const std::string& with)
{
    for (std::size_t pos = text.find(search); pos != std::string::npos;
         pos = text.find(search, pos + with.size()))
        text.replace(pos, search.size(), with);
    return text;
}

// Each value read is part of the next key: the instance leads to the driver, and the driver to the
// device id. The && chain stops at the first missing value, and only the instance named "0" is
// considered.
bool PortableDeviceId(const LocalMachineRegistry& registry, std::string& pnpId)
{
    const std::string base = kControlSet;
    int64_t count = 0;
    std::string instance;
    std::string driver;
    return registry.ReadInteger(base + "\\Services\\WUDFRd\\Enum", "Count", count) && count > 0 &&
           registry.ReadString(base + "\\Services\\WUDFRd\\Enum", "0", instance) &&
           registry.ReadString(base + "\\Enum\\" + instance, "Driver", driver) &&
           registry.ReadString(base + "\\Control\\Class\\" + driver + "\\DeviceData",
                               "WpdDevicePnPID", pnpId);
}

} // namespace

bool OpenCEFolderTarget(const std::string& devicePath, int winVer,
                        const LocalMachineRegistry& registry, bool connected,
                        const std::function<bool(const std::string& topFolder)>& isStorageCard,
                        std::string& target)
{
    const std::string path = NormalisedPath(devicePath);
    target = kComputerFolder;
    // Other version codes need no registry data, and the path goes in as it is, without encoding.
    if (winVer != kWinVerVista) {
        target += kMobileDeviceFolder;
        target += path;
        return true;
    }

    std::string pnpId;
    if (!PortableDeviceId(registry, pnpId)) {
        // The target already holds the Computer folder; clearing it keeps a failed call from
        // leaving something that could be opened.
        target.clear();
        return false;
    }
    target += pnpId;

    const std::vector<std::string> parts = PathParts(path);
    std::string tail;
    std::string prefix;
    for (const std::string& part : parts) {
        prefix += '\\';
        prefix += part;
        // Each segment repeats the whole path so far. For "\a\b c" the segments are "%5Ca%5C" and
        // then "%5Ca%5Cb%20c%5C", each behind kSegmentPrefix.
        const std::string segment = ReplaceAll(ReplaceAll(prefix + '\\', "\\", "%5C"), " ", "%20");
        tail += kSegmentPrefix;
        tail += segment;
    }
    // The root gets no extra segment, and the card question is put only while connected. A missing
    // callback counts as "not a card", so the main memory segment is added then.
    if (!parts.empty() && connected && !(isStorageCard && isStorageCard("\\" + parts.front())))
        tail = kMainMemorySegment + tail;
    target += tail;
    return true;
}

ShellLaunch OpenCEFolderLaunch(int winVer, const std::string& target)
{
    // The bool is UseExplorerCommand: codes above 2 hand over the bare target, and the others get
    // a full command line.
    if (winVer > kWinVerNt4)
        return ShellLaunch{false, target};
    return ShellLaunch{true, "explorer.exe /n, " + target};
}

bool OpenCEFolder(const std::string& devicePath, int /*winVer*/, TRapiFunc& rapi,
                  std::string& hostFolder)
{
    hostFolder.clear();
    std::u16string wide;
    if (!ToWidePath(NormalisedPath(devicePath), wide))
        return false;
    return rapi.DevicePathToHost(wide.c_str(), hostFolder);
}

} // namespace tervane::device
