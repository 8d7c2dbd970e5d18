// A stand-in for the device library: every entry point the binding looks up, with behaviour the
// tests script through FakeRapiState. Built in variants: FAKE_RAPI_OMIT_CREATE_PROCESS leaves out
// one entry point, FAKE_RAPI_PATH_TO_HOST adds the optional host-folder entry point.
#include "device/ce_api.h"
#include "fake_rapi_state.h"

#include <cstring>

using namespace tervane::ce;

// C linkage keeps the names unmangled, so dlsym finds an entry point by its plain name; default
// visibility keeps it exported even where the library is built with hidden symbols.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Zeroed when the library is loaded. While a test holds its own handle the library stays mapped,
// so counters and scripted values survive the binding closing and reopening the same file.
FakeRapiState g_state;

// Keeps one text at a time, so a test sees the latest call that recorded one. A null path is
// stored as an empty string, and a text longer than 299 units is cut to leave room for the
// terminator.
void CopyPath(const WCHAR* path)
{
    std::size_t i = 0;
    for (; path != nullptr && path[i] != 0 && i + 1 < std::size(g_state.lastPath); ++i)
        g_state.lastPath[i] = path[i];
    g_state.lastPath[i] = 0;
}

} // namespace

FAKE_EXPORT FakeRapiState* FakeRapiGetState()
{
    return &g_state;
}

// After the reset a start succeeds, the device counts as disconnected and no failures are queued,
// since zero means exactly that in those fields.
FAKE_EXPORT void FakeRapiReset()
{
    std::memset(&g_state, 0, sizeof g_state);
    // Zero would read as a file that exists with no attribute bits set, so the missing-file answer
    // has to be put back after the memset.
    g_state.attributes = INVALID_FILE_ATTRIBUTES;
}

FAKE_EXPORT HRESULT CeRapiInit()
{
    ++g_state.initCalls;
    return 0;
}

FAKE_EXPORT HRESULT CeRapiInitEx(RAPIINIT* init)
{
    ++g_state.initExCalls;
    if (init == nullptr || init->cbSize != sizeof(RAPIINIT))
        return -1;
    return g_state.initExResult;
}

// The connection shows in the return value alone; the version fields of info are left as the
// caller had them.
FAKE_EXPORT BOOL CeGetVersionEx(CEOSVERSIONINFO* info)
{
    ++g_state.versionCalls;
    return info != nullptr && info->dwOSVersionInfoSize == sizeof(CEOSVERSIONINFO) &&
           g_state.connected;
}

FAKE_EXPORT HANDLE CeFindFirstFile(const WCHAR*, CE_FIND_DATA*)
{
    return INVALID_HANDLE_VALUE;
}

FAKE_EXPORT BOOL CeFindNextFile(HANDLE, CE_FIND_DATA*)
{
    return 0;
}

FAKE_EXPORT BOOL CeFindClose(HANDLE)
{
    return 1;
}

FAKE_EXPORT HRESULT CeRapiUninit()
{
    ++g_state.uninitCalls;
    return 0;
}

FAKE_EXPORT LONG CeRegOpenKeyEx(HKEY, const WCHAR*, DWORD, REGSAM, HKEY*)
{
    return ERROR_FILE_NOT_FOUND;
}

FAKE_EXPORT LONG CeRegQueryValueEx(HKEY, const WCHAR* valueName, DWORD*, DWORD* type, BYTE* data,
                                   DWORD* dataBytes)
{
    // A queued failure returns before anything is recorded or written. With regQueryFailures at 2,
    // the first two calls fail and the third answers.
    if (g_state.regQueryFailures > 0) {
        --g_state.regQueryFailures;
        return ERROR_FILE_NOT_FOUND;
    }
    CopyPath(valueName);
    // Sizes are bytes, not characters: a name of five units needs 10 bytes, or 12 with its
    // terminator. After a reset the size is 0, so the query succeeds with an empty value.
    if (dataBytes == nullptr || *dataBytes < g_state.deviceNameBytes)
        return ERROR_MORE_DATA;
    std::memcpy(data, g_state.deviceName, g_state.deviceNameBytes);
    *dataBytes = g_state.deviceNameBytes;
    if (type != nullptr)
        *type = REG_SZ;
    return ERROR_SUCCESS;
}

FAKE_EXPORT LONG CeRegCloseKey(HKEY)
{
    ++g_state.regCloseCalls;
    return ERROR_SUCCESS;
}

FAKE_EXPORT BOOL CeDeleteFile(const WCHAR*)
{
    return 0;
}

FAKE_EXPORT HANDLE CeCreateFile(const WCHAR*, DWORD, DWORD, SECURITY_ATTRIBUTES*, DWORD, DWORD,
                                HANDLE)
{
    return INVALID_HANDLE_VALUE;
}

FAKE_EXPORT BOOL CeReadFile(HANDLE, void*, DWORD, DWORD*, OVERLAPPED*)
{
    return 0;
}

FAKE_EXPORT BOOL CeGetFileTime(HANDLE, FILETIME*, FILETIME*, FILETIME*)
{
    return 0;
}

FAKE_EXPORT DWORD CeGetFileSize(HANDLE, DWORD*)
{
    return 0xFFFFFFFF;
}

FAKE_EXPORT BOOL CeCloseHandle(HANDLE)
{
    return 0;
}

