// The library's C entry points over the wire: each forwards to the one client of the loaded
// library. Nothing here starts a thread, so unloading the library leaves none behind.
#include "wire_client.h"

#include <type_traits>

using namespace tervane;

namespace {

// Built when the library is loaded and never destroyed: calls may still arrive from other
// threads while the process exits.
rapi::WireClient& g_client = *new rapi::WireClient;

// Never waits for the device: whether one is there is learned from CeGetVersionEx.
ce::HRESULT InitEx(ce::RAPIINIT* init)
{
    // The result is kept because it is reported twice: in the structure and as the return value. A
    // caller may check either one.
    const ce::HRESULT result = g_client.Init();
    // A null structure is accepted. Init has already run by then, so the caller still gets its
    // result from the return value.
    if (init) {
        // No event is handed out, so there is nothing for a caller to wait on. The outcome is
        // already final in hrRapiInit when this returns.
        init->heRapiInit = 0;
        init->hrRapiInit = result;
    }
    return result;
}

} // namespace

// C linkage keeps the symbol name unmangled, so it can be looked up as plain "CeRapiInit". The
// visibility attribute keeps it exported even when the library is built with hidden symbols by
// default.
#define TERVANE_EXPORT extern "C" __attribute__((visibility("default")))

// Makes the same client call as CeRapiInitEx, so the two differ only in how the result is
// reported.
TERVANE_EXPORT ce::HRESULT CeRapiInit()
{
    return g_client.Init();
}

TERVANE_EXPORT ce::HRESULT CeRapiInitEx(ce::RAPIINIT* init)
{
    return InitEx(init);
}

TERVANE_EXPORT ce::BOOL CeGetVersionEx(ce::CEOSVERSIONINFO* info)
{
    return g_client.GetVersionEx(info);
}

// The handle belongs to CeFindNextFile and CeFindClose. File handles are closed through
// CeCloseHandle, which reaches a different client method, so the two kinds must not be mixed.
TERVANE_EXPORT ce::HANDLE CeFindFirstFile(const ce::WCHAR* fileName, ce::CE_FIND_DATA* findData)
{
    return g_client.FindFirstFile(fileName, findData);
}

// Called on the class and not on g_client, so the error value is not tied to the client object.
TERVANE_EXPORT ce::DWORD CeGetLastError()
{
    return rapi::WireClient::LastError();
}

TERVANE_EXPORT ce::BOOL CeFindNextFile(ce::HANDLE find, ce::CE_FIND_DATA* findData)
{
    return g_client.FindNextFile(find, findData);
}

TERVANE_EXPORT ce::BOOL CeFindClose(ce::HANDLE find)
{
    return g_client.FindClose(find);
}

// Ends the session but leaves the client object in place, so a later CeRapiInit reaches the same
// object.
TERVANE_EXPORT ce::HRESULT CeRapiUninit()
{
    return g_client.Uninit();
}

// The unnamed options and access mask are dropped. Whatever access a caller asks for, the client
// receives the same request.
TERVANE_EXPORT ce::LONG CeRegOpenKeyEx(ce::HKEY key, const ce::WCHAR* subKey, ce::DWORD, ce::REGSAM,
                                       ce::HKEY* result)
{
    return g_client.RegOpenKeyEx(key, subKey, result);
}

TERVANE_EXPORT ce::LONG CeRegQueryValueEx(ce::HKEY key, const ce::WCHAR* valueName, ce::DWORD*,
                                          ce::DWORD* type, ce::BYTE* data, ce::DWORD* dataBytes)
{
    return g_client.RegQueryValueEx(key, valueName, type, data, dataBytes);
}

TERVANE_EXPORT ce::LONG CeRegCloseKey(ce::HKEY key)
{
    return g_client.RegCloseKey(key);
}

TERVANE_EXPORT ce::BOOL CeDeleteFile(const ce::WCHAR* fileName)
{
    return g_client.DeleteFile(fileName);
}

// The security attributes and the template handle go no further than this signature. The other
// five arguments are passed on in the same order.
TERVANE_EXPORT ce::HANDLE CeCreateFile(const ce::WCHAR* fileName, ce::DWORD access,
                                       ce::DWORD shareMode, ce::SECURITY_ATTRIBUTES*,
                                       ce::DWORD creation, ce::DWORD flags, ce::HANDLE)
{
    return g_client.CreateFile(fileName, access, shareMode, creation, flags);
}

// The overlapped structure is ignored, so an offset or event placed in it has no effect.
// CeWriteFile treats it the same way.
TERVANE_EXPORT ce::BOOL CeReadFile(ce::HANDLE file, void* buffer, ce::DWORD toRead, ce::DWORD* read,
                                   ce::OVERLAPPED*)
{
    return g_client.ReadFile(file, buffer, toRead, read);
}

