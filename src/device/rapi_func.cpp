#include "device/rapi_func.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>

namespace tervane::device {

namespace {

constexpr const char* kSimulatorFileName = "libtervane-devsim.so";

constexpr const char* kLoadFailedText = "RapiFunc::failed to load rapi.dll.";
constexpr const char* kGetFunctionsFailedText = "RapiFunc::failed to get functions.";
constexpr const char* kInitFailedText = "RapiFunc::failed to initialize.";
constexpr const char* kFreeLibraryExceptionText = "RapiFunc::FreeLibrary Exception";
constexpr const char* kReloadExceptionText = "RapiFunc::Exception on ReLoad ";
constexpr const char* kReloadErrorText = "RapiFunc::Error on Reload";

// What a forwarded call answers while no library is loaded, so that a caller that skipped the
// connection test gets a failure instead of a crash.
constexpr ce::HRESULT kNotLoadedHresult = static_cast<ce::HRESULT>(0x80004005); // E_FAIL
constexpr ce::LONG kNotLoadedError = 21;                                        // ERROR_NOT_READY
constexpr ce::DWORD kInvalidFileSize = 0xFFFFFFFF;

// Positions in ce::kEntryPointNames.
enum Entry : std::size_t
{
    kCeRapiInit,
    kCeRapiInitEx,
    kCeGetVersionEx,
    kCeFindFirstFile,
    kCeFindNextFile,
    kCeFindClose,
    kCeRapiUninit,
    kCeRegOpenKeyEx,
    kCeRegQueryValueEx,
    kCeRegCloseKey,
    kCeDeleteFile,
    kCeCreateFile,
    kCeReadFile,
    kCeGetFileTime,
    kCeGetFileSize,
    kCeCloseHandle,
    kCeGetFileAttributes,
    kCeCreateDirectory,
    kCeWriteFile,
    kCeSetFileTime,
    kCeSetFileAttributes,
    kCeRemoveDirectory,
    kCeRegCreateKeyEx,
    kCeFindAllFiles,
    kCeRapiFreeBuffer,
    kCeGetTempPath,
    kCeMoveFile,
    kCeCopyFile,
    kEntryCount = 35,
};
static_assert(std::size(ce::kEntryPointNames) == kEntryCount);
static_assert(std::string_view(ce::kEntryPointNames[kCeRapiInitEx]) == "CeRapiInitEx");
static_assert(std::string_view(ce::kEntryPointNames[kCeRapiUninit]) == "CeRapiUninit");
static_assert(std::string_view(ce::kEntryPointNames[kCeRegCreateKeyEx]) == "CeRegCreateKeyEx");
static_assert(std::string_view(ce::kEntryPointNames[kCeCopyFile]) == "CeCopyFile");

std::string ExecutableFolder()
{
    std::array<char, 4096> buffer{};
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0)
        return {};
    std::string path(buffer.data(), static_cast<std::size_t>(length));
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return path.substr(0, slash + 1);
}

} // namespace

// The loaded library and its entry points; closing the handle is tied to this object's life.
struct TRapiFunc::Library
{
    void* handle = nullptr;
    std::array<void*, kEntryCount> entries{};
    ce::PFN_TervaneDevicePathToHost pathToHost = nullptr;
    ce::PFN_CeGetLastError getLastError = nullptr;
    ce::PFN_TervaneConnectionGeneration connectionGeneration = nullptr;