FAKE_EXPORT DWORD CeGetFileAttributes(const WCHAR* fileName)
{
    CopyPath(fileName);
    return g_state.attributes;
}

FAKE_EXPORT BOOL CeCreateDirectory(const WCHAR*, SECURITY_ATTRIBUTES*)
{
    return 0;
}

FAKE_EXPORT BOOL CeWriteFile(HANDLE, const void*, DWORD, DWORD*, OVERLAPPED*)
{
    return 0;
}

FAKE_EXPORT BOOL CeSetFileTime(HANDLE, const FILETIME*, const FILETIME*, const FILETIME*)
{
    return 0;
}

// Keeps the bits but not the path, so lastPath still belongs to an earlier call.
FAKE_EXPORT BOOL CeSetFileAttributes(const WCHAR*, DWORD attributes)
{
    g_state.lastSetAttributes = attributes;
    return 1;
}

FAKE_EXPORT BOOL CeRemoveDirectory(const WCHAR* pathName)
{
    ++g_state.removeDirCalls;
    CopyPath(pathName);
    // The call and its path are already recorded here, so failed attempts count too: with
    // removeDirFailures at 2, the third call succeeds and removeDirCalls is 3.
    if (g_state.removeDirFailures > 0) {
        --g_state.removeDirFailures;
        return 0;
    }
    return 1;
}

FAKE_EXPORT LONG CeRegCreateKeyEx(HKEY, const WCHAR* subKey, DWORD, WCHAR*, DWORD, REGSAM,
                                  SECURITY_ATTRIBUTES*, HKEY* result, DWORD*)
{
    // Unlike CeRemoveDirectory, a queued failure here leaves lastPath as it was, and result is not
    // written.
    if (g_state.regCreateFailures > 0) {
        --g_state.regCreateFailures;
        return ERROR_FILE_NOT_FOUND;
    }
    CopyPath(subKey);
    *result = 0x1234;
    return ERROR_SUCCESS;
}

FAKE_EXPORT BOOL CeFindAllFiles(const WCHAR*, DWORD, DWORD*, CE_FIND_DATA**)
{
    return 0;
}

FAKE_EXPORT HRESULT CeRapiFreeBuffer(void*)
{
    return 0;
}

FAKE_EXPORT DWORD CeGetTempPath(DWORD, WCHAR*)
{
    return 0;
}

FAKE_EXPORT BOOL CeMoveFile(const WCHAR*, const WCHAR*)
{
    return 0;
}

FAKE_EXPORT BOOL CeCopyFile(const WCHAR*, const WCHAR*, BOOL)
{
    return 0;
}

#ifndef FAKE_RAPI_OMIT_CREATE_PROCESS
FAKE_EXPORT BOOL CeCreateProcess(const WCHAR*, const WCHAR*, SECURITY_ATTRIBUTES*,
                                 SECURITY_ATTRIBUTES*, BOOL, DWORD, void*, WCHAR*, STARTUPINFO*,
                                 PROCESS_INFORMATION*)
{
    return 0;
}
#endif

FAKE_EXPORT LONG CeRegEnumKeyEx(HKEY, DWORD, WCHAR*, DWORD*, DWORD*, WCHAR*, DWORD*, FILETIME*)
{
    return ERROR_NO_MORE_ITEMS;
}

FAKE_EXPORT LONG CeRegDeleteKey(HKEY, const WCHAR*)
{
    return ERROR_FILE_NOT_FOUND;
}

FAKE_EXPORT LONG CeRegDeleteValue(HKEY, const WCHAR*)
{
    return ERROR_FILE_NOT_FOUND;
}

FAKE_EXPORT LONG CeRegEnumValue(HKEY, DWORD, WCHAR*, DWORD*, DWORD*, DWORD*, BYTE*, DWORD*)
{
    return ERROR_NO_MORE_ITEMS;
}

FAKE_EXPORT LONG CeRegQueryInfoKey(HKEY, WCHAR*, DWORD*, DWORD*, DWORD*, DWORD*, DWORD*, DWORD*,
                                   DWORD*, DWORD*, DWORD*, FILETIME*)
{
    return ERROR_FILE_NOT_FOUND;
}

FAKE_EXPORT LONG CeRegSetValueEx(HKEY, const WCHAR*, DWORD, DWORD, const BYTE*, DWORD)
{
    return ERROR_FILE_NOT_FOUND;
}

#ifdef FAKE_RAPI_PATH_TO_HOST
// Maps every device path into a fixed host folder, with the device path's own text after it.
FAKE_EXPORT BOOL TervaneDevicePathToHost(const WCHAR* devicePath, char* hostPath,
                                         DWORD hostPathBytes)
{
    CopyPath(devicePath);
    const char host[] = "/host/device";
    std::size_t out = 0;
    for (const char c : host) {
        if (c == 0)
            break;
        hostPath[out++] = c;
    }
    // Stops one byte short of hostPathBytes to keep room for the terminator. The path's own
    // leading backslash becomes the separator, so \My Documents gives /host/device/My Documents.
    for (std::size_t i = 0; devicePath[i] != 0 && out + 1 < hostPathBytes; ++i)
        hostPath[out++] = devicePath[i] == u'\\' ? '/' : static_cast<char>(devicePath[i]);
    hostPath[out] = 0;
    return 1;
}
#endif
