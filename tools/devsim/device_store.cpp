#include "devsim/device_store.h"

#include "devsim/key_value_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace tervane::devsim {

namespace {

constexpr const char* kDeviceSuffix = ".device";

// The keys must match those in ReadDevice. The same keys also go into the state file next to
// Generation and Connected, so a new key must not clash with those. Each storage card is an entry
// of its own under one repeated key.
void WriteDevice(KeyValueFile& file, const DeviceConfig& config)
{
    file.Add("Name", config.Name);
    file.Add("Root", config.Root);
    for (const std::string& card : config.StorageCards)
        file.Add("StorageCard", card);
    file.Add("IdentName", config.IdentName);
}

DeviceConfig ReadDevice(const KeyValueFile& file)
{
    DeviceConfig config;
    config.Name = file.Get("Name");
    config.Root = file.Get("Root");
    config.StorageCards = file.GetAll("StorageCard");
    config.IdentName = file.Get("IdentName");
    return config;
}

bool IsFolder(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

} // namespace

ConnectionState StateFromFile(const KeyValueFile& file)
{
    ConnectionState state;
    // A missing number, or text without digits, gives 0.
    state.Generation = std::strtoull(file.Get("Generation", "0").c_str(), nullptr, 10);
    state.Connected = file.Get("Connected") == "1";
    if (state.Connected)
        state.Device = ReadDevice(file);
    return state;
}

std::string DefaultDevsimHome()
{
    const std::string home = Env("TERVANE_DEVSIM_HOME");
    if (!home.empty())
        return home;
    std::string state = Env("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored like an unset one, since it would mean another folder
    // for each working directory. With HOME=/h the result is "/h/.local/state/tervane-devsim".
    if (state.empty() || state[0] != '/')
        state = Env("HOME") + "/.local/state";
    return state + "/tervane-devsim";
}

// Such a name becomes a file name under "devices" or a folder in the root, so separators and dot
// names would lead elsewhere. With the suffix, 200 bytes become 207, below the usual limit of 255
// for a file name.
bool IsPlainName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.size() > 200)
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Where char is signed, bytes of UTF-8 characters are negative and would pass for control
        // characters without the cast.
        const auto u = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || u < 0x20 || u == 0x7F;
    });
}

DeviceStore::DeviceStore(std::string home) : m_home(std::move(home)) {}

std::string DeviceStore::StatePath() const
{
    return m_home + "/state";
}

std::string DeviceStore::GenerationPath(const std::string& home)
{
    return home + "/generation";
}

std::string DeviceStore::DevicePath(const std::string& name) const
{
    return m_home + "/devices/" + name + kDeviceSuffix;
}

StoreResult DeviceStore::Create(DeviceConfig config)
{
    if (!IsPlainName(config.Name))
        return StoreResult::InvalidName;
    char real[PATH_MAX];
    if (config.Root.empty() || ::realpath(config.Root.c_str(), real) == nullptr ||
        !IsFolder(real))
        return StoreResult::RootMissing;
    // Stored absolute and with links resolved, so the description does not depend on the folder
    // the tool was started in.
    config.Root = real;
    // All card names are checked before anything is made on disk, so a bad one leaves no trace.
    for (const std::string& card : config.StorageCards) {
        if (!IsPlainName(card))
            return StoreResult::InvalidName;
    }
    // Comes before the lock because the lock file lies in the home, which may not exist on first
    // use.
    if (!MakeFolders(m_home + "/devices"))
        return StoreResult::IoError;
    LockFile lock(m_home + "/state.lock");
    // Asked under the lock, so two calls that create the same name cannot both find it free.
    struct stat info;
    if (::stat(DevicePath(config.Name).c_str(), &info) == 0)
        return StoreResult::Exists;
    for (const std::string& card : config.StorageCards) {
        const std::string folder = config.Root + '/' + card;
        // An existing folder is used as it is. A file of that name makes mkdir fail and gives
        // BadStorageCard; folders made for earlier cards then stay.
        if (!IsFolder(folder) && ::mkdir(folder.c_str(), 0755) != 0)
            return StoreResult::BadStorageCard;
    }
    KeyValueFile file;
    WriteDevice(file, config);
    return file.Save(DevicePath(config.Name)) ? StoreResult::Ok : StoreResult::IoError;
}

StoreResult DeviceStore::Remove(const std::string& name)
{
    if (!IsPlainName(name))
        return StoreResult::InvalidName;
    LockFile lock(m_home + "/state.lock");
    ConnectionState state;
    ReadState(state);
    // The check and the unlink share one lock, so the device cannot become connected between them.
    // Only the description is deleted; the root folder and its files stay.
    if (state.Connected && state.Device.Name == name)
        return StoreResult::IsConnected;
    if (::unlink(DevicePath(name).c_str()) != 0)
        return errno == ENOENT ? StoreResult::NotFound : StoreResult::IoError;
    return StoreResult::Ok;
}