    explicit Library(void* h) : handle(h) {}
    ~Library()
    {
        if (handle != nullptr)
            ::dlclose(handle);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    template <typename Fn> Fn Get(Entry entry) const
    {
        return reinterpret_cast<Fn>(entries[entry]);
    }
};

namespace {

// Looks an entry point up; null while unloaded. Takes the owner generically so that it can stay
// out of the class's declaration.
template <typename Fn, typename LibraryPtr> Fn Bound(const LibraryPtr& library, Entry entry)
{
    return library ? library->template Get<Fn>(entry) : nullptr;
}

} // namespace

std::string DefaultRapiLibraryPath()
{
    if (const char* configured = std::getenv("TERVANE_RAPI_LIBRARY");
        configured != nullptr && *configured != '\0')
        return configured;
    const std::string folder = ExecutableFolder();
    if (!folder.empty()) {
        std::string beside = folder + kSimulatorFileName;
        if (::access(beside.c_str(), F_OK) == 0)
            return beside;
    }
    return kSimulatorFileName;
}

uint32_t DefaultDevicePauseMs(const std::string& libraryPath)
{
    const std::size_t slash = libraryPath.find_last_of('/');
    const std::string name =
        slash == std::string::npos ? libraryPath : libraryPath.substr(slash + 1);
    return name == kSimulatorFileName ? 0 : 20;
}

uint32_t DevicePauseMs(uint32_t settingValue)
{
    const char* value = std::getenv("TERVANE_DEVICE_PAUSE_MS");
    if (value == nullptr || *value == '\0')
        return settingValue;
    uint32_t parsed = 0;
    const char* end = value + std::strlen(value);
    const auto result = std::from_chars(value, end, parsed);
    if (result.ec != std::errc{} || result.ptr != end)
        return settingValue; // a malformed value changes nothing
    return parsed;
}

TRapiFunc::TRapiFunc(RapiNotifier& notifier, common::Sleeper& sleeper, std::string libraryPath,
                     uint32_t pauseMs)
    : m_notifier(notifier), m_sleeper(sleeper), m_libraryPath(std::move(libraryPath)),
      m_pauseMs(pauseMs)
{
}

TRapiFunc::~TRapiFunc() = default;

bool TRapiFunc::RapiInit()
{
    return LoadRapi();
}

bool TRapiFunc::LoadRapi()
{
    m_library.reset();
    m_loadError.clear();

    void* handle = ::dlopen(m_libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        m_loadError = reason != nullptr ? reason : m_libraryPath;
        m_notifier.ShowError(kLoadFailedText);
        return false;
    }
    auto library = std::make_unique<Library>(handle);

    for (std::size_t i = 0; i < kEntryCount; ++i) {
        ::dlerror();
        library->entries[i] = ::dlsym(handle, ce::kEntryPointNames[i]);
        if (library->entries[i] == nullptr) {
            m_loadError = std::string("missing entry point ") + ce::kEntryPointNames[i];
            library.reset();
            m_notifier.ShowError(kGetFunctionsFailedText);
            return false;
        }
    }
    library->pathToHost = reinterpret_cast<ce::PFN_TervaneDevicePathToHost>(
        ::dlsym(handle, ce::kDevicePathToHostName));
    library->getLastError =
        reinterpret_cast<ce::PFN_CeGetLastError>(::dlsym(handle, ce::kGetLastErrorName));
    library->connectionGeneration = reinterpret_cast<ce::PFN_TervaneConnectionGeneration>(
        ::dlsym(handle, ce::kConnectionGenerationName));

    m_library = std::move(library);

    // Start the library without waiting for a device: whether one is there is learned from
    // FConnect afterwards.
    m_init = ce::RAPIINIT{};
    m_init.cbSize = sizeof(ce::RAPIINIT);
    const auto initEx = m_library->Get<ce::PFN_CeRapiInitEx>(kCeRapiInitEx);
    if (initEx(&m_init) < 0) {
        m_loadError = "the library failed to start";
        m_notifier.ShowError(kInitFailedText);
        return false;
    }
    return true;
}

void TRapiFunc::RapiUninit()
{
    if (!m_library)
        return;
    m_library->Get<ce::PFN_CeRapiUninit>(kCeRapiUninit)();
    m_library.reset();
}

bool TRapiFunc::FConnect()
{
    ce::CEOSVERSIONINFO info{};
    info.dwOSVersionInfoSize = sizeof(ce::CEOSVERSIONINFO);
    return CeGetVersionEx(&info) != 0;
}

bool TRapiFunc::ReStart()
{
    try {
        RapiUninit();
    } catch (...) {
        m_notifier.ShowPlain(kFreeLibraryExceptionText);
        return false;
    }
    try {
        if (LoadRapi())
            return true;
    } catch (...) {
        m_notifier.ShowPlain(kReloadExceptionText);
        return false;
    }
    m_notifier.ShowPlain(kReloadErrorText);
    return false;
}

bool TRapiFunc::IsLoaded() const
{
    return m_library != nullptr;
}

const std::string& TRapiFunc::LoadError() const
{
    return m_loadError;
}

void TRapiFunc::Pause()
{
    // A pause of 0 skips the sleeper entirely: benchmarks and tests make millions of calls.
    if (m_pauseMs != 0)
        m_sleeper.SleepMs(m_pauseMs);
}

ce::HRESULT TRapiFunc::CeRapiInit()
{
    Pause();
    const auto fn = Bound<ce::PFN_CeRapiInit>(m_library, kCeRapiInit);
    return fn ? fn() : kNotLoadedHresult;
}

ce::HRESULT TRapiFunc::CeRapiInitEx(ce::RAPIINIT* init)
{
    Pause();
    const auto fn = Bound<ce::PFN_CeRapiInitEx>(m_library, kCeRapiInitEx);
    return fn ? fn(init) : kNotLoadedHresult;
}

ce::BOOL TRapiFunc::CeGetVersionEx(ce::CEOSVERSIONINFO* info)
{
    Pause();
    const auto fn = Bound<ce::PFN_CeGetVersionEx>(m_library, kCeGetVersionEx);
    return fn ? fn(info) : 0;
}

ce::HANDLE TRapiFunc::CeFindFirstFile(const ce::WCHAR* fileName, ce::CE_FIND_DATA* findData)
{
    Pause();
    const auto fn = Bound<ce::PFN_CeFindFirstFile>(m_library, kCeFindFirstFile);
    return fn ? fn(fileName, findData) : ce::INVALID_HANDLE_VALUE;
}

ce::BOOL TRapiFunc::CeFindNextFile(ce::HANDLE find, ce::CE_FIND_DATA* findData)
{
    Pause();
    const auto fn = Bound<ce::PFN_CeFindNextFile>(m_library, kCeFindNextFile);
    return fn ? fn(find, findData) : 0;
}

ce::BOOL TRapiFunc::CeFindClose(ce::HANDLE find)
{
    Pause();
    const auto fn = Bound<ce::PFN_CeFindClose>(m_library, kCeFindClose);
    return fn ? fn(find) : 0;
}

ce::HRESULT TRapiFunc::CeRapiUninit()
{
    Pause();
    const auto fn = Bound<ce::PFN_CeRapiUninit>(m_library, kCeRapiUninit);
    return fn ? fn() : kNotLoadedHresult;
}

ce::LONG TRapiFunc::CeRegOpenKeyEx(ce::HKEY key, const ce::WCHAR* subKey, ce::DWORD reserved,
                                   ce::REGSAM sam, ce::HKEY* result)
{
    Pause();
    const auto fn = Bound<ce::PFN_CeRegOpenKeyEx>(m_library, kCeRegOpenKeyEx);
    return fn ? fn(key, subKey, reserved, sam, result) : kNotLoadedError;
}

ce::LONG TRapiFunc::CeRegQueryValueEx(ce::HKEY key, const ce::WCHAR* valueName, ce::DWORD* reserved,
                                      ce::DWORD* type, ce::BYTE* data, ce::DWORD* dataBytes)
{
    Pause();
    const auto fn = Bound<ce::PFN_CeRegQueryValueEx>(m_library, kCeRegQueryValueEx);
    return fn ? fn(key, valueName, reserved, type, data, dataBytes) : kNotLoadedError;
}

ce::LONG TRapiFunc::CeRegCloseKey(ce::HKEY key)
{
    Pause();
    const auto fn = Bound<ce::PFN_CeRegCloseKey>(m_library, kCeRegCloseKey);
    return fn ? fn(key) : kNotLoadedError;
}

ce::BOOL TRapiFunc::CeDeleteFile(const ce::WCHAR* fileName)
{
    Pause();
    const auto fn = Bound<ce::PFN_CeDeleteFile>(m_library, kCeDeleteFile);
    return fn ? fn(fileName) : 0;
}

ce::HANDLE TRapiFunc::CeCreateFile(const ce::WCHAR* fileName, ce::DWORD access, ce::DWORD shareMode,
                                   ce::SECURITY_ATTRIBUTES* security, ce::DWORD creation,
                                   ce::DWORD flagsAndAttributes, ce::HANDLE templateFile)
{
    Pause();
    const auto fn = Bound<ce::PFN_CeCreateFile>(m_library, kCeCreateFile);
    return fn ? fn(fileName, access, shareMode, security, creation, flagsAndAttributes,
                   templateFile)
              : ce::INVALID_HANDLE_VALUE;
}

ce::BOOL TRapiFunc::CeReadFile(ce::HANDLE file, void* buffer, ce::DWORD toRead, ce::DWORD* read,
                               ce::OVERLAPPED* overlapped)
{
    Pause();
    const auto fn = Bound<ce::PFN_CeReadFile>(m_library, kCeReadFile);
    return fn ? fn(file, buffer, toRead, read, overlapped) : 0;
}

ce::BOOL TRapiFunc::CeGetFileTime(ce::HANDLE file, ce::FILETIME* creation, ce::FILETIME* lastAccess,
                                  ce::FILETIME* lastWrite)
{
    Pause();
    const auto fn = Bound<ce::PFN_CeGetFileTime>(m_library, kCeGetFileTime);
    return fn ? fn(file, creation, lastAccess, lastWrite) : 0;
}

ce::DWORD TRapiFunc::CeGetFileSize(ce::HANDLE file, ce::DWORD* sizeHigh)
{
    Pause();
    const auto fn = Bound<ce::PFN_CeGetFileSize>(m_library, kCeGetFileSize);
    return fn ? fn(file, sizeHigh) : kInvalidFileSize;
}

ce::BOOL TRapiFunc::CeCloseHandle(ce::HANDLE object)
{
    Pause();
    const auto fn = Bound<ce::PFN_CeCloseHandle>(m_library, kCeCloseHandle);
    return fn ? fn(object) : 0;
}

ce::DWORD TRapiFunc::CeGetFileAttributes(const ce::WCHAR* fileName)
{
    Pause();
    const auto fn = Bound<ce::PFN_CeGetFileAttributes>(m_library, kCeGetFileAttributes);
    return fn ? fn(fileName) : ce::INVALID_FILE_ATTRIBUTES;
}

ce::BOOL TRapiFunc::CeCreateDirectory(const ce::WCHAR* pathName, ce::SECURITY_ATTRIBUTES* security)
{
    Pause();
    const auto fn = Bound<ce::PFN_CeCreateDirectory>(m_library, kCeCreateDirectory);
    return fn ? fn(pathName, security) : 0;
}

ce::BOOL TRapiFunc::CeWriteFile(ce::HANDLE file, const void* buffer, ce::DWORD toWrite,
                                ce::DWORD* written, ce::OVERLAPPED* overlapped)
{
    Pause();
    const auto fn = Bound<ce::PFN_CeWriteFile>(m_library, kCeWriteFile);
    return fn ? fn(file, buffer, toWrite, written, overlapped) : 0;
}

ce::BOOL TRapiFunc::CeSetFileTime(ce::HANDLE file, const ce::FILETIME* creation,
                                  const ce::FILETIME* lastAccess, const ce::FILETIME* lastWrite)
{
    Pause();
    const auto fn = Bound<ce::PFN_CeSetFileTime>(m_library, kCeSetFileTime);
    return fn ? fn(file, creation, lastAccess, lastWrite) : 0;
}

ce::BOOL TRapiFunc::CeSetFileAttributes(const ce::WCHAR* fileName, ce::DWORD attributes)
{
    Pause();
    const auto fn = Bound<ce::PFN_CeSetFileAttributes>(m_library, kCeSetFileAttributes);
    return fn ? fn(fileName, attributes) : 0;
}

ce::BOOL TRapiFunc::CeRemoveDirectory(const ce::WCHAR* pathName)
{
    Pause();
    const auto fn = Bound<ce::PFN_CeRemoveDirectory>(m_library, kCeRemoveDirectory);
    return fn ? fn(pathName) : 0;
}

ce::LONG TRapiFunc::CeRegCreateKeyEx(ce::HKEY key, const ce::WCHAR* subKey, ce::DWORD reserved,
                                     ce::WCHAR* keyClass, ce::DWORD options, ce::REGSAM sam,
                                     ce::SECURITY_ATTRIBUTES* security, ce::HKEY* result,
                                     ce::DWORD* disposition)
{
    Pause();
    const auto fn = Bound<ce::PFN_CeRegCreateKeyEx>(m_library, kCeRegCreateKeyEx);
    return fn ? fn(key, subKey, reserved, keyClass, options, sam, security, result, disposition)
              : kNotLoadedError;
}

ce::BOOL TRapiFunc::CeFindAllFiles(const ce::WCHAR* path, ce::DWORD flags, ce::DWORD* foundCount,
                                   ce::CE_FIND_DATA** findDataArray)
{
    Pause();
    const auto fn = Bound<ce::PFN_CeFindAllFiles>(m_library, kCeFindAllFiles);
    return fn ? fn(path, flags, foundCount, findDataArray) : 0;
}

ce::HRESULT TRapiFunc::CeRapiFreeBuffer(void* buffer)
{
    Pause();
    const auto fn = Bound<ce::PFN_CeRapiFreeBuffer>(m_library, kCeRapiFreeBuffer);
    return fn ? fn(buffer) : kNotLoadedHresult;
}

ce::DWORD TRapiFunc::CeGetTempPath(ce::DWORD bufferLength, ce::WCHAR* buffer)
{
    Pause();
    const auto fn = Bound<ce::PFN_CeGetTempPath>(m_library, kCeGetTempPath);
    return fn ? fn(bufferLength, buffer) : 0;
}

ce::BOOL TRapiFunc::CeMoveFile(const ce::WCHAR* existingName, const ce::WCHAR* newName)
{
    Pause();
    const auto fn = Bound<ce::PFN_CeMoveFile>(m_library, kCeMoveFile);
    return fn ? fn(existingName, newName) : 0;
}

ce::BOOL TRapiFunc::CeCopyFile(const ce::WCHAR* existingName, const ce::WCHAR* newName,
                               ce::BOOL failIfExists)
{
    Pause();
    const auto fn = Bound<ce::PFN_CeCopyFile>(m_library, kCeCopyFile);
    return fn ? fn(existingName, newName, failIfExists) : 0;
}

std::optional<ce::DWORD> TRapiFunc::CeGetLastError()
{
    if (!m_library || m_library->getLastError == nullptr)
        return std::nullopt;
    return m_library->getLastError();
}

std::optional<uint64_t> TRapiFunc::ConnectionGeneration()
{
    uint64_t generation = 0;
    if (!m_library || m_library->connectionGeneration == nullptr ||
        !m_library->connectionGeneration(&generation))
        return std::nullopt;
    return generation;
}

bool TRapiFunc::DevicePathToHost(const ce::WCHAR* devicePath, std::string& hostPath)
{
    hostPath.clear();
    if (!m_library || m_library->pathToHost == nullptr || devicePath == nullptr)
        return false;
    std::array<char, 4096> buffer{};
    if (m_library->pathToHost(devicePath, buffer.data(), static_cast<ce::DWORD>(buffer.size())) ==
        0)
        return false;
    // Trust the library only as far as the buffer goes.
    const void* end = std::memchr(buffer.data(), '\0', buffer.size());
    if (end == nullptr)
        return false;
    hostPath.assign(buffer.data(),
                    static_cast<std::size_t>(static_cast<const char*>(end) - buffer.data()));
    return !hostPath.empty();
}

} // namespace tervane::device
