// The library's C entry points over the wire: what each does with the one client of the loaded
// library. The exported shells are expanded from the table of entry points
// (device/ce_export_shells.h). Nothing here starts a thread, so unloading the library leaves none
// behind.
#include "device/ce_export_shells.h"
#include "wire/wire_client.h"

using namespace tervane;

namespace {

// Built when the library is loaded and never destroyed: calls may still arrive from other
// threads while the process exits.
rapi::WireClient& g_client = *new rapi::WireClient;

// Never waits for the device: whether one is there is learned from CeGetVersionEx.
ce::HRESULT InitEx(ce::RAPIINIT* init)
{
    // Kept in a variable because the same value goes out twice, through the structure and as the
    // return value.
    const ce::HRESULT result = g_client.Init();
    // A null structure is accepted: the start still happens and the caller has only the return
    // value to go by.
    if (init) {
        // No event handle is handed out, so there is nothing for the caller to wait on. The
        // outcome is already final in hrRapiInit when the call returns.
        init->heRapiInit = 0;
        init->hrRapiInit = result;
    }
    return result;
}

} // namespace

// What the library does for each entry point of the table; the shells below export them.
// CeGetTempPath, CeCopyFile, CeCreateProcess and most registry calls are bound by the program but
// never made; they fail cleanly.
namespace implementation {

// The registry calls return their error code directly, so an unsupported one answers with this
// value. The unsupported file and process calls return 0 instead, which is their own form of
// failure.
constexpr ce::LONG kNotSupported = 50; // ERROR_NOT_SUPPORTED

ce::HRESULT CeRapiInit()
{
    return g_client.Init();
}

// Ends in the same Init as CeRapiInit; the two differ only in the structure that InitEx fills.
ce::HRESULT CeRapiInitEx(ce::RAPIINIT* init)
{
    return InitEx(init);
}

ce::BOOL CeGetVersionEx(ce::CEOSVERSIONINFO* info)
{
    return g_client.GetVersionEx(info);
}

ce::HANDLE CeFindFirstFile(const ce::WCHAR* fileName, ce::CE_FIND_DATA* findData)
{
    return g_client.FindFirstFile(fileName, findData);
}

ce::BOOL CeFindNextFile(ce::HANDLE find, ce::CE_FIND_DATA* findData)
{
    return g_client.FindNextFile(find, findData);
}

ce::BOOL CeFindClose(ce::HANDLE find)
{
    return g_client.FindClose(find);
}

ce::HRESULT CeRapiUninit()
{
    return g_client.Uninit();
}

// The unnamed option word and access mask are dropped, so the access a caller asks for has no
// influence on how the key is opened.
ce::LONG CeRegOpenKeyEx(ce::HKEY key, const ce::WCHAR* subKey, ce::DWORD, ce::REGSAM,
                        ce::HKEY* result)
{
    return g_client.RegOpenKeyEx(key, subKey, result);
}

// The unnamed pointer after the value name is the reserved parameter of the registry API and is
// not passed on.
ce::LONG CeRegQueryValueEx(ce::HKEY key, const ce::WCHAR* valueName, ce::DWORD*, ce::DWORD* type,
                           ce::BYTE* data, ce::DWORD* dataBytes)
{
    return g_client.RegQueryValueEx(key, valueName, type, data, dataBytes);
}

// Keys have their own close call, and the client holds them in a map apart from file and search
// handles, so a key must not be given to CeCloseHandle.
ce::LONG CeRegCloseKey(ce::HKEY key)
{
    return g_client.RegCloseKey(key);
}

ce::BOOL CeDeleteFile(const ce::WCHAR* fileName)
{
    return g_client.DeleteFile(fileName);
}

// The security attributes and the template handle have no counterpart in the client and are
// ignored, whatever the caller passes.
ce::HANDLE CeCreateFile(const ce::WCHAR* fileName, ce::DWORD access, ce::DWORD shareMode,
                        ce::SECURITY_ATTRIBUTES*, ce::DWORD creation, ce::DWORD flags, ce::HANDLE)
{
    return g_client.CreateFile(fileName, access, shareMode, creation, flags);
}

// The overlapped structure is ignored, so an offset stored in it does not move the read.
ce::BOOL CeReadFile(ce::HANDLE file, void* buffer, ce::DWORD toRead, ce::DWORD* read,
                    ce::OVERLAPPED*)
{
    return g_client.ReadFile(file, buffer, toRead, read);
}

ce::BOOL CeGetFileTime(ce::HANDLE file, ce::FILETIME* creation, ce::FILETIME* lastAccess,
                       ce::FILETIME* lastWrite)
{
    return g_client.GetFileTime(file, creation, lastAccess, lastWrite);
}

ce::DWORD CeGetFileSize(ce::HANDLE file, ce::DWORD* sizeHigh)
{
    return g_client.GetFileSize(file, sizeHigh);
}

ce::BOOL CeCloseHandle(ce::HANDLE object)
{
    return g_client.CloseHandle(object);
}

ce::DWORD CeGetFileAttributes(const ce::WCHAR* fileName)
{
    return g_client.GetFileAttributes(fileName);
}

ce::BOOL CeCreateDirectory(const ce::WCHAR* pathName, ce::SECURITY_ATTRIBUTES*)
{
    return g_client.CreateDirectory(pathName);
}

// As with CeReadFile, the overlapped structure does not reach the client, and an offset in it has
// no effect.
ce::BOOL CeWriteFile(ce::HANDLE file, const void* buffer, ce::DWORD toWrite, ce::DWORD* written,
                     ce::OVERLAPPED*)
{
    return g_client.WriteFile(file, buffer, toWrite, written);
}

ce::BOOL CeSetFileTime(ce::HANDLE file, const ce::FILETIME* creation,
                       const ce::FILETIME* lastAccess, const ce::FILETIME* lastWrite)
{
    return g_client.SetFileTime(file, creation, lastAccess, lastWrite);
}

ce::BOOL CeSetFileAttributes(const ce::WCHAR* fileName, ce::DWORD attributes)
{
    return g_client.SetFileAttributes(fileName, attributes);
}

ce::BOOL CeRemoveDirectory(const ce::WCHAR* pathName)
{
    return g_client.RemoveDirectory(pathName);
}

// Only the key, the subkey and the two results are used. The class name, options, access mask and
// security attributes are dropped, so a caller cannot ask for a volatile key through this call.
ce::LONG CeRegCreateKeyEx(ce::HKEY key, const ce::WCHAR* subKey, ce::DWORD, ce::WCHAR*, ce::DWORD,
                          ce::REGSAM, ce::SECURITY_ATTRIBUTES*, ce::HKEY* result,
                          ce::DWORD* disposition)
{
    return g_client.RegCreateKeyEx(key, subKey, result, disposition);
}

// The array handed back through findDataArray is to be released with CeRapiFreeBuffer, not with
// the program's own allocator.
ce::BOOL CeFindAllFiles(const ce::WCHAR* path, ce::DWORD flags, ce::DWORD* foundCount,
                        ce::CE_FIND_DATA** findDataArray)
{
    return g_client.FindAllFiles(path, flags, foundCount, findDataArray);
}

ce::HRESULT CeRapiFreeBuffer(void* buffer)
{
    return g_client.FreeBuffer(buffer);
}

// A length of 0 is this call's failure value; the caller's buffer is left as it was.
ce::DWORD CeGetTempPath(ce::DWORD, ce::WCHAR*)
{
    return 0;
}

ce::BOOL CeMoveFile(const ce::WCHAR* existingName, const ce::WCHAR* newName)
{
    return g_client.MoveFile(existingName, newName);
}

// Returns FALSE without recording a reason, so CeGetLastError afterwards still gives whatever an
// earlier call left.
ce::BOOL CeCopyFile(const ce::WCHAR*, const ce::WCHAR*, ce::BOOL)
{
    return 0;
}

ce::BOOL CeCreateProcess(const ce::WCHAR*, const ce::WCHAR*, ce::SECURITY_ATTRIBUTES*,
                         ce::SECURITY_ATTRIBUTES*, ce::BOOL, ce::DWORD, void*, ce::WCHAR*,
                         ce::STARTUPINFO*, ce::PROCESS_INFORMATION*)
{
    return 0;
}

// None of the output parameters is written, so a caller must test the result before it reads a
// name or a length. The same holds for CeRegEnumValue and CeRegQueryInfoKey below.
ce::LONG CeRegEnumKeyEx(ce::HKEY, ce::DWORD, ce::WCHAR*, ce::DWORD*, ce::DWORD*, ce::WCHAR*,
                        ce::DWORD*, ce::FILETIME*)
{
    return kNotSupported;
}

ce::LONG CeRegDeleteKey(ce::HKEY, const ce::WCHAR*)
{
    return kNotSupported;
}

ce::LONG CeRegDeleteValue(ce::HKEY, const ce::WCHAR*)
{
    return kNotSupported;
}

ce::LONG CeRegEnumValue(ce::HKEY, ce::DWORD, ce::WCHAR*, ce::DWORD*, ce::DWORD*, ce::DWORD*,
                        ce::BYTE*, ce::DWORD*)
{
    return kNotSupported;
}

ce::LONG CeRegQueryInfoKey(ce::HKEY, ce::WCHAR*, ce::DWORD*, ce::DWORD*, ce::DWORD*, ce::DWORD*,
                           ce::DWORD*, ce::DWORD*, ce::DWORD*, ce::DWORD*, ce::DWORD*,
                           ce::FILETIME*)
{
    return kNotSupported;
}

ce::LONG CeRegSetValueEx(ce::HKEY, const ce::WCHAR*, ce::DWORD, ce::DWORD, const ce::BYTE*,
                         ce::DWORD)
{
    return kNotSupported;
}

} // namespace implementation

using namespace tervane::ce;
// Stands after the implementation namespace, so the functions are already declared where the
// shells are expanded.
TERVANE_CE_EXPORT_SHELLS()

// Optional entry points, outside the table.
#define TERVANE_EXPORT extern "C" __attribute__((visibility("default")))

TERVANE_EXPORT ce::DWORD CeGetLastError()
{
    // A static member, so it takes no lock of the client and answers for the calling thread only.
    return rapi::WireClient::LastError();
}

TERVANE_EXPORT ce::BOOL TervaneConnectionGeneration(uint64_t* generation)
{
    return g_client.ConnectionGeneration(generation);
}

// These two are outside the table, so their signatures are checked here against the pointer types
// of the API header. A changed parameter then stops the build instead of breaking a call made
// through such a pointer.
static_assert(std::is_same_v<decltype(&::CeGetLastError), PFN_CeGetLastError>);
static_assert(
    std::is_same_v<decltype(&::TervaneConnectionGeneration), PFN_TervaneConnectionGeneration>);