TERVANE_EXPORT ce::BOOL CeGetFileTime(ce::HANDLE file, ce::FILETIME* creation,
                                      ce::FILETIME* lastAccess, ce::FILETIME* lastWrite)
{
    return g_client.GetFileTime(file, creation, lastAccess, lastWrite);
}

// By the Win32 convention the size is split into two 32-bit halves, the low one returned and the
// high one stored through sizeHigh. A file of 5 GiB is 1 in the high half and 0x40000000 in the
// low half.
TERVANE_EXPORT ce::DWORD CeGetFileSize(ce::HANDLE file, ce::DWORD* sizeHigh)
{
    return g_client.GetFileSize(file, sizeHigh);
}

TERVANE_EXPORT ce::BOOL CeCloseHandle(ce::HANDLE object)
{
    return g_client.CloseHandle(object);
}

TERVANE_EXPORT ce::DWORD CeGetFileAttributes(const ce::WCHAR* fileName)
{
    return g_client.GetFileAttributes(fileName);
}

TERVANE_EXPORT ce::BOOL CeCreateDirectory(const ce::WCHAR* pathName, ce::SECURITY_ATTRIBUTES*)
{
    return g_client.CreateDirectory(pathName);
}

TERVANE_EXPORT ce::BOOL CeWriteFile(ce::HANDLE file, const void* buffer, ce::DWORD toWrite,
                                    ce::DWORD* written, ce::OVERLAPPED*)
{
    return g_client.WriteFile(file, buffer, toWrite, written);
}

TERVANE_EXPORT ce::BOOL CeSetFileTime(ce::HANDLE file, const ce::FILETIME* creation,
                                      const ce::FILETIME* lastAccess, const ce::FILETIME* lastWrite)
{
    return g_client.SetFileTime(file, creation, lastAccess, lastWrite);
}

TERVANE_EXPORT ce::BOOL CeSetFileAttributes(const ce::WCHAR* fileName, ce::DWORD attributes)
{
    return g_client.SetFileAttributes(fileName, attributes);
}

TERVANE_EXPORT ce::BOOL CeRemoveDirectory(const ce::WCHAR* pathName)
{
    return g_client.RemoveDirectory(pathName);
}

// Only the key, the subkey and the two outputs reach the client. The class string, options, access
// mask and security attributes are dropped, so a request for a volatile key looks the same as one
// for a permanent key.
TERVANE_EXPORT ce::LONG CeRegCreateKeyEx(ce::HKEY key, const ce::WCHAR* subKey, ce::DWORD,
                                         ce::WCHAR*, ce::DWORD, ce::REGSAM,
                                         ce::SECURITY_ATTRIBUTES*, ce::HKEY* result,
                                         ce::DWORD* disposition)
{
    return g_client.RegCreateKeyEx(key, subKey, result, disposition);
}

// By the RAPI convention the array is allocated for the caller, who releases it with
// CeRapiFreeBuffer and not with free or delete.
TERVANE_EXPORT ce::BOOL CeFindAllFiles(const ce::WCHAR* path, ce::DWORD flags,
                                       ce::DWORD* foundCount, ce::CE_FIND_DATA** findDataArray)
{
    return g_client.FindAllFiles(path, flags, foundCount, findDataArray);
}

TERVANE_EXPORT ce::HRESULT CeRapiFreeBuffer(void* buffer)
{
    return g_client.FreeBuffer(buffer);
}

// The calls below are bound by the program but never made; they fail cleanly.
namespace {
// Registry calls return their status directly, and there 0 means success, so their stubs need a
// nonzero code. The BOOL and DWORD stubs return 0 instead, which is the failure value for those
// calls.
constexpr ce::LONG kNotSupported = 50; // ERROR_NOT_SUPPORTED
}

// The result is a length, so 0 means that no path was produced. The caller's buffer is left
// untouched.
TERVANE_EXPORT ce::DWORD CeGetTempPath(ce::DWORD, ce::WCHAR*)
{
    return 0;
}

// Unlike the stubs around it, this one is forwarded, and its result comes from the client.
TERVANE_EXPORT ce::BOOL CeMoveFile(const ce::WCHAR* existingName, const ce::WCHAR* newName)
{
    return g_client.MoveFile(existingName, newName);
}

TERVANE_EXPORT ce::BOOL CeCopyFile(const ce::WCHAR*, const ce::WCHAR*, ce::BOOL)
{
    return 0;
}

// The process information is not filled in, so a caller must check the result before using any
// handle from it.
TERVANE_EXPORT ce::BOOL CeCreateProcess(const ce::WCHAR*, const ce::WCHAR*,
                                        ce::SECURITY_ATTRIBUTES*, ce::SECURITY_ATTRIBUTES*,
                                        ce::BOOL, ce::DWORD, void*, ce::WCHAR*, ce::STARTUPINFO*,
                                        ce::PROCESS_INFORMATION*)
{
    return 0;
}

