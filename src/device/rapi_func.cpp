#include "device/rapi_func.h"

#include "common/library_folder.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>

namespace tervane::device {

namespace {

// Used to find the simulator and also to recognise it: DefaultDevicePauseMs compares a library's
// file name with this one.
constexpr const char* kSimulatorFileName = "libtervane-devsim.so";

constexpr const char* kLoadFailedText = "RapiFunc::failed to load rapi.dll.";
constexpr const char* kGetFunctionsFailedText = "RapiFunc::failed to get functions.";
constexpr const char* kInitFailedText = "RapiFunc::failed to initialize.";
constexpr const char* kFreeLibraryExceptionText = "RapiFunc::FreeLibrary Exception";
constexpr const char* kReloadExceptionText = "RapiFunc::Exception on ReLoad ";
constexpr const char* kReloadErrorText = "RapiFunc::Error on Reload";

} // namespace

// The loaded library and its entry points; closing the handle is tied to this object's life.
struct TRapiFunc::Library
{
    void* handle = nullptr;
#define TERVANE_ENTRY_POINTER(name, ret, params, args, unbound) ce::PFN_##name name = nullptr;
    TERVANE_CE_ENTRY_POINTS(TERVANE_ENTRY_POINTER)
#undef TERVANE_ENTRY_POINTER
    ce::PFN_TervaneDevicePathToHost pathToHost = nullptr;
    ce::PFN_CeGetLastError getLastError = nullptr;
    ce::PFN_TervaneConnectionGeneration connectionGeneration = nullptr;

    explicit Library(void* h) : handle(h) {}
    ~Library()
    {
        // After this the pointers in entries lead into unmapped code, so none may be kept beyond
        // the life of this object.
        if (handle != nullptr)
            ::dlclose(handle);
    }
    // A copy would hold the same handle and close it a second time.
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Binds every entry point of the table up front; the first name the library lacks, or null.
    const char* BindAll()
    {
#define TERVANE_BIND_ENTRY(name, ret, params, args, unbound)                                       \
    if (!Bind(#name, name))                                                                        \
        return #name;
        TERVANE_CE_ENTRY_POINTS(TERVANE_BIND_ENTRY)
#undef TERVANE_BIND_ENTRY
        Bind(ce::kDevicePathToHostName, pathToHost);
        Bind(ce::kGetLastErrorName, getLastError);
        Bind(ce::kConnectionGenerationName, connectionGeneration);
        return nullptr;
    }

private:
    template <typename Fn> bool Bind(const char* name, Fn& entry)
    {
        ::dlerror();
        entry = reinterpret_cast<Fn>(::dlsym(handle, name));
        return entry != nullptr;
    }
};

std::string DefaultRapiLibraryPath()
{
    if (const char* configured = std::getenv("TERVANE_RAPI_LIBRARY");
        configured != nullptr && *configured != '\0')
        return configured;
    std::string bundled = common::PrivateLibraryPath(kSimulatorFileName);
    if (::access(bundled.c_str(), F_OK) == 0)
        return bundled;
    return kSimulatorFileName;
}

// Only the last path component counts: "/x/libtervane-devsim.so" gives 0, and any other file name
// gives 20.
uint32_t DefaultDevicePauseMs(const std::string& libraryPath)
{
    const std::size_t slash = libraryPath.find_last_of('/');
    const std::string name =
        slash == std::string::npos ? libraryPath : libraryPath.substr(slash + 1);
    return name == kSimulatorFileName ? 0 : 20;
}

uint32_t DevicePauseMs(uint32_t settingValue)
{
    // The environment overrides the setting only when the whole text is a number that fits in 32
    // bits. "15" gives 15 and "0" turns the pause off, while "15ms", "-1" and "4294967296" leave
    // the setting in force.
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

// Nothing is loaded here; until RapiInit runs, the wrappers give their failure answers. The
// notifier and the sleeper are kept by reference and must outlive this object.
TRapiFunc::TRapiFunc(RapiNotifier& notifier, common::Sleeper& sleeper, std::string libraryPath,
                     uint32_t pauseMs)
    : m_notifier(notifier), m_sleeper(sleeper), m_libraryPath(std::move(libraryPath)),
      m_pauseMs(pauseMs)
{
}

// Defined here because the unique_ptr needs the complete Library type to delete it. It unloads the
// library without calling CeRapiUninit, which is the job of RapiUninit.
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

    if (const char* missing = library->BindAll(); missing != nullptr) {
        m_loadError = std::string("missing entry point ") + missing;
        library.reset();
        m_notifier.ShowError(kGetFunctionsFailedText);
        return false;
    }

    m_library = std::move(library);

    // Start the library without waiting for a device: whether one is there is learned from
    // FConnect afterwards.
    m_init = ce::RAPIINIT{};
    m_init.cbSize = sizeof(ce::RAPIINIT);
    if (m_library->CeRapiInitEx(&m_init) < 0) {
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
    m_library->CeRapiUninit();
    m_library.reset();
}

// The version is requested only as a probe and then dropped. The answer is also false with no
// library loaded, since the wrapper returns 0 then.
bool TRapiFunc::FConnect()
{
    ce::CEOSVERSIONINFO info{};
    info.dwOSVersionInfoSize = sizeof(ce::CEOSVERSIONINFO);
    return CeGetVersionEx(&info) != 0;
}

// Unloads and loads again, turning exceptions from either half into a message and false. When
// LoadRapi returns false it has already shown its own error, so the user gets the reload text as a
// second message.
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

// Says that a library is bound, not that a device is attached; FConnect answers that.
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

// Neither pauses nor uses the table of required entries. An empty optional means the question
// could not be asked, which keeps it apart from a real code of 0.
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
    // Cleared first, so each failing return leaves an empty path.
    hostPath.clear();
    if (!m_library || m_library->pathToHost == nullptr || devicePath == nullptr)
        return false;
    std::array<char, 4096> buffer{};
    if (m_library->pathToHost(devicePath, buffer.data(), static_cast<ce::DWORD>(buffer.size())) ==
        0)
        return false;
    // Trust the library only as far as the buffer goes.
    const void* end = std::memchr(buffer.data(), '\0', buffer.size());
    // With no terminator within the 4096 bytes the text has no known end, so it is refused rather
    // than cut off.
    if (end == nullptr)
        return false;
    hostPath.assign(buffer.data(),
                    static_cast<std::size_t>(static_cast<const char*>(end) - buffer.data()));
    // An empty answer counts as a failure even when the library reported success, because there
    // would be nothing to open.
    return !hostPath.empty();
}

// The forwarders, written in the table's own types.
using namespace ce;
#define TERVANE_DEFINE_FORWARDER(name, ret, params, args, unbound)                                 \
    ret TRapiFunc::name params                                                                     \
    {                                                                                              \
        Pause();                                                                                   \
        if (!m_library)                                                                            \
            return unbound;                                                                        \
        return m_library->name args;                                                               \
    }
TERVANE_CE_ENTRY_POINTS(TERVANE_DEFINE_FORWARDER)
#undef TERVANE_DEFINE_FORWARDER

} // namespace tervane::device