StoreResult DeviceStore::Find(const std::string& name, DeviceConfig& config) const
{
    if (!IsPlainName(name))
        return StoreResult::InvalidName;
    KeyValueFile file;
    if (!file.Load(DevicePath(name)))
        return StoreResult::NotFound;
    config = ReadDevice(file);
    // The file name decides what a device is called, whatever Name the file holds.
    config.Name = name;
    return StoreResult::Ok;
}

std::vector<DeviceConfig> DeviceStore::List() const
{
    std::vector<DeviceConfig> devices;
    DIR* dir = ::opendir((m_home + "/devices").c_str());
    if (dir == nullptr)
        return devices;
    const std::string suffix = kDeviceSuffix;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string file = entry->d_name;
        // A file named just ".device" is skipped as well, since no device name would be left.
        // "pda.device" gives "pda".
        if (file.size() <= suffix.size() ||
            file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        DeviceConfig config;
        // Files that do not load, or whose name is not plain, are left out without an error.
        if (Find(file.substr(0, file.size() - suffix.size()), config) == StoreResult::Ok)
            devices.push_back(config);
    }
    ::closedir(dir);
    // readdir gives no useful order, so sorting keeps listings the same from run to run.
    std::sort(devices.begin(), devices.end(),
              [](const DeviceConfig& a, const DeviceConfig& b) { return a.Name < b.Name; });
    return devices;
}

bool DeviceStore::ReadState(ConnectionState& state) const
{
    // Clears what the caller passed in, so nothing of an earlier state survives when there is no
    // file.
    state = ConnectionState();
    KeyValueFile file;
    if (!file.Load(StatePath()))
        return true; // never connected
    state = StateFromFile(file);
    return true;
}

bool DeviceStore::WriteState(const ConnectionState& state) const
{
    KeyValueFile file;
    file.Add("Generation", std::to_string(state.Generation));
    file.Add("Connected", state.Connected ? "1" : "0");
    if (state.Connected)
        WriteDevice(file, state.Device);
    // The state goes first and the number after it, so a reader that notices a new number finds
    // the matching state already saved.
    if (!file.Save(StatePath()))
        return false;
    // Written in place (never replaced): readers keep it mapped.
    const int fd = ::open(GenerationPath(m_home).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const uint64_t generation = state.Generation;
    // Overwrites the same bytes at offset 0 in the host's byte order. The file is not truncated on
    // opening, so a reader's mapping always has the number behind it.
    const bool written = ::pwrite(fd, &generation, sizeof generation, 0) ==
                         static_cast<ssize_t>(sizeof generation);
    // close stands first in the condition so that it runs even when the write failed.
    return ::close(fd) == 0 && written;
}

StoreResult DeviceStore::Connect(const std::string& name, ConnectionState& state)
{
    DeviceConfig config;
    const StoreResult found = Find(name, config);
    if (found != StoreResult::Ok)
        return found;
    if (!IsFolder(config.Root))
        return StoreResult::RootMissing;
    LockFile lock(m_home + "/state.lock");
    // From here state tells the caller what is connected, also when the answer is AlreadyConnected
    // or OtherConnected.
    ReadState(state);
    if (state.Connected)
        return state.Device.Name == name ? StoreResult::AlreadyConnected
                                         : StoreResult::OtherConnected;
    // Counts on from the last number, disconnects included: after a disconnect that wrote 6, this
    // connection is 7.
    state.Generation += 1;
    state.Connected = true;
    // The state keeps its own copy, so readers need not open the device's file.
    state.Device = config;
    return WriteState(state) ? StoreResult::Ok : StoreResult::IoError;
}

StoreResult DeviceStore::Disconnect(ConnectionState& before)
{
    if (!MakeFolders(m_home))
        return StoreResult::IoError;
    LockFile lock(m_home + "/state.lock");
    ReadState(before);
    if (!before.Connected)
        return StoreResult::NotConnected;
    ConnectionState after;
    // The number goes on even with no device connected. Starting over would let handles of an old
    // connection match a new one.
    after.Generation = before.Generation + 1;
    return WriteState(after) ? StoreResult::Ok : StoreResult::IoError;
}

bool DeviceStore::DisconnectGeneration(uint64_t generation)
{
    LockFile lock(m_home + "/state.lock");
    ConnectionState state;
    ReadState(state);
    // Ends only the connection the caller means. If 5 was disconnected (6) and a device connected
    // again (7), a late request for 5 changes nothing and returns false.
    if (!state.Connected || state.Generation != generation)
        return false;
    ConnectionState after;
    after.Generation = state.Generation + 1;
    return WriteState(after);
}

} // namespace tervane::devsim