// The code 50 differs from both 0 and ERROR_NO_MORE_ITEMS (259), so an enumerating caller can tell
// this failure from a key without subkeys.
TERVANE_EXPORT ce::LONG CeRegEnumKeyEx(ce::HKEY, ce::DWORD, ce::WCHAR*, ce::DWORD*, ce::DWORD*,
                                       ce::WCHAR*, ce::DWORD*, ce::FILETIME*)
{
    return kNotSupported;
}

TERVANE_EXPORT ce::LONG CeRegDeleteKey(ce::HKEY, const ce::WCHAR*)
{
    return kNotSupported;
}

TERVANE_EXPORT ce::LONG CeRegDeleteValue(ce::HKEY, const ce::WCHAR*)
{
    return kNotSupported;
}

TERVANE_EXPORT ce::LONG CeRegEnumValue(ce::HKEY, ce::DWORD, ce::WCHAR*, ce::DWORD*, ce::DWORD*,
                                       ce::DWORD*, ce::BYTE*, ce::DWORD*)
{
    return kNotSupported;
}

// None of the counts or lengths is written. They keep whatever the caller put there, so the status
// must be checked first.
TERVANE_EXPORT ce::LONG CeRegQueryInfoKey(ce::HKEY, ce::WCHAR*, ce::DWORD*, ce::DWORD*, ce::DWORD*,
                                          ce::DWORD*, ce::DWORD*, ce::DWORD*, ce::DWORD*,
                                          ce::DWORD*, ce::DWORD*, ce::FILETIME*)
{
    return kNotSupported;
}

TERVANE_EXPORT ce::LONG CeRegSetValueEx(ce::HKEY, const ce::WCHAR*, ce::DWORD, ce::DWORD,
                                        const ce::BYTE*, ce::DWORD)
{
    return kNotSupported;
}

// Not a RAPI call, but it is exported, forwarded and type-checked in the same way as the others.
TERVANE_EXPORT ce::BOOL TervaneConnectionGeneration(uint64_t* generation)
{
    return g_client.ConnectionGeneration(generation);
}

// Each entry point has exactly the type the binding casts it to.
#define TERVANE_SAME_TYPE(name)                                                                    \
    static_assert(std::is_same_v<decltype(&::name), ce::PFN_##name>, #name)
// Expands to a comparison of decltype(&::CeRapiInit) with ce::PFN_CeRapiInit. A cast at the
// binding would hide a wrong parameter or return type until the call misbehaved; here the mismatch
// stops the build and the message names the function. A new entry point needs its own line in this
// list.
TERVANE_SAME_TYPE(CeRapiInit);
TERVANE_SAME_TYPE(CeRapiInitEx);
TERVANE_SAME_TYPE(CeGetVersionEx);
TERVANE_SAME_TYPE(CeFindFirstFile);
TERVANE_SAME_TYPE(CeFindNextFile);
TERVANE_SAME_TYPE(CeFindClose);
TERVANE_SAME_TYPE(CeRapiUninit);
TERVANE_SAME_TYPE(CeRegOpenKeyEx);
TERVANE_SAME_TYPE(CeRegQueryValueEx);
TERVANE_SAME_TYPE(CeRegCloseKey);
TERVANE_SAME_TYPE(CeDeleteFile);
TERVANE_SAME_TYPE(CeCreateFile);
TERVANE_SAME_TYPE(CeReadFile);
TERVANE_SAME_TYPE(CeGetFileTime);
TERVANE_SAME_TYPE(CeGetFileSize);
TERVANE_SAME_TYPE(CeCloseHandle);
TERVANE_SAME_TYPE(CeGetFileAttributes);
TERVANE_SAME_TYPE(CeCreateDirectory);
TERVANE_SAME_TYPE(CeWriteFile);
TERVANE_SAME_TYPE(CeSetFileTime);
TERVANE_SAME_TYPE(CeSetFileAttributes);
TERVANE_SAME_TYPE(CeRemoveDirectory);
TERVANE_SAME_TYPE(CeRegCreateKeyEx);
TERVANE_SAME_TYPE(CeFindAllFiles);
TERVANE_SAME_TYPE(CeRapiFreeBuffer);
TERVANE_SAME_TYPE(CeGetTempPath);
TERVANE_SAME_TYPE(CeMoveFile);
TERVANE_SAME_TYPE(CeCopyFile);
TERVANE_SAME_TYPE(CeCreateProcess);
TERVANE_SAME_TYPE(CeRegEnumKeyEx);
TERVANE_SAME_TYPE(CeRegDeleteKey);
TERVANE_SAME_TYPE(CeRegDeleteValue);
TERVANE_SAME_TYPE(CeRegEnumValue);
TERVANE_SAME_TYPE(CeRegQueryInfoKey);
TERVANE_SAME_TYPE(CeRegSetValueEx);
TERVANE_SAME_TYPE(TervaneConnectionGeneration);
