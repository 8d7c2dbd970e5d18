// The library's C entry points: each forwards to the one simulator of the loaded library.
#include "device_simulator.h"
#include "device_store.h"

#include <cstdlib>
#include <mutex>
#include <type_traits>

using namespace tervane;
using devsim::DeviceSimulator;

namespace {

// The state home is read at every start, so that a program (or a test) that starts the library
// again after changing TERVANE_DEVSIM_HOME talks to the new one. The fault variables are read
// when the library is loaded; a start sees them again only when they changed, so a restart of
// the connection keeps the fault counters running.
class EnvironmentSettings final
{
public:
    EnvironmentSettings() : m_fingerprint(devsim::FaultPlan::Fingerprint(Lookup))
    {
        m_plan = devsim::FaultPlan::FromEnvironment(Lookup);
    }

    devsim::SimulatorSettings Next()
    {
        std::lock_guard lock(m_mutex);
        devsim::SimulatorSettings settings;
        settings.Home = devsim::DefaultDevsimHome();
        const std::string fingerprint = devsim::FaultPlan::Fingerprint(Lookup);
        settings.ResetFaults = m_first || fingerprint != m_fingerprint;
        if (fingerprint != m_fingerprint) {
            m_fingerprint = fingerprint;
            m_plan = devsim::FaultPlan::FromEnvironment(Lookup);
        }
        m_first = false;
        settings.Faults = m_plan;
        return settings;
    }

private:
    static const char* Lookup(const char* name) { return std::getenv(name); }

    std::mutex m_mutex;
    std::string m_fingerprint;
    devsim::FaultPlan m_plan;
    bool m_first = true;
};

// Built when the library is loaded and never destroyed: calls may still arrive from other
// threads while the process exits.
EnvironmentSettings& g_environment = *new EnvironmentSettings;
DeviceSimulator& g_simulator = *new DeviceSimulator;

} // namespace

#define TERVANE_EXPORT extern "C" __attribute__((visibility("default")))

TERVANE_EXPORT ce::HRESULT CeRapiInit()
{
    return g_simulator.CeRapiInit(g_environment.Next());
}

TERVANE_EXPORT ce::HRESULT CeRapiInitEx(ce::RAPIINIT* init)
{
    return g_simulator.CeRapiInitEx(g_environment.Next(), init);
}

TERVANE_EXPORT ce::BOOL CeGetVersionEx(ce::CEOSVERSIONINFO* info)
{
    return g_simulator.CeGetVersionEx(info);
}

TERVANE_EXPORT ce::HANDLE CeFindFirstFile(const ce::WCHAR* fileName, ce::CE_FIND_DATA* findData)
{
    return g_simulator.CeFindFirstFile(fileName, findData);
}

TERVANE_EXPORT ce::DWORD CeGetLastError()
{
    return DeviceSimulator::CeGetLastError();
}

TERVANE_EXPORT ce::BOOL CeFindNextFile(ce::HANDLE find, ce::CE_FIND_DATA* findData)
{
    return g_simulator.CeFindNextFile(find, findData);
}

TERVANE_EXPORT ce::BOOL CeFindClose(ce::HANDLE find)
{
    return g_simulator.CeFindClose(find);
}

TERVANE_EXPORT ce::HRESULT CeRapiUninit()
{
    return g_simulator.CeRapiUninit();
}

TERVANE_EXPORT ce::LONG CeRegOpenKeyEx(ce::HKEY key, const ce::WCHAR* subKey, ce::DWORD, ce::REGSAM,
                                       ce::HKEY* result)
{
    return g_simulator.CeRegOpenKeyEx(key, subKey, result);
}

TERVANE_EXPORT ce::LONG CeRegQueryValueEx(ce::HKEY key, const ce::WCHAR* valueName, ce::DWORD*,
                                          ce::DWORD* type, ce::BYTE* data, ce::DWORD* dataBytes)
{
    return g_simulator.CeRegQueryValueEx(key, valueName, type, data, dataBytes);
}

TERVANE_EXPORT ce::LONG CeRegCloseKey(ce::HKEY key)
{
    return g_simulator.CeRegCloseKey(key);
}

TERVANE_EXPORT ce::BOOL CeDeleteFile(const ce::WCHAR* fileName)
{
    return g_simulator.CeDeleteFile(fileName);
}

TERVANE_EXPORT ce::HANDLE CeCreateFile(const ce::WCHAR* fileName, ce::DWORD access,
                                       ce::DWORD shareMode, ce::SECURITY_ATTRIBUTES*,
                                       ce::DWORD creation, ce::DWORD, ce::HANDLE)
{
    return g_simulator.CeCreateFile(fileName, access, shareMode, creation);
}

TERVANE_EXPORT ce::BOOL CeReadFile(ce::HANDLE file, void* buffer, ce::DWORD toRead, ce::DWORD* read,
                                   ce::OVERLAPPED*)
{
    return g_simulator.CeReadFile(file, buffer, toRead, read);
}

TERVANE_EXPORT ce::BOOL CeGetFileTime(ce::HANDLE file, ce::FILETIME* creation,
                                      ce::FILETIME* lastAccess, ce::FILETIME* lastWrite)
{
    return g_simulator.CeGetFileTime(file, creation, lastAccess, lastWrite);
}

