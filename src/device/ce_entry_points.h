// The 35 entry points of the device library, each once: name, return type, parameters, the
// parameter names in order (for forwarding), and what the binding answers while no library is
// loaded, so that a caller that skipped the connection test gets a failure instead of a crash.
//
// Everything else is expanded from this list: the pointer types and the names in ce_api.h, the
// binding's forwarders and its lookup, and the exported shells of the simulated device and of
// the wire library. Adding an entry point is one line here plus its implementation in each
// library. The order is the binding's lookup order. The types are those of namespace
// tervane::ce; expand the list where they are visible.
//
// X(Name, Return, (Parameters), (Arguments), ValueWhileUnbound)
#pragma once

// clang-format off
#define TERVANE_CE_ENTRY_POINTS(X)                                                                 \
    X(CeRapiInit, HRESULT, (), (), E_FAIL)                                                         \
    X(CeRapiInitEx, HRESULT, (RAPIINIT* init), (init), E_FAIL)                                     \
    X(CeGetVersionEx, BOOL, (CEOSVERSIONINFO* info), (info), 0)                                    \
    X(CeFindFirstFile, HANDLE, (const WCHAR* fileName, CE_FIND_DATA* findData),                    \
      (fileName, findData), INVALID_HANDLE_VALUE)                                                  \
    X(CeFindNextFile, BOOL, (HANDLE find, CE_FIND_DATA* findData), (find, findData), 0)            \
    X(CeFindClose, BOOL, (HANDLE find), (find), 0)                                                 \
    X(CeRapiUninit, HRESULT, (), (), E_FAIL)                                                       \
    X(CeRegOpenKeyEx, LONG,                                                                        \
      (HKEY key, const WCHAR* subKey, DWORD reserved, REGSAM sam, HKEY* result),                   \
      (key, subKey, reserved, sam, result), ERROR_NOT_READY)                                       \
    X(CeRegQueryValueEx, LONG,                                                                     \
      (HKEY key, const WCHAR* valueName, DWORD* reserved, DWORD* type, BYTE* data,                 \
       DWORD* dataBytes),                                                                          \
      (key, valueName, reserved, type, data, dataBytes), ERROR_NOT_READY)                          \
    X(CeRegCloseKey, LONG, (HKEY key), (key), ERROR_NOT_READY)                                     \
    X(CeDeleteFile, BOOL, (const WCHAR* fileName), (fileName), 0)                                  \
    X(CeCreateFile, HANDLE,                                                                        \
      (const WCHAR* fileName, DWORD access, DWORD shareMode, SECURITY_ATTRIBUTES* security,        \
       DWORD creation, DWORD flagsAndAttributes, HANDLE templateFile),                             \
      (fileName, access, shareMode, security, creation, flagsAndAttributes, templateFile),         \
      INVALID_HANDLE_VALUE)                                                                        \
    X(CeReadFile, BOOL,                                                                            \
      (HANDLE file, void* buffer, DWORD toRead, DWORD* read, OVERLAPPED* overlapped),              \
      (file, buffer, toRead, read, overlapped), 0)                                                 \
    X(CeGetFileTime, BOOL,                                                                         \
      (HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite),                \
      (file, creation, lastAccess, lastWrite), 0)                                                  \
    X(CeGetFileSize, DWORD, (HANDLE file, DWORD* sizeHigh), (file, sizeHigh), INVALID_FILE_SIZE)   \
    X(CeCloseHandle, BOOL, (HANDLE object), (object), 0)                                           \
    X(CeGetFileAttributes, DWORD, (const WCHAR* fileName), (fileName), INVALID_FILE_ATTRIBUTES)    \
    X(CeCreateDirectory, BOOL, (const WCHAR* pathName, SECURITY_ATTRIBUTES* security),             \
      (pathName, security), 0)                                                                     \
    X(CeWriteFile, BOOL,                                                                           \
      (HANDLE file, const void* buffer, DWORD toWrite, DWORD* written, OVERLAPPED* overlapped),    \
      (file, buffer, toWrite, written, overlapped), 0)                                             \
    X(CeSetFileTime, BOOL,                                                                         \
      (HANDLE file, const FILETIME* creation, const FILETIME* lastAccess,                          \
       const FILETIME* lastWrite),                                                                 \
      (file, creation, lastAccess, lastWrite), 0)                                                  \
    X(CeSetFileAttributes, BOOL, (const WCHAR* fileName, DWORD attributes),                        \
      (fileName, attributes), 0)                                                                   \
    X(CeRemoveDirectory, BOOL, (const WCHAR* pathName), (pathName), 0)                             \
    X(CeRegCreateKeyEx, LONG,                                                                      \
      (HKEY key, const WCHAR* subKey, DWORD reserved, WCHAR* keyClass, DWORD options, REGSAM sam,  \
       SECURITY_ATTRIBUTES* security, HKEY* result, DWORD* disposition),                           \
      (key, subKey, reserved, keyClass, options, sam, security, result, disposition),              \
      ERROR_NOT_READY)                                                                             \
    X(CeFindAllFiles, BOOL,                                                                        \
      (const WCHAR* path, DWORD flags, DWORD* foundCount, CE_FIND_DATA** findDataArray),           \
      (path, flags, foundCount, findDataArray), 0)                                                 \
    X(CeRapiFreeBuffer, HRESULT, (void* buffer), (buffer), E_FAIL)                                 \
    X(CeGetTempPath, DWORD, (DWORD bufferLength, WCHAR* buffer), (bufferLength, buffer), 0)        \
    X(CeMoveFile, BOOL, (const WCHAR* existingName, const WCHAR* newName),                         \
      (existingName, newName), 0)                                                                  \
    X(CeCopyFile, BOOL, (const WCHAR* existingName, const WCHAR* newName, BOOL failIfExists),      \
      (existingName, newName, failIfExists), 0)                                                    \
    X(CeCreateProcess, BOOL,                                                                       \
      (const WCHAR* applicationName, const WCHAR* commandLine,                                     \
       SECURITY_ATTRIBUTES* processAttributes, SECURITY_ATTRIBUTES* threadAttributes,              \
       BOOL inheritHandles, DWORD creationFlags, void* environment, WCHAR* currentDirectory,       \
       STARTUPINFO* startupInfo, PROCESS_INFORMATION* processInformation),                         \
      (applicationName, commandLine, processAttributes, threadAttributes, inheritHandles,          \
       creationFlags, environment, currentDirectory, startupInfo, processInformation), 0)          \
    X(CeRegEnumKeyEx, LONG,                                                                        \
      (HKEY key, DWORD index, WCHAR* name, DWORD* nameLength, DWORD* reserved, WCHAR* keyClass,    \
       DWORD* classLength, FILETIME* lastWriteTime),                                               \
      (key, index, name, nameLength, reserved, keyClass, classLength, lastWriteTime),              \
      ERROR_NOT_READY)                                                                             \
    X(CeRegDeleteKey, LONG, (HKEY key, const WCHAR* subKey), (key, subKey), ERROR_NOT_READY)       \
    X(CeRegDeleteValue, LONG, (HKEY key, const WCHAR* valueName), (key, valueName),                \
      ERROR_NOT_READY)                                                                             \
    X(CeRegEnumValue, LONG,                                                                        \
      (HKEY key, DWORD index, WCHAR* valueName, DWORD* valueNameLength, DWORD* reserved,           \
       DWORD* type, BYTE* data, DWORD* dataBytes),                                                 \
      (key, index, valueName, valueNameLength, reserved, type, data, dataBytes), ERROR_NOT_READY)  \
    X(CeRegQueryInfoKey, LONG,                                                                     \
      (HKEY key, WCHAR* keyClass, DWORD* classLength, DWORD* reserved, DWORD* subKeys,             \
       DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values, DWORD* maxValueNameLength,    \
       DWORD* maxValueLength, DWORD* securityDescriptorBytes, FILETIME* lastWriteTime),            \
      (key, keyClass, classLength, reserved, subKeys, maxSubKeyLength, maxClassLength, values,     \
       maxValueNameLength, maxValueLength, securityDescriptorBytes, lastWriteTime),                \
      ERROR_NOT_READY)                                                                             \
    X(CeRegSetValueEx, LONG,                                                                       \
      (HKEY key, const WCHAR* valueName, DWORD reserved, DWORD type, const BYTE* data,             \
       DWORD dataBytes),                                                                           \
      (key, valueName, reserved, type, data, dataBytes), ERROR_NOT_READY)
// clang-format on
