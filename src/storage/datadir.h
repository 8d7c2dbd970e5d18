// The data directory: the settings file, the session log, the working folder "Temp" and one
// folder per device, marked by an empty "device.dir". Paths are native; folder paths are
// returned without a trailing separator, the root with one.
#pragma once

#include <string>
#include <vector>

namespace tervane::storage {

inline constexpr const char* kDeviceMarkerName = "device.dir";
inline constexpr const char* kWorkFolderName = "Temp";
inline constexpr const char* kSettingsFileName = "tervane.ini";
inline constexpr const char* kSessionLogFileName = "tervane.log";
// Whoever runs jobs holds an advisory lock on this file of the data directory.
inline constexpr const char* kRunLockFileName = "run.lock";
// The device name shown while no device is current.
inline constexpr const char* kNoDeviceName = "-";

// Message 1001 ("Cannot create %s. ...") names the path that could not be created; the program
// cannot go on without it.
inline constexpr int kMessageCannotCreate = 1001;

// The outcome of an operation that can fail fatally: Ok, or the message to show and its path.
struct DataDirStatus
{
    bool Ok = true;
    int Message = 0;  // kMessageCannotCreate when not Ok
    std::string Path; // the marker file or device folder that could not be created
};

// The folder name for a device name read from the device. The name is outside input: '/', '\',
// NUL and control characters become '_', "." and ".." and the names of the data directory's own
// entries get a '_' appended, an empty name becomes "_", and a long name is cut to
// kMaxDeviceFolderBytes (never inside a UTF-8 sequence). Mapping a mapped name changes nothing.
inline constexpr size_t kMaxDeviceFolderBytes = 128;
std::string DeviceFolderName(const std::string& deviceName);

// A device menu caption with its first '&' (the keyboard accelerator) removed.
std::string StripFirstAmpersand(const std::string& caption);

class DataDir final
{
public:
    // root: the data directory (common::GetDataPath() in the program, a temp folder in tests).
    explicit DataDir(std::string root);

    const std::string& Root() const { return m_root; } // ends with '/'
    std::string SettingsPath() const;
    std::string SessionLogPath() const;
    std::string WorkFolderPath() const;
    std::string RunLockPath() const;
    // Root + DeviceFolderName(deviceName).
    std::string DeviceFolder(const std::string& deviceName) const;
    std::string DeviceMarkerPath(const std::string& deviceName) const;

    // At start: empties "Temp" (keeping the folder) or creates it. While a run holds the run
    // lock (a command-line run converting through the folder), the folder is left alone, and
    // no run can start while it is being emptied. Failures are silent.
    void PrepareWorkFolder() const;
    // "Temp", created when missing; empty when it can be neither found nor created.
    std::string WorkFolder() const;

    // The device folders, sorted by name: folders with an openable "device.dir", and folders
    // holding "*.jobdat" files, which get a marker now. A marker that cannot be created stops
    // the listing with message 1001 and its path (names found so far stay in names).
    DataDirStatus ListDeviceFolders(std::vector<std::string>& names) const;

    // Makes the device's folder ready: created with its parents when missing, "device.dir"
    // created anew. deviceFolder receives the folder path (also on failure).
    DataDirStatus SelectDevice(const std::string& deviceName, std::string& deviceFolder) const;

    // Deletes the device's folder tree as far as it goes: files that are read-only stay, and so
    // do their folders; symbolic links are removed, never followed. Does nothing for "-" or an
    // empty name. Failures are silent.
    void DeleteDeviceRecords(const std::string& deviceName) const;

private:
    std::string m_root;
};

} // namespace tervane::storage
