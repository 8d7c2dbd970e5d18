// TRapiFunc: the one object through which the program talks to the device. It loads the device
// library at run time, binds its entry points, answers whether a device is connected, restarts
// the library when the connection misbehaves, and forwards every call after a short pause.
// It holds no lock: one instance serves several threads, and ReStart is only called while no
// other thread uses the device.
#pragma once

#include "common/sleeper.h"
#include "device/ce_api.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tervane::device {

// How the binding's failures reach the user: message boxes in the GUI, stderr on the command
// line.
class RapiNotifier
{
public:
    virtual ~RapiNotifier() = default;
    virtual void ShowError(const std::string& text) = 0; // error icon, OK button
    virtual void ShowPlain(const std::string& text) = 0; // no icon, OK button
};

// The library to load: TERVANE_RAPI_LIBRARY when set, else the simulator beside the program.
std::string DefaultRapiLibraryPath();

// The pause before each device call: TERVANE_DEVICE_PAUSE_MS when set, else the setting.
uint32_t DevicePauseMs(uint32_t settingValue = 20);

// The pause a library gets when the settings name none: 0 for the simulated device, which
// answers at once, else the 20 ms that slow real links need.
uint32_t DefaultDevicePauseMs(const std::string& libraryPath);

class TRapiFunc final
{
public:
    TRapiFunc(RapiNotifier& notifier, common::Sleeper& sleeper, std::string libraryPath,
              uint32_t pauseMs);
    ~TRapiFunc();
    TRapiFunc(const TRapiFunc&) = delete;
    TRapiFunc& operator=(const TRapiFunc&) = delete;

    bool RapiInit();
    bool LoadRapi();
    void RapiUninit();
    bool FConnect();
    bool ReStart();
    bool Connected() { return FConnect(); }
    bool IsLoaded() const;
    // Why the last LoadRapi failed (the loader's reason or the missing name), for logs.
    const std::string& LoadError() const;

    uint32_t WaitTime = 5000;
    uint32_t PauseMs() const { return m_pauseMs; }
    void SetPauseMs(uint32_t pauseMs) { m_pauseMs = pauseMs; }

    ce::HRESULT CeRapiInit();
    ce::HRESULT CeRapiInitEx(ce::RAPIINIT* init);
    ce::BOOL CeGetVersionEx(ce::CEOSVERSIONINFO* info);
    ce::HANDLE CeFindFirstFile(const ce::WCHAR* fileName, ce::CE_FIND_DATA* findData);
    ce::BOOL CeFindNextFile(ce::HANDLE find, ce::CE_FIND_DATA* findData);
    ce::BOOL CeFindClose(ce::HANDLE find);
    ce::HRESULT CeRapiUninit();
    ce::LONG CeRegOpenKeyEx(ce::HKEY key, const ce::WCHAR* subKey, ce::DWORD reserved,
                            ce::REGSAM sam, ce::HKEY* result);
    ce::LONG CeRegQueryValueEx(ce::HKEY key, const ce::WCHAR* valueName, ce::DWORD* reserved,
                               ce::DWORD* type, ce::BYTE* data, ce::DWORD* dataBytes);
    ce::LONG CeRegCloseKey(ce::HKEY key);
    ce::BOOL CeDeleteFile(const ce::WCHAR* fileName);
    ce::HANDLE CeCreateFile(const ce::WCHAR* fileName, ce::DWORD access, ce::DWORD shareMode,
                            ce::SECURITY_ATTRIBUTES* security, ce::DWORD creation,
                            ce::DWORD flagsAndAttributes, ce::HANDLE templateFile);
    ce::BOOL CeReadFile(ce::HANDLE file, void* buffer, ce::DWORD toRead, ce::DWORD* read,
                        ce::OVERLAPPED* overlapped);
    ce::BOOL CeGetFileTime(ce::HANDLE file, ce::FILETIME* creation, ce::FILETIME* lastAccess,
                           ce::FILETIME* lastWrite);
    ce::DWORD CeGetFileSize(ce::HANDLE file, ce::DWORD* sizeHigh);
    ce::BOOL CeCloseHandle(ce::HANDLE object);
    ce::DWORD CeGetFileAttributes(const ce::WCHAR* fileName);
    ce::BOOL CeCreateDirectory(const ce::WCHAR* pathName, ce::SECURITY_ATTRIBUTES* security);
    ce::BOOL CeWriteFile(ce::HANDLE file, const void* buffer, ce::DWORD toWrite, ce::DWORD* written,
                         ce::OVERLAPPED* overlapped);
    ce::BOOL CeSetFileTime(ce::HANDLE file, const ce::FILETIME* creation,
                           const ce::FILETIME* lastAccess, const ce::FILETIME* lastWrite);
    ce::BOOL CeSetFileAttributes(const ce::WCHAR* fileName, ce::DWORD attributes);
    ce::BOOL CeRemoveDirectory(const ce::WCHAR* pathName);
    ce::LONG CeRegCreateKeyEx(ce::HKEY key, const ce::WCHAR* subKey, ce::DWORD reserved,
                              ce::WCHAR* keyClass, ce::DWORD options, ce::REGSAM sam,
                              ce::SECURITY_ATTRIBUTES* security, ce::HKEY* result,
                              ce::DWORD* disposition);
    ce::BOOL CeFindAllFiles(const ce::WCHAR* path, ce::DWORD flags, ce::DWORD* foundCount,
                            ce::CE_FIND_DATA** findDataArray);
    ce::HRESULT CeRapiFreeBuffer(void* buffer);
    ce::DWORD CeGetTempPath(ce::DWORD bufferLength, ce::WCHAR* buffer);
    ce::BOOL CeMoveFile(const ce::WCHAR* existingName, const ce::WCHAR* newName);
    ce::BOOL CeCopyFile(const ce::WCHAR* existingName, const ce::WCHAR* newName,
                        ce::BOOL failIfExists);
    // The remaining registry and process calls are bound but never called by the program.

    // The device's last error after a failed call of this thread; none when the library does
    // not tell.
    std::optional<ce::DWORD> CeGetLastError();
    // The connected device's connection generation; none when no device is connected or the
    // library does not tell.
    std::optional<uint64_t> ConnectionGeneration();

    // The host folder behind a device path, when the library is a simulated device; false
    // otherwise.
    bool DevicePathToHost(const ce::WCHAR* devicePath, std::string& hostPath);

private:
    struct Library;
    void Pause();

    RapiNotifier& m_notifier;
    common::Sleeper& m_sleeper;
    std::string m_libraryPath;
    uint32_t m_pauseMs;
    std::unique_ptr<Library> m_library;
    ce::RAPIINIT m_init{};
    std::string m_loadError;
};

} // namespace tervane::device
