// The simulated device behind the device API: a folder of the host is the device's file
// system, the state home says which device is connected. Every operation fails while no device
// is connected, and handles die with the connection that made them. Thread-safe.
#pragma once

#include "device/ce_api.h"
#include "devsim/connection_watcher.h"
#include "devsim/fault_plan.h"
#include "devsim/handle_table.h"

#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>

namespace tervane::devsim {

struct SimulatorSettings
{
    std::string Home; // the state home (see DeviceStore)
    FaultPlan Faults;
    // Set when Faults differ from the previous start; the counters restart then.
    bool ResetFaults = true;
};

struct HostEntry;

class DeviceSimulator final
{
public:
    DeviceSimulator() = default;
    DeviceSimulator(const DeviceSimulator&) = delete;
    DeviceSimulator& operator=(const DeviceSimulator&) = delete;

    // Starting and stopping the library. Starts nest; the last stop closes every handle.
    ce::HRESULT CeRapiInit(const SimulatorSettings& settings);
    ce::HRESULT CeRapiInitEx(const SimulatorSettings& settings, ce::RAPIINIT* init);
    ce::HRESULT CeRapiUninit();
    ce::BOOL CeGetVersionEx(ce::CEOSVERSIONINFO* info);

    ce::HANDLE CeFindFirstFile(const ce::WCHAR* fileName, ce::CE_FIND_DATA* findData);
    ce::BOOL CeFindNextFile(ce::HANDLE find, ce::CE_FIND_DATA* findData);
    ce::BOOL CeFindClose(ce::HANDLE find);
    // The last error of this thread's find calls.
    static ce::DWORD CeGetLastError();
    ce::BOOL CeFindAllFiles(const ce::WCHAR* path, ce::DWORD flags, ce::DWORD* foundCount,
                            ce::CE_FIND_DATA** findDataArray);
    ce::HRESULT CeRapiFreeBuffer(void* buffer);

    ce::DWORD CeGetFileAttributes(const ce::WCHAR* fileName);
    ce::BOOL CeSetFileAttributes(const ce::WCHAR* fileName, ce::DWORD attributes);
    ce::HANDLE CeCreateFile(const ce::WCHAR* fileName, ce::DWORD access, ce::DWORD shareMode,
                            ce::DWORD creation);
    ce::BOOL CeReadFile(ce::HANDLE file, void* buffer, ce::DWORD toRead, ce::DWORD* read);
    ce::BOOL CeWriteFile(ce::HANDLE file, const void* buffer, ce::DWORD toWrite,
                         ce::DWORD* written);
    ce::DWORD CeGetFileSize(ce::HANDLE file, ce::DWORD* sizeHigh);
    ce::BOOL CeGetFileTime(ce::HANDLE file, ce::FILETIME* creation, ce::FILETIME* lastAccess,
                           ce::FILETIME* lastWrite);
    ce::BOOL CeSetFileTime(ce::HANDLE file, const ce::FILETIME* creation,
                           const ce::FILETIME* lastAccess, const ce::FILETIME* lastWrite);
    ce::BOOL CeCloseHandle(ce::HANDLE object);
    ce::BOOL CeDeleteFile(const ce::WCHAR* fileName);
    ce::BOOL CeMoveFile(const ce::WCHAR* existingName, const ce::WCHAR* newName);
    ce::BOOL CeCreateDirectory(const ce::WCHAR* pathName);
    ce::BOOL CeRemoveDirectory(const ce::WCHAR* pathName);

    ce::LONG CeRegCreateKeyEx(ce::HKEY key, const ce::WCHAR* subKey, ce::HKEY* result,
                              ce::DWORD* disposition);
    ce::LONG CeRegOpenKeyEx(ce::HKEY key, const ce::WCHAR* subKey, ce::HKEY* result);
    ce::LONG CeRegQueryValueEx(ce::HKEY key, const ce::WCHAR* valueName, ce::DWORD* type,
                               ce::BYTE* data, ce::DWORD* dataBytes);
    ce::LONG CeRegCloseKey(ce::HKEY key);

    // The connected device's connection generation; FALSE while none is connected.
    ce::BOOL ConnectionGeneration(uint64_t* generation);

    // The host path behind a device path that exists, NUL-terminated into hostPath.
    ce::BOOL DevicePathToHost(const ce::WCHAR* devicePath, char* hostPath, ce::DWORD bytes);

private:
    // True when path is the search that failed just before; forgets it either way.
    bool TakeFailedSearch(const std::string& path);
    // The current connection when the library is started and a device is connected; drops
    // handles of earlier connections when the connection changed.
    std::shared_ptr<const Connection> Live();
    // Live() plus the device path as UTF-8.
    std::shared_ptr<const Connection> LiveWithPath(const ce::WCHAR* path, std::string& utf8);
    template <class T>
    std::shared_ptr<T> LiveHandle(ce::HANDLE handle, std::shared_ptr<const Connection>& connection);
    bool IsOpenFile(const struct stat& info) const;
    bool IsStorageCardEntry(const Connection& connection, const HostEntry& entry) const;
    void PullPlug(uint64_t generation);
    ce::LONG OpenKey(ce::HKEY key, const ce::WCHAR* subKey, bool create, ce::HKEY* result,
                     ce::DWORD* disposition);

    std::mutex m_startMutex;
    int m_starts = 0;
    std::atomic<bool> m_started{false};
    std::string m_home;
    ConnectionWatcher m_watcher;
    HandleTable m_handles;
    std::atomic<uint64_t> m_handleGeneration{0};
    FaultInjector m_faults;
    std::mutex m_buffersMutex;
    std::unordered_set<void*> m_buffers;
    // A CeFindAllFiles that a fault made fail: when the very next search is a CeFindFirstFile of
    // the same path it fails too, as the folder still cannot be read (version 1's reply cannot
    // say the listing failed, so a caller asks again entry by entry).
    std::mutex m_failedSearchMutex;
    std::optional<std::string> m_failedSearch;
};

} // namespace tervane::devsim
