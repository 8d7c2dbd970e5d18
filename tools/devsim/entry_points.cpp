// The library's C entry points: what each does on the one simulator of the loaded library. The
// exported shells are expanded from the table of entry points (device/ce_export_shells.h).
#include "device/ce_export_shells.h"
#include "devsim/device_simulator.h"
#include "devsim/device_store.h"

#include <cstdlib>
#include <mutex>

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
    // The fingerprint and the plan are both taken at load, so the first Next() compares the
    // environment with what it was when the library was loaded.
    EnvironmentSettings() : m_fingerprint(devsim::FaultPlan::Fingerprint(Lookup))
    {
        m_plan = devsim::FaultPlan::FromEnvironment(Lookup);
    }

    // Returns the settings for one start. Say an operation is set to fail on call 3 at load: the
    // first start gets ResetFaults true through m_first, a second start with nothing changed gets
    // false and the counters run on, and a start after the 3 became 5 gets the new plan and true
    // again.
    devsim::SimulatorSettings Next()
    {
        // Held over the comparison and the update, so that of two starts arriving together for the
        // first time just one is told to reset the counters.
        std::lock_guard lock(m_mutex);
        devsim::SimulatorSettings settings;
        settings.Home = devsim::DefaultDevsimHome();
        const std::string fingerprint = devsim::FaultPlan::Fingerprint(Lookup);
        // Must be worked out before the block below stores the new fingerprint and before m_first
        // is cleared; after either step the reason for the reset would be lost.
        settings.ResetFaults = m_first || fingerprint != m_fingerprint;
        if (fingerprint != m_fingerprint) {
            m_fingerprint = fingerprint;
            m_plan = devsim::FaultPlan::FromEnvironment(Lookup);
        }
        m_first = false;
        // The plan is handed over even when ResetFaults is false; that flag alone tells the
        // simulator that it is a new one.
        settings.Faults = m_plan;
        return settings;
    }

private:
    // Gives getenv the shape FaultPlan expects. An unset variable comes back as null and one set
    // to nothing as an empty string, and the fingerprint tells the two apart.
    static const char* Lookup(const char* name) { return std::getenv(name); }

    // Guards the three fields below, which Next() reads and changes on whichever thread starts the
    // connection.
    std::mutex m_mutex;
    std::string m_fingerprint;
    devsim::FaultPlan m_plan;
    bool m_first = true;
};

// Built when the library is loaded and never destroyed: calls may still arrive from other
// threads while the process exits.
EnvironmentSettings& g_environment = *new EnvironmentSettings;
// The entry points below that do any work share this object, so handles and connection state are
// common to all threads of the process. It is defined after g_environment and therefore built
// after it.
DeviceSimulator& g_simulator = *new DeviceSimulator;

} // namespace

