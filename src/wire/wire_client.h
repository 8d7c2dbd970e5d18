// The device API over the connection manager: finds the link's state, asks the manager for a
// session when a device is connected, and turns each call into remote-API requests. Handles
// given to the program belong to the session that made them and die with it, so a reconnect
// never lets an old handle reach a new connection. No thread of its own.
#pragma once

#include "device/ce_api.h"
#include "wire/link_state.h"
#include "wire/rapi_session.h"

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace tervane::rapi {

class WireClient final
{
public:
    WireClient() = default;
    WireClient(const WireClient&) = delete;
    WireClient& operator=(const WireClient&) = delete;

    ce::HRESULT Init();
    ce::HRESULT Uninit();
    ce::BOOL GetVersionEx(ce::CEOSVERSIONINFO* info);

    ce::HANDLE FindFirstFile(const ce::WCHAR* fileName, ce::CE_FIND_DATA* findData);
    ce::BOOL FindNextFile(ce::HANDLE find, ce::CE_FIND_DATA* findData);
    // The last error of this thread's find calls, and of a CeSetFileTime that failed because
    // the device cannot take a file's time (ERROR_NOT_SUPPORTED, 50).
    static ce::DWORD LastError();
    ce::BOOL FindClose(ce::HANDLE find);
    ce::BOOL FindAllFiles(const ce::WCHAR* path, ce::DWORD flags, ce::DWORD* foundCount,
                          ce::CE_FIND_DATA** findDataArray);
    ce::HRESULT FreeBuffer(void* buffer);

    ce::DWORD GetFileAttributes(const ce::WCHAR* fileName);
    ce::BOOL SetFileAttributes(const ce::WCHAR* fileName, ce::DWORD attributes);
    ce::HANDLE CreateFile(const ce::WCHAR* fileName, ce::DWORD access, ce::DWORD shareMode,
                          ce::DWORD creation, ce::DWORD flags);
    ce::BOOL ReadFile(ce::HANDLE file, void* buffer, ce::DWORD toRead, ce::DWORD* read);
    ce::BOOL WriteFile(ce::HANDLE file, const void* buffer, ce::DWORD toWrite, ce::DWORD* written);
    ce::DWORD GetFileSize(ce::HANDLE file, ce::DWORD* sizeHigh);
    ce::BOOL GetFileTime(ce::HANDLE file, ce::FILETIME* creation, ce::FILETIME* lastAccess,
                         ce::FILETIME* lastWrite);
    ce::BOOL SetFileTime(ce::HANDLE file, const ce::FILETIME* creation,
                         const ce::FILETIME* lastAccess, const ce::FILETIME* lastWrite);
    ce::BOOL CloseHandle(ce::HANDLE object);
    ce::BOOL DeleteFile(const ce::WCHAR* fileName);
    ce::BOOL MoveFile(const ce::WCHAR* existingName, const ce::WCHAR* newName);
    ce::BOOL CreateDirectory(const ce::WCHAR* pathName);
    ce::BOOL RemoveDirectory(const ce::WCHAR* pathName);

    ce::LONG RegOpenKeyEx(ce::HKEY key, const ce::WCHAR* subKey, ce::HKEY* result);
    ce::LONG RegCreateKeyEx(ce::HKEY key, const ce::WCHAR* subKey, ce::HKEY* result,
                            ce::DWORD* disposition);
    ce::LONG RegQueryValueEx(ce::HKEY key, const ce::WCHAR* valueName, ce::DWORD* type,
                             ce::BYTE* data, ce::DWORD* dataBytes);
    ce::LONG RegCloseKey(ce::HKEY key);

    // The manager's connection generation while a device is connected and unlocked.
    ce::BOOL ConnectionGeneration(uint64_t* generation);

private:
    // Whether the session's device takes a file's time: version 2 does; version 1's call,
    // whose form no public source knows, is tried once when TERVANE_RAPI_V1_FILE_TIMES=1.
    enum class TimeSupport
    {
        Untried,
        Yes,
        No
    };

    struct Remote
    {
        std::shared_ptr<RapiSession> Session;
        uint32_t Handle = 0;
        std::u16string Path; // files: for the file-time fallback of version 1
    };

    // The live session, opening one when a device is connected; null otherwise.
    std::shared_ptr<RapiSession> Live();
    bool StateChanged();
    std::shared_ptr<RapiSession> OpenSession(uint64_t generation);
    bool Call(const std::shared_ptr<RapiSession>& session, const RapiRequest& request,
              RapiReply& reply);
    ce::HANDLE Keep(const std::shared_ptr<RapiSession>& session, uint32_t handle,
                    std::u16string path);
    bool Find(ce::HANDLE handle, Remote& remote);
    void Drop(ce::HANDLE handle);
    // Forgets a handle and closes it on the device (a search or an open file).
    ce::BOOL CloseRemote(RapiCall call, ce::HANDLE handle);
    bool FindKey(ce::HKEY key, Remote& remote);
    ce::BOOL Simple(RapiCall call, const ce::WCHAR* path, ce::DWORD value = 0,
                    const ce::WCHAR* path2 = nullptr);
    static bool TryVersion1Times();
    TimeSupport SessionTimeSupport(const std::shared_ptr<RapiSession>& session);
    void SetTimeSupport(const std::shared_ptr<RapiSession>& session, TimeSupport support);
    // A file's times through a find of its path, the form every version knows.
    bool TimesOfPath(const Remote& remote, ce::FILETIME times[3]);
    ce::LONG OpenKey(RapiCall call, ce::HKEY key, const ce::WCHAR* subKey, ce::HKEY* result,
                     ce::DWORD* disposition);

    std::mutex m_mutex;
    bool m_started = false;
    std::string m_directory;
    int m_timeoutMs = 10000;
    struct timespec m_stateTime
    {
    };
    ino_t m_stateInode = 0;
    LinkState m_state;
    std::shared_ptr<RapiSession> m_session;
    std::map<uintptr_t, Remote> m_handles;
    std::map<uintptr_t, Remote> m_keys;
    uintptr_t m_nextHandle = 0x10;
    std::set<void*> m_buffers;
    std::weak_ptr<RapiSession> m_timeSession;
    TimeSupport m_timeSupport = TimeSupport::Untried;
};

// Reads a NUL-terminated wide text of at most maxUnits units; false when it is longer.
bool ReadWide(const ce::WCHAR* text, std::size_t maxUnits, std::u16string& out);

} // namespace tervane::rapi