TERVANE_EXPORT ce::DWORD CeGetFileSize(ce::HANDLE file, ce::DWORD* sizeHigh)
{
    return g_simulator.CeGetFileSize(file, sizeHigh);
}

TERVANE_EXPORT ce::BOOL CeCloseHandle(ce::HANDLE object)
{
    return g_simulator.CeCloseHandle(object);
}

TERVANE_EXPORT ce::DWORD CeGetFileAttributes(const ce::WCHAR* fileName)
{
    return g_simulator.CeGetFileAttributes(fileName);
}

TERVANE_EXPORT ce::BOOL CeCreateDirectory(const ce::WCHAR* pathName, ce::SECURITY_ATTRIBUTES*)
{
    return g_simulator.CeCreateDirectory(pathName);
}

TERVANE_EXPORT ce::BOOL CeWriteFile(ce::HANDLE file, const void* buffer, ce::DWORD toWrite,
                                    ce::DWORD* written, ce::OVERLAPPED*)
{
    return g_simulator.CeWriteFile(file, buffer, toWrite, written);
}

TERVANE_EXPORT ce::BOOL CeSetFileTime(ce::HANDLE file, const ce::FILETIME* creation,
                                      const ce::FILETIME* lastAccess, const ce::FILETIME* lastWrite)
{
    return g_simulator.CeSetFileTime(file, creation, lastAccess, lastWrite);
}

TERVANE_EXPORT ce::BOOL CeSetFileAttributes(const ce::WCHAR* fileName, ce::DWORD attributes)
{
    return g_simulator.CeSetFileAttributes(fileName, attributes);
}

TERVANE_EXPORT ce::BOOL CeRemoveDirectory(const ce::WCHAR* pathName)
{
    return g_simulator.CeRemoveDirectory(pathName);
}

TERVANE_EXPORT ce::LONG CeRegCreateKeyEx(ce::HKEY key, const ce::WCHAR* subKey, ce::DWORD,
                                         ce::WCHAR*, ce::DWORD, ce::REGSAM,
                                         ce::SECURITY_ATTRIBUTES*, ce::HKEY* result,
                                         ce::DWORD* disposition)
{
    return g_simulator.CeRegCreateKeyEx(key, subKey, result, disposition);
}

TERVANE_EXPORT ce::BOOL CeFindAllFiles(const ce::WCHAR* path, ce::DWORD flags,
                                       ce::DWORD* foundCount, ce::CE_FIND_DATA** findDataArray)
{
    return g_simulator.CeFindAllFiles(path, flags, foundCount, findDataArray);
}

TERVANE_EXPORT ce::HRESULT CeRapiFreeBuffer(void* buffer)
{
    return g_simulator.CeRapiFreeBuffer(buffer);
}

// The calls below are bound by the program but never made; they fail cleanly.
namespace {
constexpr ce::LONG kNotSupported = 50; // ERROR_NOT_SUPPORTED
}

TERVANE_EXPORT ce::DWORD CeGetTempPath(ce::DWORD, ce::WCHAR*)
{
    return 0;
}

TERVANE_EXPORT ce::BOOL CeMoveFile(const ce::WCHAR* existingName, const ce::WCHAR* newName)
{
    return g_simulator.CeMoveFile(existingName, newName);
}

TERVANE_EXPORT ce::BOOL CeCopyFile(const ce::WCHAR*, const ce::WCHAR*, ce::BOOL)
{
    return 0;
}

TERVANE_EXPORT ce::BOOL CeCreateProcess(const ce::WCHAR*, const ce::WCHAR*,
                                        ce::SECURITY_ATTRIBUTES*, ce::SECURITY_ATTRIBUTES*,
                                        ce::BOOL, ce::DWORD, void*, ce::WCHAR*, ce::STARTUPINFO*,
                                        ce::PROCESS_INFORMATION*)
{
    return 0;
}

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

TERVANE_EXPORT ce::BOOL TervaneDevicePathToHost(const ce::WCHAR* devicePath, char* hostPath,
                                                ce::DWORD hostPathBytes)
{
    return g_simulator.DevicePathToHost(devicePath, hostPath, hostPathBytes);
}

TERVANE_EXPORT ce::BOOL TervaneConnectionGeneration(uint64_t* generation)
{
    return g_simulator.ConnectionGeneration(generation);
}

// Each entry point has exactly the type the binding casts it to.
#define TERVANE_SAME_TYPE(name)                                                                    \
    static_assert(std::is_same_v<decltype(&::name), ce::PFN_##name>, #name)
TERVANE_SAME_TYPE(CeRapiInit);
TERVANE_SAME_TYPE(CeRapiInitEx);
TERVANE_SAME_TYPE(CeGetVersionEx);
TERVANE_SAME_TYPE(CeFindFirstFile);
TERVANE_SAME_TYPE(CeFindNextFile);
TERVANE_SAME_TYPE(CeGetLastError);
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
TERVANE_SAME_TYPE(TervaneDevicePathToHost);
TERVANE_SAME_TYPE(TervaneConnectionGeneration);