// What the library does for each entry point of the table; the shells below export them.
// CeGetTempPath, CeCopyFile, CeCreateProcess and most registry calls are bound by the program but
// never made; they fail cleanly.
namespace implementation {

// Registry functions return their error code as the result itself, so the unsupported ones below
// return this value directly, where the BOOL stubs return 0.
constexpr ce::LONG kNotSupported = 50; // ERROR_NOT_SUPPORTED

// Next() finishes, and lets go of its lock, before the simulator is entered, so the settings lock
// is not held while a connection starts.
ce::HRESULT CeRapiInit()
{
    return g_simulator.CeRapiInit(g_environment.Next());
}

// Draws on the same Next() as CeRapiInit: whichever of the two is called first uses up the
// first-start reset.
ce::HRESULT CeRapiInitEx(ce::RAPIINIT* init)
{
    return g_simulator.CeRapiInitEx(g_environment.Next(), init);
}

ce::BOOL CeGetVersionEx(ce::CEOSVERSIONINFO* info)
{
    return g_simulator.CeGetVersionEx(info);
}

ce::HANDLE CeFindFirstFile(const ce::WCHAR* fileName, ce::CE_FIND_DATA* findData)
{
    return g_simulator.CeFindFirstFile(fileName, findData);
}

ce::BOOL CeFindNextFile(ce::HANDLE find, ce::CE_FIND_DATA* findData)
{
    return g_simulator.CeFindNextFile(find, findData);
}

// Ends a search begun by CeFindFirstFile. As in Win32, search handles are closed here and file
// handles with CeCloseHandle.
ce::BOOL CeFindClose(ce::HANDLE find)
{
    return g_simulator.CeFindClose(find);
}

// Leaves g_environment alone, so a stop followed by a start with unchanged variables does not
// reset the fault counters.
ce::HRESULT CeRapiUninit()
{
    return g_simulator.CeRapiUninit();
}

// The options and the requested access rights are dropped here; the simulator cannot tell a
// read-only open from any other.
ce::LONG CeRegOpenKeyEx(ce::HKEY key, const ce::WCHAR* subKey, ce::DWORD, ce::REGSAM,
                        ce::HKEY* result)
{
    return g_simulator.CeRegOpenKeyEx(key, subKey, result);
}

// The reserved argument is dropped; the others pass through unchanged, dataBytes being both the
// size of the buffer and the size reported back.
ce::LONG CeRegQueryValueEx(ce::HKEY key, const ce::WCHAR* valueName, ce::DWORD*, ce::DWORD* type,
                           ce::BYTE* data, ce::DWORD* dataBytes)
{
    return g_simulator.CeRegQueryValueEx(key, valueName, type, data, dataBytes);
}

ce::LONG CeRegCloseKey(ce::HKEY key)
{
    return g_simulator.CeRegCloseKey(key);
}

ce::BOOL CeDeleteFile(const ce::WCHAR* fileName)
{
    return g_simulator.CeDeleteFile(fileName);
}

// The security attributes, the flags and attributes and the template handle are dropped, so
// attributes asked for at creation have no effect; CeSetFileAttributes is the call that carries
// them.
ce::HANDLE CeCreateFile(const ce::WCHAR* fileName, ce::DWORD access, ce::DWORD shareMode,
                        ce::SECURITY_ATTRIBUTES*, ce::DWORD creation, ce::DWORD, ce::HANDLE)
{
    return g_simulator.CeCreateFile(fileName, access, shareMode, creation);
}

// The OVERLAPPED argument does not reach the simulator, so a caller cannot ask for an asynchronous
// read or pass an offset through it. CeWriteFile treats it the same way.
ce::BOOL CeReadFile(ce::HANDLE file, void* buffer, ce::DWORD toRead, ce::DWORD* read,
                    ce::OVERLAPPED*)
{
    return g_simulator.CeReadFile(file, buffer, toRead, read);
}

ce::BOOL CeGetFileTime(ce::HANDLE file, ce::FILETIME* creation, ce::FILETIME* lastAccess,
                       ce::FILETIME* lastWrite)
{
    return g_simulator.CeGetFileTime(file, creation, lastAccess, lastWrite);
}

ce::DWORD CeGetFileSize(ce::HANDLE file, ce::DWORD* sizeHigh)
{
    return g_simulator.CeGetFileSize(file, sizeHigh);
}

ce::BOOL CeCloseHandle(ce::HANDLE object)
{
    return g_simulator.CeCloseHandle(object);
}

ce::DWORD CeGetFileAttributes(const ce::WCHAR* fileName)
{
    return g_simulator.CeGetFileAttributes(fileName);
}

ce::BOOL CeCreateDirectory(const ce::WCHAR* pathName, ce::SECURITY_ATTRIBUTES*)
{
    return g_simulator.CeCreateDirectory(pathName);
}

ce::BOOL CeWriteFile(ce::HANDLE file, const void* buffer, ce::DWORD toWrite, ce::DWORD* written,
                     ce::OVERLAPPED*)
{
    return g_simulator.CeWriteFile(file, buffer, toWrite, written);
}

ce::BOOL CeSetFileTime(ce::HANDLE file, const ce::FILETIME* creation,
                       const ce::FILETIME* lastAccess, const ce::FILETIME* lastWrite)
{
    return g_simulator.CeSetFileTime(file, creation, lastAccess, lastWrite);
}

ce::BOOL CeSetFileAttributes(const ce::WCHAR* fileName, ce::DWORD attributes)
{
    return g_simulator.CeSetFileAttributes(fileName, attributes);
}

ce::BOOL CeRemoveDirectory(const ce::WCHAR* pathName)
{
    return g_simulator.CeRemoveDirectory(pathName);
}

// Only the key, the subkey and the two results are passed on; class, options, access rights and
// security attributes are ignored.
ce::LONG CeRegCreateKeyEx(ce::HKEY key, const ce::WCHAR* subKey, ce::DWORD, ce::WCHAR*, ce::DWORD,
                          ce::REGSAM, ce::SECURITY_ATTRIBUTES*, ce::HKEY* result,
                          ce::DWORD* disposition)
{
    return g_simulator.CeRegCreateKeyEx(key, subKey, result, disposition);
}

// The array comes back in one buffer that the caller gives back with CeRapiFreeBuffer, not with
// free or delete.
ce::BOOL CeFindAllFiles(const ce::WCHAR* path, ce::DWORD flags, ce::DWORD* foundCount,
                        ce::CE_FIND_DATA** findDataArray)
{
    return g_simulator.CeFindAllFiles(path, flags, foundCount, findDataArray);
}

ce::HRESULT CeRapiFreeBuffer(void* buffer)
{
    return g_simulator.CeRapiFreeBuffer(buffer);
}

// A length of 0 is how this function reports failure; the caller's buffer is not written.
ce::DWORD CeGetTempPath(ce::DWORD, ce::WCHAR*)
{
    return 0;
}

ce::BOOL CeMoveFile(const ce::WCHAR* existingName, const ce::WCHAR* newName)
{
    return g_simulator.CeMoveFile(existingName, newName);
}

// Returns FALSE without looking at either path, so nothing is created on the simulated device.
ce::BOOL CeCopyFile(const ce::WCHAR*, const ce::WCHAR*, ce::BOOL)
{
    return 0;
}

// The PROCESS_INFORMATION is not filled in, so the caller must not use its handles after this
// FALSE.
ce::BOOL CeCreateProcess(const ce::WCHAR*, const ce::WCHAR*, ce::SECURITY_ATTRIBUTES*,
                         ce::SECURITY_ATTRIBUTES*, ce::BOOL, ce::DWORD, void*, ce::WCHAR*,
                         ce::STARTUPINFO*, ce::PROCESS_INFORMATION*)
{
    return 0;
}

// An enumeration loop ends at its first call, since any result but success stops it; the name
// buffer and its length stay as they were.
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

// None of the counts is written, so a caller may read them only after checking the result.
ce::LONG CeRegQueryInfoKey(ce::HKEY, ce::WCHAR*, ce::DWORD*, ce::DWORD*, ce::DWORD*, ce::DWORD*,
                           ce::DWORD*, ce::DWORD*, ce::DWORD*, ce::DWORD*, ce::DWORD*,
                           ce::FILETIME*)
{
    return kNotSupported;
}

// Nothing is stored: a key can be made with CeRegCreateKeyEx, but no value can be put in it
// through this library.
ce::LONG CeRegSetValueEx(ce::HKEY, const ce::WCHAR*, ce::DWORD, ce::DWORD, const ce::BYTE*,
                         ce::DWORD)
{
    return kNotSupported;
}

} // namespace implementation

using namespace tervane::ce;
TERVANE_CE_EXPORT_SHELLS()

// Optional entry points, outside the table.
#define TERVANE_EXPORT extern "C" __attribute__((visibility("default")))

TERVANE_EXPORT ce::DWORD CeGetLastError()
{
    return DeviceSimulator::CeGetLastError();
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

// The leading :: picks the exported functions. If a signature drifts from the pointer type that
// callers cast the looked-up symbol to, the build stops here instead of the call going wrong at
// run time.
static_assert(std::is_same_v<decltype(&::CeGetLastError), PFN_CeGetLastError>);
static_assert(std::is_same_v<decltype(&::TervaneDevicePathToHost), PFN_TervaneDevicePathToHost>);
static_assert(
    std::is_same_v<decltype(&::TervaneConnectionGeneration), PFN_TervaneConnectionGeneration>);
