// Device file operations with UTF-8 paths, for the layers above the binding. A path that cannot
// be given to the device (invalid UTF-8, too long) fails like a missing file.
#pragma once

#include "device/ce_api.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tervane::device {

class TRapiFunc;

struct DeviceEntry
{
    std::string Name;
    ce::DWORD Attributes = 0;
    ce::FILETIME CreationTime{};
    ce::FILETIME LastWriteTime{};
    uint64_t Size = 0;

    bool IsFolder() const { return (Attributes & ce::FILE_ATTRIBUTE_DIRECTORY) != 0; }
};

// INVALID_FILE_ATTRIBUTES when the path is missing or unusable.
ce::DWORD DeviceAttributes(TRapiFunc& rapi, const std::string& path);
bool DeviceExists(TRapiFunc& rapi, const std::string& path);
bool DeviceIsFolder(TRapiFunc& rapi, const std::string& path);

bool DeviceSetAttributes(TRapiFunc& rapi, const std::string& path, ce::DWORD attributes);
bool DeviceDeleteFile(TRapiFunc& rapi, const std::string& path);
bool DeviceCreateDirectory(TRapiFunc& rapi, const std::string& path);
bool DeviceRemoveDirectory(TRapiFunc& rapi, const std::string& path);
bool DeviceMoveFile(TRapiFunc& rapi, const std::string& from, const std::string& to);

// Handles as the transfers open them: reading shares reads and opens an existing file; writing
// creates or replaces the file. INVALID_HANDLE_VALUE on failure.
ce::HANDLE DeviceOpenForRead(TRapiFunc& rapi, const std::string& path);
ce::HANDLE DeviceCreateForWrite(TRapiFunc& rapi, const std::string& path);

// The entries of a device folder (searched as folder\*.*), without "." and "..". A folder that
// is empty or missing gives no entries. False when the folder path is unusable or an entry's name
// could not be read or is not a single name; the readable entries are still returned.
bool DeviceListFolder(TRapiFunc& rapi, const std::string& folder,
                      std::vector<DeviceEntry>& entries);

// The entry of one device file (attributes, last-write time, size; no name), read with a single
// listing call. False when it is missing, a folder, or the call failed.
bool DeviceFileEntry(TRapiFunc& rapi, const std::string& path, DeviceEntry& entry);

// folder + "\\" + name, without doubling a trailing backslash of the folder.
std::string DeviceChildPath(const std::string& folder, const std::string& name);

// True when name can be joined below a device folder: not empty, not "." or "..", no backslash.
bool IsSingleDeviceName(const std::string& name);

} // namespace tervane::device
