#include "devsim/device_simulator.h"

#include "devsim/device_path.h"
#include "devsim/simulator_objects.h"
#include "devsim/wide_text.h"

#include <cstdlib>
#include <cstring>

namespace tervane::devsim {

namespace {

constexpr ce::HRESULT kOk = 0;
constexpr auto kFail = static_cast<ce::HRESULT>(0x80004005);       // E_FAIL
constexpr auto kInvalidArg = static_cast<ce::HRESULT>(0x80070057); // E_INVALIDARG
constexpr ce::LONG kErrorInvalidHandle = 6;
constexpr ce::LONG kErrorInvalidParameter = 87;
constexpr ce::LONG kErrorNotConnected = 1167; // ERROR_DEVICE_NOT_CONNECTED
constexpr ce::DWORD kCreatedNewKey = 1;
constexpr ce::DWORD kOpenedExistingKey = 2;
constexpr ce::DWORD kPlatformCe = 3;

// These keys are fixed constants that are not in the handle table, so they must be told apart
// before any look-up there.
bool IsPredefinedKey(ce::HKEY key)
{
    return key == ce::HKEY_CLASSES_ROOT || key == ce::HKEY_CURRENT_USER ||
           key == ce::HKEY_LOCAL_MACHINE;
}

// Expects names already folded, as OpenKey stores them, so "Ident" and "IDENT" match too.
bool IsIdentKey(ce::HKEY root, const std::vector<std::string>& path)
{
    return root == ce::HKEY_LOCAL_MACHINE && path.size() == 1 && path[0] == "ident";
}

} // namespace

ce::HRESULT DeviceSimulator::CeRapiInit(const SimulatorSettings& settings)
{
    std::lock_guard lock(m_startMutex);
    if (settings.ResetFaults)
        m_faults.Reset(settings.Faults);
    // The watcher is set up only when the home changes; a nested or later start with the same home
    // keeps it.
    if (settings.Home != m_home) {
        // Another device world: nothing opened in the old one may be used in the new one.
        m_handles.Clear();
        m_home = settings.Home;
        m_watcher.Watch(m_home);
    }
    ++m_starts;
    // Set after the watcher has its home, so on a first start Live gives out no connection before
    // that.
    m_started = true;
    return kOk;
}

ce::HRESULT DeviceSimulator::CeRapiInitEx(const SimulatorSettings& settings, ce::RAPIINIT* init)
{
    // A refused structure returns before the start is counted, so no CeRapiUninit is owed for it.
    if (init == nullptr || init->cbSize != sizeof(ce::RAPIINIT))
        return kInvalidArg;
    const ce::HRESULT result = CeRapiInit(settings);
    init->heRapiInit = 0; // finished at once: nothing to wait for
    init->hrRapiInit = result;
    return result;
}

ce::HRESULT DeviceSimulator::CeRapiUninit()
{
    std::lock_guard lock(m_startMutex);
    // A stop without a start fails instead of taking the count below zero, which would spoil the
    // next start.
    if (m_starts == 0)
        return kFail;
    // After two starts the first stop only counts down to 1 and handles stay usable; the second
    // reaches 0 and closes them.
    if (--m_starts == 0) {
        m_started = false;
        m_handles.Clear();
    }
    return kOk;
}

std::shared_ptr<const Connection> DeviceSimulator::Live()
{
    if (!m_started)
        return nullptr;
    std::shared_ptr<const Connection> connection = m_watcher.Current();
    // No connection counts as generation 0, so losing the device is a change too and drops the
    // handles.
    const uint64_t generation = connection ? connection->Generation : 0;
    // The exchange lets just one thread see a given change and do the clearing. Another thread can
    // get past this line before the clearing is done and still find an old handle, which is why
    // the registry calls compare generations themselves.
    if (m_handleGeneration.exchange(generation) != generation)
        m_handles.KeepOnly(generation);
    return connection;
}

ce::BOOL DeviceSimulator::ConnectionGeneration(uint64_t* generation)
{
    const std::shared_ptr<const Connection> connection = Live();
    if (!connection || generation == nullptr)
        return 0;
    *generation = connection->Generation;
    return 1;
}

// Null stands for both no connection and a path that does not convert, so callers cannot tell the
// two apart.
std::shared_ptr<const Connection> DeviceSimulator::LiveWithPath(const ce::WCHAR* path,
                                                                std::string& utf8)
{
    std::shared_ptr<const Connection> connection = Live();
    if (!connection || !WideToUtf8(path, ce::MAX_PATH - 1, utf8))
        return nullptr;
    return connection;
}

// Compares device and inode numbers, so a file is recognised under any spelling or path. The table
// holds several kinds of handle, and the cast skips those that are not files.
bool DeviceSimulator::IsOpenFile(const struct stat& info) const
{
    return m_handles.Any([&](const HandleObject& object) {
        const auto* file = dynamic_cast<const OpenFile*>(&object);
        return file != nullptr && file->IsFile(info.st_dev, info.st_ino);
    });
}

bool DeviceSimulator::IsStorageCardEntry(const Connection& connection,
                                         const HostEntry& entry) const
{
    // Exists is tested before Info is read, because Info means nothing for a missing entry. A
    // plain file that bears a card's name does not count.
    return entry.IsTopLevel && entry.Exists && S_ISDIR(entry.Info.st_mode) &&
           connection.IsStorageCard(entry.Name);
}

void DeviceSimulator::PullPlug(uint64_t generation)
{
    // The home is copied under the lock and the store is used after it is released, so starts and
    // stops do not wait for file work. The generation makes a late call harmless: if that
    // connection has already ended, nothing is written.
    std::string home;
    {
        std::lock_guard lock(m_startMutex);
        home = m_home;
    }
    DeviceStore(home).DisconnectGeneration(generation);
}

ce::BOOL DeviceSimulator::CeGetVersionEx(ce::CEOSVERSIONINFO* info)
{
    if (info == nullptr || !Live())
        return 0;
    // The caller fills in the size, so it is saved before the structure is cleared and put back
    // afterwards.
    const ce::DWORD size = info->dwOSVersionInfoSize;
    std::memset(info, 0, sizeof *info);
    info->dwOSVersionInfoSize = size;
    info->dwMajorVersion = 5;
    info->dwMinorVersion = 2;
    info->dwBuildNumber = 1235;
    info->dwPlatformId = kPlatformCe;
    return 1;
}

ce::LONG DeviceSimulator::OpenKey(ce::HKEY key, const ce::WCHAR* subKey, bool create,
                                  ce::HKEY* result, ce::DWORD* disposition)
{
    const std::shared_ptr<const Connection> connection = Live();
    if (!connection)
        return kErrorNotConnected;
    // Checked before a handle is added, since a handle that cannot be handed back could never be
    // closed.
    if (result == nullptr)
        return kErrorInvalidParameter;
    ce::HKEY root = key;
    std::vector<std::string> path;
    if (!IsPredefinedKey(key)) {
        const auto parent = m_handles.Get<RegistryKey>(key);
        if (!parent || parent->Generation() != connection->Generation)
            return kErrorInvalidHandle;
        // Below an open key the path continues from a copy of the parent's, so the parent can be
        // closed first without harm to the new key.
        root = parent->Root();
        path = parent->Path();
    }
    std::string sub;
    if (subKey != nullptr && !WideToUtf8(subKey, 255, sub))
        return kErrorInvalidParameter;
    std::string part;
    // The added backslash ends the last part, so it needs no code after the loop. "\Ident\\Sub"
    // gives "ident" and "sub"; empty parts are dropped, and a null or empty sub key opens the same
    // key again under a new handle.
    for (char c : sub + '\\') {
        if (c != '\\') {
            part += c;
        } else if (!part.empty()) {
            path.push_back(FoldCase(part));
            part.clear();
        }
    }
    // The device's registry holds the identity key only; other keys can be created but stay
    // empty and are forgotten when closed.
    const bool exists = path.empty() || IsIdentKey(root, path);
    if (!exists && !create)
        return ce::ERROR_FILE_NOT_FOUND;
    const uint64_t id = m_handles.Add(
        std::make_shared<RegistryKey>(connection->Generation, root, std::move(path)));
    *result = static_cast<ce::HKEY>(id);
    // Since created keys are not remembered, creating the same one twice reports a new key both
    // times.
    if (disposition != nullptr)
        *disposition = exists ? kOpenedExistingKey : kCreatedNewKey;
    return ce::ERROR_SUCCESS;
}

ce::LONG DeviceSimulator::CeRegCreateKeyEx(ce::HKEY key, const ce::WCHAR* subKey,
                                           ce::HKEY* result, ce::DWORD* disposition)
{
    return OpenKey(key, subKey, true, result, disposition);
}

ce::LONG DeviceSimulator::CeRegOpenKeyEx(ce::HKEY key, const ce::WCHAR* subKey, ce::HKEY* result)
{
    return OpenKey(key, subKey, false, result, nullptr);
}

ce::LONG DeviceSimulator::CeRegQueryValueEx(ce::HKEY key, const ce::WCHAR* valueName,
                                            ce::DWORD* type, ce::BYTE* data,
                                            ce::DWORD* dataBytes)
{
    const std::shared_ptr<const Connection> connection = Live();
    if (!connection)
        return kErrorNotConnected;
    if (data != nullptr && dataBytes == nullptr)
        return kErrorInvalidParameter;
    // The predefined keys hold no values here, so any name is simply not found.
    if (IsPredefinedKey(key))
        return ce::ERROR_FILE_NOT_FOUND;
    const auto open = m_handles.Get<RegistryKey>(key);
    if (!open || open->Generation() != connection->Generation)
        return kErrorInvalidHandle;
    std::string name;
    if (valueName != nullptr && !WideToUtf8(valueName, 255, name))
        return kErrorInvalidParameter;
    // The one value there is, "name" in the identity key, counts as absent when the device has no
    // name configured or the name does not convert to UTF-16.
    std::u16string text;
    if (!IsIdentKey(open->Root(), open->Path()) || FoldCase(name) != "name" ||
        connection->Device.IdentName.empty() || !Utf8ToWide(connection->Device.IdentName, text))
        return ce::ERROR_FILE_NOT_FOUND;

    // Sizes are in bytes and include the terminator: a name of 4 units needs (4 + 1) * 2 = 10.
    const auto needed = static_cast<ce::DWORD>((text.size() + 1) * sizeof(char16_t));
    if (type != nullptr)
        *type = ce::REG_SZ;
    if (dataBytes == nullptr)
        return ce::ERROR_SUCCESS;
    // dataBytes carries the buffer size in and the needed size out, so the first is saved before
    // the second replaces it. A caller can ask with null data, then call again with a buffer of
    // that size. When the buffer is too small, data stays untouched.
    const ce::DWORD room = *dataBytes;
    *dataBytes = needed;
    if (data == nullptr)
        return ce::ERROR_SUCCESS;
    if (room < needed)
        return ce::ERROR_MORE_DATA;
    std::memcpy(data, text.c_str(), needed); // with the terminator
    return ce::ERROR_SUCCESS;
}

ce::LONG DeviceSimulator::CeRegCloseKey(ce::HKEY key)
{
    if (IsPredefinedKey(key))
        return ce::ERROR_SUCCESS;
    // Live comes first so that handles of an earlier connection are dropped before Take looks for
    // this one.
    const std::shared_ptr<const Connection> connection = Live();
    const auto open = m_handles.Take<RegistryKey>(key);
    if (!open)
        return kErrorInvalidHandle;
    // Take has already removed the handle, so it is closed even when this reports the lost
    // connection.
    if (!connection || open->Generation() != connection->Generation)
        return kErrorNotConnected;
    return ce::ERROR_SUCCESS;
}

ce::BOOL DeviceSimulator::DevicePathToHost(const ce::WCHAR* devicePath, char* hostPath,
                                           ce::DWORD bytes)
{
    std::string utf8;
    const std::shared_ptr<const Connection> connection = LiveWithPath(devicePath, utf8);
    HostEntry entry;
    // The terminator counts too: "/r/a" needs 5 bytes. A short buffer gives 0 and nothing is
    // written to it.
    if (!connection || hostPath == nullptr ||
        ResolveDevicePath(*connection, utf8, false, entry) != ResolveStatus::Ok || !entry.Exists ||
        entry.HostPath.size() + 1 > bytes)
        return 0;
    std::memcpy(hostPath, entry.HostPath.c_str(), entry.HostPath.size() + 1);
    return 1;
}

} // namespace tervane::devsim
