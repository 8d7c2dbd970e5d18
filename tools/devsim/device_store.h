// The simulator's state on disk: the configured devices and which one is connected. The CLI
// changes it; the device library reads it on every call and writes it only to pull the plug
// (fault injection). Every change is a locked read-modify-write with an atomic replace, and
// bumps the connection generation so that handles from an earlier connection stay dead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tervane::devsim {

struct DeviceConfig
{
    std::string Name;                      // the simulator's name of the device
    std::string Root;                      // absolute host folder holding the device's files
    std::vector<std::string> StorageCards; // top-level folders shown as storage cards
    std::string IdentName;                 // \Ident\Name; empty: the value is missing
};

struct ConnectionState
{
    uint64_t Generation = 0;
    bool Connected = false;
    DeviceConfig Device; // a copy taken at connect time
};

enum class StoreResult
{
    Ok,
    InvalidName,      // a device or storage-card name that is not a plain file name
    Exists,           // a device of that name already exists
    NotFound,         // no device of that name
    RootMissing,      // the root folder does not exist (or is not a folder)
    BadStorageCard,   // the storage-card folder cannot be made in the root
    OtherConnected,   // another device is connected
    AlreadyConnected, // this device is connected already
    IsConnected,      // the device is connected and cannot be removed
    NotConnected,     // no device is connected
    IoError,
};

class KeyValueFile;

// The connection state written in a state file.
ConnectionState StateFromFile(const KeyValueFile& file);

// TERVANE_DEVSIM_HOME when set, else $XDG_STATE_HOME/tervane-devsim, else
// ~/.local/state/tervane-devsim.
std::string DefaultDevsimHome();

// A name usable as one file name: not empty, not "." or "..", no '/', '\' or control
// characters, at most 200 bytes.
bool IsPlainName(const std::string& name);

class DeviceStore final
{
public:
    explicit DeviceStore(std::string home);

    const std::string& Home() const { return m_home; }
    std::string StatePath() const;
    // The connection generation, rewritten in place after every change of the state file, so
    // that the library notices a change without reading the state.
    static std::string GenerationPath(const std::string& home);

    // Stores a new device; the root becomes its canonical absolute path and missing
    // storage-card folders are created in it.
    StoreResult Create(DeviceConfig config);
    StoreResult Remove(const std::string& name);
    StoreResult Find(const std::string& name, DeviceConfig& config) const;
    std::vector<DeviceConfig> List() const;

    // A missing state file reads as disconnected, generation 0.
    bool ReadState(ConnectionState& state) const;
    StoreResult Connect(const std::string& name, ConnectionState& state);
    StoreResult Disconnect(ConnectionState& before);
    // Disconnects only while the given connection is still the current one.
    bool DisconnectGeneration(uint64_t generation);

private:
    std::string DevicePath(const std::string& name) const;
    bool WriteState(const ConnectionState& state) const;

    std::string m_home;
};

} // namespace tervane::devsim
