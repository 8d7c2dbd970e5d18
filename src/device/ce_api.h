// The device API as the program and the simulated device both see it: the record layouts, the
// constants and the 35 entry points of ce_entry_points.h, bound by name at run time. Wide texts
// are UTF-16.
#pragma once

#include "device/ce_entry_points.h"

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

// The value is all bits set, not null, so a failed open or search has to be compared with it; a
// test against null would take the failure for a usable handle. It is const rather than constexpr
// because a reinterpret_cast cannot stand in a constant expression.
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~uintptr_t{0});
// All 32 bits are set, so FILE_ATTRIBUTE_DIRECTORY and the other attribute bits appear set in it
// too. Compare with this value before testing a single bit, as DeviceIsFolder does.
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
// Counts 16-bit units, not bytes: the name array in CE_FIND_DATA takes 520 bytes.
constexpr int MAX_PATH = 260;

// Two 32-bit halves keep the alignment at 4. A single 64-bit member would raise it to 8 on common
// 64-bit platforms and push padding into CE_FIND_DATA after dwFileAttributes.
struct FILETIME
{
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

// The library fills this record by byte offset, so the order and width of the fields are fixed.
// Note that dwOID sits between the sizes and the name.
struct CE_FIND_DATA
{
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    // The high half comes before the low half. DeviceListFolder joins them as high * 2^32 + low,
    // so high 1 and low 5 mean 4294967301 bytes.
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwOID;
    WCHAR cFileName[MAX_PATH];
};
// 4 bytes of attributes, 3 * 8 of times, 3 * 4 of sizes and dwOID make 40; the name adds 260 * 2 =
// 520.
static_assert(sizeof(CE_FIND_DATA) == 560);
// Attributes (4) and two earlier times (8 each) come before it: 4 + 16 = 20.
static_assert(offsetof(CE_FIND_DATA, ftLastWriteTime) == 20);
// The last time ends at 28 and the high half of the size takes 28 to 31.
static_assert(offsetof(CE_FIND_DATA, nFileSizeLow) == 32);
static_assert(offsetof(CE_FIND_DATA, cFileName) == 40);

// The caller writes the record's size into dwOSVersionInfoSize before the call, as FConnect does;
// the remaining fields are for the library to fill.
struct CEOSVERSIONINFO
{
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
// Five 4-byte fields and 128 * 2 bytes of text: 20 + 256 = 276.
static_assert(sizeof(CEOSVERSIONINFO) == 276);

// The completion event is carried as a 32-bit value so that the record keeps the 12 bytes the
// library expects; nothing waits on it.
struct RAPIINIT
{
    // LoadRapi sets this to 12 before it passes the record to CeRapiInitEx.
    DWORD cbSize;
    DWORD heRapiInit;
    // LoadRapi judges the start by the call's return value and does not read this field.
    HRESULT hrRapiInit;
};
// A pointer-sized event handle would make the record 24 bytes on a 64-bit host, padding included,
// and shift hrRapiInit away from offset 8.
static_assert(sizeof(RAPIINIT) == 12);

// Left incomplete on purpose of layout: the signatures below need only pointers to these types, so
// no code here can create one or depend on its fields.
struct SECURITY_ATTRIBUTES;
struct OVERLAPPED;
struct STARTUPINFO;
struct PROCESS_INFORMATION;

// File attributes.
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
// The bit that separates folders from files in DeviceIsFolder and DeviceEntry::IsFolder.
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x100; // on the device: a storage card

// CeFindAllFiles flags.
constexpr DWORD FAF_ATTRIBUTES = 0x01;
// These flags are separate bits and are combined with |. A full 64-bit size needs both halves,
// FAF_SIZE_HIGH | FAF_SIZE_LOW = 0x30.
constexpr DWORD FAF_CREATION_TIME = 0x02;
constexpr DWORD FAF_LASTACCESS_TIME = 0x04;
constexpr DWORD FAF_LASTWRITE_TIME = 0x08;
constexpr DWORD FAF_SIZE_HIGH = 0x10;
constexpr DWORD FAF_SIZE_LOW = 0x20;
constexpr DWORD FAF_OID = 0x40;
constexpr DWORD FAF_NAME = 0x80;
// Unlike the bits above, which select fields of the records, this one restricts which entries are
// found.
constexpr DWORD FAF_FOLDERS_ONLY = 0x4000;

// CeCreateFile.
constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD FILE_SHARE_READ = 0x01;
constexpr DWORD FILE_SHARE_WRITE = 0x02;
// The five creation values are alternatives, not bits: CREATE_NEW | CREATE_ALWAYS would give 3,
// which is OPEN_EXISTING.
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

// Device registry.
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
// The root keys are plain numbers that stand for keys already open, so they can be passed as the
// parent key directly. HKEY being an integer type is what lets them be constexpr.
constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;
// An access mask made of several bits; GetDeviceName asks for no more than this when it only reads
// a value.
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
// Registry calls return the error code itself, so 0 means success there, while for the BOOL file
// calls 0 means failure. Mixing up the two tests inverts the result.
constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
// The answer when the caller's buffer is too small for the value.
constexpr LONG ERROR_MORE_DATA = 234;
// Ends an enumeration by index; a loop over CeRegEnumKeyEx or CeRegEnumValue treats it as the
// normal finish, not as an error.
constexpr LONG ERROR_NO_MORE_ITEMS = 259;

// What the binding answers while no library is loaded (see ce_entry_points.h).
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr LONG ERROR_NOT_READY = 21;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;

// The entry points: a pointer type PFN_<name> and a function type FN_<name> for each line of the
// table, and the names in lookup order.
#define TERVANE_CE_FUNCTION_TYPES(name, ret, params, args, unbound)                                \
    using FN_##name = ret params;                                                                  \
    using PFN_##name = FN_##name*;
extern "C" {
TERVANE_CE_ENTRY_POINTS(TERVANE_CE_FUNCTION_TYPES)
}
#undef TERVANE_CE_FUNCTION_TYPES

#define TERVANE_CE_NAME(name, ret, params, args, unbound) #name,
inline constexpr const char* kEntryPointNames[] = {TERVANE_CE_ENTRY_POINTS(TERVANE_CE_NAME)};
#undef TERVANE_CE_NAME
static_assert(std::size(kEntryPointNames) == 35);

// Two optional entry points, looked up without failing when absent.
extern "C" {
// A simulated device maps a device path to the host folder behind it, so that "open in the file
// manager" has something to open. Real libraries lack it.
using PFN_TervaneDevicePathToHost = BOOL (*)(const WCHAR* devicePath, char* hostPath,
                                             DWORD hostPathBytes);
// The device's last error of the calling thread, which tells an empty folder (no more files)
// from one whose search failed.
using PFN_CeGetLastError = DWORD (*)();
// Optional: a number that changes at every connect of a device, so that a device unplugged and
// plugged in again between two checks is seen as a new connection. FALSE while none is
// connected.
using PFN_TervaneConnectionGeneration = BOOL (*)(uint64_t* generation);
}

inline constexpr const char* kDevicePathToHostName = "TervaneDevicePathToHost";
inline constexpr const char* kGetLastErrorName = "CeGetLastError";
inline constexpr const char* kConnectionGenerationName = "TervaneConnectionGeneration";

constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_CALL_NOT_IMPLEMENTED = 120;

} // namespace tervane::ce
