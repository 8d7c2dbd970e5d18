// TVarnockControl: the program's hold on the conversion component. It loads the component
// library by absolute path, binds every entry point up front, and turns the component's C
// callbacks into the handlers below. IsVarnockInstalled says whether the user has the component.
#pragma once

#include "engine/filter_records.h"
#include "engine/varnock_abi.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tervane::system {
class Registry;
}

namespace tervane::engine {

// Where the component's install folder is recorded, under the current user's root.
inline constexpr const char* kVarnockRegistryKey = "Software\\Pellwik\\Varnock";
inline constexpr const char* kVarnockInstallDirValue = "InstallDir";

// The component library inside an install folder.
std::string VarnockLibraryPath(const std::string& installDir);

// The install folder the registry records; false when there is none or it is not an absolute
// path (a relative one would load whatever library the working folder holds).
bool VarnockInstallDir(const system::Registry& registry, std::string& installDir);

// True when the recorded install folder holds the component library.
bool IsVarnockInstalled(const system::Registry& registry);

// Handlers of the component's events; any may be empty. They run on the thread that called
// ConvertFile, during the call.
struct VarnockHandlers
{
    std::function<void()> OnBiginConversion;
    // Setting cancel stops the conversion, which then fails.
    std::function<void(int percent, bool& cancel)> OnConvertProgress;
    std::function<void(int code, const std::string& description)> OnConvertError;
    std::function<void(const std::string& description)> OnConvertLoss;
};

class TVarnockControl final
{
public:
    TVarnockControl() = default;
    ~TVarnockControl();
    TVarnockControl(const TVarnockControl&) = delete;
    TVarnockControl& operator=(const TVarnockControl&) = delete;

    // Loads the library and binds every entry point. False, with LoadError() naming the library
    // or the first missing entry point, when that fails; nothing stays loaded then.
    bool Load(const std::string& libraryPath);
    bool IsLoaded() const { return m_handle != nullptr; }
    const std::string& LoadError() const { return m_loadError; }

    void SetHandlers(VarnockHandlers handlers) { m_handlers = std::move(handlers); }

    // owner: the window showing conversions, or null.
    bool FilterInit(void* owner);
    void FilterUnint();
    // At most max (and at most 50) records; returns how many were written.
    int GetFilterTypes(int direction, TFilterType* buffer, int max);
    std::vector<TFilterType> GetFilterTypes(int direction);
    // The identifiers of the filters for an extension, joined by '|'.
    std::string GetFiltersGUID(int direction, const std::string& extension);
    bool GetInfo(const std::string& filterId, int direction, TFilterInfo& info);
    // Converts synchronously, raising the handlers during the call. True when the destination
    // was written and no error event came. A handler's exception is passed on after the
    // component has returned.
    bool ConvertFile(const std::string& filterId, const std::string& sourcePath,
                     const std::string& destPath);

private:
    struct Entries
    {
        VarnockFilterInitFn FilterInit = nullptr;
        VarnockFilterUnintFn FilterUnint = nullptr;
        VarnockGetFilterTypesFn GetFilterTypes = nullptr;
        VarnockGetFiltersGuidFn GetFiltersGUID = nullptr;
        VarnockGetInfoFn GetInfo = nullptr;
        VarnockConvertFileFn ConvertFile = nullptr;
    };
    struct CallState;

    void Unload();

    static void BiginTrampoline(void* context);
    static void ProgressTrampoline(void* context, int32_t percent, int32_t* cancel);
    static void ErrorTrampoline(void* context, int32_t code, const char* description);
    static void LossTrampoline(void* context, const char* description);

    void* m_handle = nullptr;
    Entries m_entries;
    bool m_initialised = false;
    std::string m_loadError;
    VarnockHandlers m_handlers;
};

} // namespace tervane::engine
