// The device API as the program and the simulated device both see it: the record layouts, the
// constants and the 35 entry points, bound by name at run time. Wide texts are UTF-16.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace tervane::ce {

using BOOL = int32_t;
using DWORD = uint32_t;
using LONG = int32_t;
using HRESULT = int32_t;
using BYTE = uint8_t;
using WCHAR = char16_t;
using HANDLE = void*;
using HKEY = uintptr_t;
using REGSAM = DWORD;

inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~uintptr_t{0});
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr int MAX_PATH = 260;

struct FILETIME
{
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct CE_FIND_DATA
{
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwOID;
    WCHAR cFileName[MAX_PATH];
};
static_assert(sizeof(CE_FIND_DATA) == 560);
static_assert(offsetof(CE_FIND_DATA, ftLastWriteTime) == 20);
static_assert(offsetof(CE_FIND_DATA, nFileSizeLow) == 32);
static_assert(offsetof(CE_FIND_DATA, cFileName) == 40);

struct CEOSVERSIONINFO
{
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
static_assert(sizeof(CEOSVERSIONINFO) == 276);

// The completion event is carried as a 32-bit value so that the record keeps the 12 bytes the
// library expects; nothing waits on it.
struct RAPIINIT
{
    DWORD cbSize;
    DWORD heRapiInit;
    HRESULT hrRapiInit;
};
static_assert(sizeof(RAPIINIT) == 12);

struct SECURITY_ATTRIBUTES;
struct OVERLAPPED;
struct STARTUPINFO;
struct PROCESS_INFORMATION;

// File attributes.
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x100; // on the device: a storage card

// CeFindAllFiles flags.
constexpr DWORD FAF_ATTRIBUTES = 0x01;
constexpr DWORD FAF_CREATION_TIME = 0x02;
constexpr DWORD FAF_LASTACCESS_TIME = 0x04;
constexpr DWORD FAF_LASTWRITE_TIME = 0x08;
constexpr DWORD FAF_SIZE_HIGH = 0x10;
constexpr DWORD FAF_SIZE_LOW = 0x20;
constexpr DWORD FAF_OID = 0x40;
constexpr DWORD FAF_NAME = 0x80;
constexpr DWORD FAF_FOLDERS_ONLY = 0x4000;

// CeCreateFile.
constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD FILE_SHARE_READ = 0x01;
constexpr DWORD FILE_SHARE_WRITE = 0x02;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

// Device registry.
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;

// The entry points, in the order the binding looks them up.
extern "C" {
using PFN_CeRapiInit = HRESULT (*)();
using PFN_CeRapiInitEx = HRESULT (*)(RAPIINIT*);
using PFN_CeGetVersionEx = BOOL (*)(CEOSVERSIONINFO*);
using PFN_CeFindFirstFile = HANDLE (*)(const WCHAR* fileName, CE_FIND_DATA* findData);
using PFN_CeFindNextFile = BOOL (*)(HANDLE find, CE_FIND_DATA* findData);
using PFN_CeFindClose = BOOL (*)(HANDLE find);
using PFN_CeRapiUninit = HRESULT (*)();
using PFN_CeRegOpenKeyEx = LONG (*)(HKEY key, const WCHAR* subKey, DWORD reserved, REGSAM sam,
                                    HKEY* result);
using PFN_CeRegQueryValueEx = LONG (*)(HKEY key, const WCHAR* valueName, DWORD* reserved,
                                       DWORD* type, BYTE* data, DWORD* dataBytes);
using PFN_CeRegCloseKey = LONG (*)(HKEY key);
using PFN_CeDeleteFile = BOOL (*)(const WCHAR* fileName);
using PFN_CeCreateFile = HANDLE (*)(const WCHAR* fileName, DWORD access, DWORD shareMode,
                                    SECURITY_ATTRIBUTES* security, DWORD creation,
                                    DWORD flagsAndAttributes, HANDLE templateFile);
using PFN_CeReadFile = BOOL (*)(HANDLE file, void* buffer, DWORD toRead, DWORD* read,
                                OVERLAPPED* overlapped);
using PFN_CeGetFileTime = BOOL (*)(HANDLE file, FILETIME* creation, FILETIME* lastAccess,
                                   FILETIME* lastWrite);
using PFN_CeGetFileSize = DWORD (*)(HANDLE file, DWORD* sizeHigh);
using PFN_CeCloseHandle = BOOL (*)(HANDLE object);
using PFN_CeGetFileAttributes = DWORD (*)(const WCHAR* fileName);
using PFN_CeCreateDirectory = BOOL (*)(const WCHAR* pathName, SECURITY_ATTRIBUTES* security);
using PFN_CeWriteFile = BOOL (*)(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written,
                                 OVERLAPPED* overlapped);
using PFN_CeSetFileTime = BOOL (*)(HANDLE file, const FILETIME* creation,
                                   const FILETIME* lastAccess, const FILETIME* lastWrite);
using PFN_CeSetFileAttributes = BOOL (*)(const WCHAR* fileName, DWORD attributes);
using PFN_CeRemoveDirectory = BOOL (*)(const WCHAR* pathName);
using PFN_CeRegCreateKeyEx = LONG (*)(HKEY key, const WCHAR* subKey, DWORD reserved,
                                      WCHAR* keyClass, DWORD options, REGSAM sam,
                                      SECURITY_ATTRIBUTES* security, HKEY* result,
                                      DWORD* disposition);
using PFN_CeFindAllFiles = BOOL (*)(const WCHAR* path, DWORD flags, DWORD* foundCount,
                                    CE_FIND_DATA** findDataArray);
using PFN_CeRapiFreeBuffer = HRESULT (*)(void* buffer);
using PFN_CeGetTempPath = DWORD (*)(DWORD bufferLength, WCHAR* buffer);
using PFN_CeMoveFile = BOOL (*)(const WCHAR* existingName, const WCHAR* newName);
using PFN_CeCopyFile = BOOL (*)(const WCHAR* existingName, const WCHAR* newName, BOOL failIfExists);
using PFN_CeCreateProcess = BOOL (*)(const WCHAR* applicationName, const WCHAR* commandLine,
                                     SECURITY_ATTRIBUTES* processAttributes,
                                     SECURITY_ATTRIBUTES* threadAttributes, BOOL inheritHandles,
                                     DWORD creationFlags, void* environment,
                                     WCHAR* currentDirectory, STARTUPINFO* startupInfo,
                                     PROCESS_INFORMATION* processInformation);
using PFN_CeRegEnumKeyEx = LONG (*)(HKEY key, DWORD index, WCHAR* name, DWORD* nameLength,
                                    DWORD* reserved, WCHAR* keyClass, DWORD* classLength,
                                    FILETIME* lastWriteTime);
using PFN_CeRegDeleteKey = LONG (*)(HKEY key, const WCHAR* subKey);
using PFN_CeRegDeleteValue = LONG (*)(HKEY key, const WCHAR* valueName);
using PFN_CeRegEnumValue = LONG (*)(HKEY key, DWORD index, WCHAR* valueName, DWORD* valueNameLength,
                                    DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataBytes);
using PFN_CeRegQueryInfoKey = LONG (*)(HKEY key, WCHAR* keyClass, DWORD* classLength,
                                       DWORD* reserved, DWORD* subKeys, DWORD* maxSubKeyLength,
                                       DWORD* maxClassLength, DWORD* values,
                                       DWORD* maxValueNameLength, DWORD* maxValueLength,
                                       DWORD* securityDescriptorBytes, FILETIME* lastWriteTime);
using PFN_CeRegSetValueEx = LONG (*)(HKEY key, const WCHAR* valueName, DWORD reserved, DWORD type,
                                     const BYTE* data, DWORD dataBytes);

// Optional: a simulated device maps a device path to the host folder behind it, so that
// "open in the file manager" has something to open. Real libraries lack it.
using PFN_TervaneDevicePathToHost = BOOL (*)(const WCHAR* devicePath, char* hostPath,
                                             DWORD hostPathBytes);
// Optional: the device's last error of the calling thread, which tells an empty folder (no more
// files) from one whose search failed.
using PFN_CeGetLastError = DWORD (*)();
// Optional: a number that changes at every connect of a device, so that a device unplugged and
// plugged in again between two checks is seen as a new connection. FALSE while none is
// connected.
using PFN_TervaneConnectionGeneration = BOOL (*)(uint64_t* generation);
}

// The names bound, in lookup order.
inline constexpr const char* kEntryPointNames[] = {
    "CeRapiInit",          "CeRapiInitEx",      "CeGetVersionEx",   "CeFindFirstFile",
    "CeFindNextFile",      "CeFindClose",       "CeRapiUninit",     "CeRegOpenKeyEx",
    "CeRegQueryValueEx",   "CeRegCloseKey",     "CeDeleteFile",     "CeCreateFile",
    "CeReadFile",          "CeGetFileTime",     "CeGetFileSize",    "CeCloseHandle",
    "CeGetFileAttributes", "CeCreateDirectory", "CeWriteFile",      "CeSetFileTime",
    "CeSetFileAttributes", "CeRemoveDirectory", "CeRegCreateKeyEx", "CeFindAllFiles",
    "CeRapiFreeBuffer",    "CeGetTempPath",     "CeMoveFile",       "CeCopyFile",
    "CeCreateProcess",     "CeRegEnumKeyEx",    "CeRegDeleteKey",   "CeRegDeleteValue",
    "CeRegEnumValue",      "CeRegQueryInfoKey", "CeRegSetValueEx",
};
static_assert(std::size(kEntryPointNames) == 35);

inline constexpr const char* kDevicePathToHostName = "TervaneDevicePathToHost";
inline constexpr const char* kGetLastErrorName = "CeGetLastError";
inline constexpr const char* kConnectionGenerationName = "TervaneConnectionGeneration";

constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_NO_MORE_FILES = 18;

} // namespace tervane::ce
