/*
 * Loads the conversion component with dlopen and calls it through a table of bound entry points.
 * Load stores the handle and the table only when every symbol was found, so a non-null handle
 * means each entry can be called. Unload shuts the component down before it closes the library.
 * ConvertFile passes a CallState on its own stack as the context; the static trampolines reach the
 * handlers through it and record errors and exceptions there, and ConvertFile turns these into its
 * result.
 */
#include "engine/varnock_control.h"

#include "system/registry.h"

#include <dlfcn.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

namespace tervane::engine {

namespace {

template <typename Function>
bool Bind(void* handle, const char* name, Function& target, std::string& error)
{
    // Function is deduced from the target, so the symbol takes the type declared in Entries. dlsym
    // knows only names: a signature that differs from the ABI header is not noticed here.
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr) {
        error = std::string("The conversion component lacks the entry point ") + name + ".";
        return false;
    }
    target = reinterpret_cast<Function>(symbol);
    return true;
}

} // namespace

// What one ConvertFile call collects from its callbacks.
struct TVarnockControl::CallState
{
    // Points at the copy ConvertFile keeps on its stack, so it is valid only during that call.
    const VarnockHandlers* Handlers = nullptr;
    // Set by any error event, even with no handler for it; ConvertFile then returns false whatever
    // the component returned.
    bool ErrorRaised = false;
    std::exception_ptr Pending; // a handler's exception, rethrown after the call
};

std::string VarnockLibraryPath(const std::string& installDir)
{
    return (std::filesystem::path(installDir) / kVarnockLibraryName).string();
}

bool VarnockInstallDir(const system::Registry& registry, std::string& installDir)
{
    std::string folder;
    // The caller's installDir is written only on success; a missing, empty or relative value
    // leaves it as it was.
    if (registry.ReadString(system::RegistryRoot::CurrentUser, kVarnockRegistryKey,
                            kVarnockInstallDirValue, folder) != system::RegistryResult::Ok ||
        folder.empty() || !std::filesystem::path(folder).is_absolute()) {
        return false;
    }
    installDir = folder;
    return true;
}

bool IsVarnockInstalled(const system::Registry& registry)
{
    std::string installDir;
    if (!VarnockInstallDir(registry, installDir)) {
        return false;
    }
    std::error_code error;
    // The overload with an error code returns false for a path that is missing or cannot be
    // examined, where the other one could throw.
    return std::filesystem::is_regular_file(VarnockLibraryPath(installDir), error);
}

TVarnockControl::~TVarnockControl()
{
    Unload();
}

bool TVarnockControl::Load(const std::string& libraryPath)
{
    // The old library goes first, so a failed Load leaves nothing loaded, not the previous
    // component.
    Unload();
    m_loadError.clear();
    if (!std::filesystem::path(libraryPath).is_absolute()) {
        m_loadError =
            "The conversion component must be loaded by absolute path, not '" + libraryPath + "'.";
        return false;
    }
    // RTLD_NOW resolves the library's undefined symbols here, so an unmet one fails the load and
    // not a later conversion. RTLD_LOCAL keeps its symbols from serving libraries loaded
    // afterwards.
    void* handle = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // Read once into a variable, because dlerror clears the message it returns.
        const char* reason = dlerror();
        m_loadError = "The conversion component '" + libraryPath +
                      "' could not be loaded: " + (reason != nullptr ? reason : "unknown error");
        return false;
    }
    Entries entries;
    // The chain stops at the first missing symbol, so m_loadError names that one. Binding into a
    // local table leaves m_entries untouched on failure.
    const bool bound = Bind(handle, "FilterInit", entries.FilterInit, m_loadError) &&
                       Bind(handle, "FilterUnint", entries.FilterUnint, m_loadError) &&
                       Bind(handle, "GetFilterTypes", entries.GetFilterTypes, m_loadError) &&
                       Bind(handle, "GetFiltersGUID", entries.GetFiltersGUID, m_loadError) &&
                       Bind(handle, "GetInfo", entries.GetInfo, m_loadError) &&
                       Bind(handle, "ConvertFile", entries.ConvertFile, m_loadError);
    if (!bound) {
        dlclose(handle);
        return false;
    }
    m_handle = handle;
    m_entries = entries;
    return true;
}

void TVarnockControl::Unload()
{
    if (m_handle == nullptr) {
        return;
    }
    // Must come before dlclose and the resets: it calls into the library and does nothing once
    // m_handle is null.
    FilterUnint();
    dlclose(m_handle);
    m_handle = nullptr;
    m_entries = Entries{};
}

bool TVarnockControl::FilterInit(void* owner)
{
    if (!IsLoaded()) {
        return false;
    }
    m_initialised = m_entries.FilterInit(owner) != 0;
    return m_initialised;
}

void TVarnockControl::FilterUnint()
{
    if (IsLoaded() && m_initialised) {
        m_entries.FilterUnint();
    }
    // Cleared in every case, so a repeated call does not shut the component down twice.
    m_initialised = false;
}

int TVarnockControl::GetFilterTypes(int direction, TFilterType* buffer, int max)
{
    if (!IsLoaded() || buffer == nullptr || max <= 0) {
        return 0;
    }
    const int32_t count = m_entries.GetFilterTypes(direction, buffer, max);
    // Trust no more records than the buffer holds.
    return count < 0 ? 0 : (count > max ? max : count);
}

std::vector<TFilterType> TVarnockControl::GetFilterTypes(int direction)
{
    std::vector<TFilterType> types(kMaxFilterTypes);
    // The count returned lies between 0 and kMaxFilterTypes, so this can only shrink the vector to
    // the records written.
    types.resize(
        static_cast<std::size_t>(GetFilterTypes(direction, types.data(), kMaxFilterTypes)));
    return types;
}

std::string TVarnockControl::GetFiltersGUID(int direction, const std::string& extension)
{
    if (!IsLoaded()) {
        return {};
    }
    std::string text(256, '\0');
    int32_t length = m_entries.GetFiltersGUID(direction, extension.c_str(), text.data(),
                                              static_cast<int32_t>(text.size()));
    // The length leaves out the NUL: 255 still fits the 256 bytes, while 300 leads to a second
    // call with 301.
    if (length >= static_cast<int32_t>(text.size())) {
        text.assign(static_cast<std::size_t>(length) + 1, '\0');
        length = m_entries.GetFiltersGUID(direction, extension.c_str(), text.data(),
                                          static_cast<int32_t>(text.size()));
    }
    if (length < 0) {
        return {};
    }
    // The bound covers a second answer longer than the first; size() - 1 leaves out the byte kept
    // for the NUL.
    text.resize(std::min(static_cast<std::size_t>(length), text.size() - 1));
    return text;
}

bool TVarnockControl::GetInfo(const std::string& filterId, int direction, TFilterInfo& info)
{
    return IsLoaded() && m_entries.GetInfo(filterId.c_str(), direction, &info) != 0;
}

bool TVarnockControl::ConvertFile(const std::string& filterId, const std::string& sourcePath,
                                  const std::string& destPath)
{
    if (!IsLoaded()) {
        return false;
    }
    // A handler may replace the handlers; the call keeps the ones it started with.
    const VarnockHandlers handlers = m_handlers;
    CallState state;
    state.Handlers = &handlers;
    VarnockEvents events{};
    events.Context = &state;
    events.OnBiginConversion = &BiginTrampoline;
    events.OnConvertProgress = &ProgressTrampoline;
    events.OnConvertError = &ErrorTrampoline;
    events.OnConvertLoss = &LossTrampoline;
    const bool written =
        m_entries.ConvertFile(filterId.c_str(), sourcePath.c_str(), destPath.c_str(), &events) != 0;
    // A handler's exception takes precedence over the result, so the caller gets it even when the
    // destination was written.
    if (state.Pending) {
        std::rethrow_exception(state.Pending);
    }
    return written && !state.ErrorRaised;
}

// The trampolines keep exceptions out of the component, which is C to its callers.

void TVarnockControl::BiginTrampoline(void* context)
{
    auto& state = *static_cast<CallState*>(context);
    // Once a handler has thrown, later events are no longer delivered and the first exception is
    // the one kept.
    if (state.Pending || !state.Handlers->OnBiginConversion) {
        return;
    }
    try {
        state.Handlers->OnBiginConversion();
    } catch (...) {
        state.Pending = std::current_exception();
    }
}

void TVarnockControl::ProgressTrampoline(void* context, int32_t percent, int32_t* cancel)
{
    auto& state = *static_cast<CallState*>(context);
    if (state.Pending) {
        if (cancel != nullptr) {
            *cancel = 1; // a handler failed: no use going on
        }
        return;
    }
    if (!state.Handlers->OnConvertProgress) {
        return;
    }
    bool cancelled = false;
    try {
        state.Handlers->OnConvertProgress(percent, cancelled);
    } catch (...) {
        state.Pending = std::current_exception();
        // Asks the component to stop at this very event. An exception from another handler can ask
        // for that only at the next progress event.
        cancelled = true;
    }
    if (cancelled && cancel != nullptr) {
        *cancel = 1;
    }
}

void TVarnockControl::ErrorTrampoline(void* context, int32_t code, const char* description)
{
    auto& state = *static_cast<CallState*>(context);
    // Recorded before the early return, so the error counts even if no handler hears of it.
    state.ErrorRaised = true;
    if (state.Pending || !state.Handlers->OnConvertError) {
        return;
    }
    try {
        // A null text becomes an empty one, since a std::string must not be built from a null
        // pointer.
        state.Handlers->OnConvertError(code, description != nullptr ? description : "");
    } catch (...) {
        state.Pending = std::current_exception();
    }
}

void TVarnockControl::LossTrampoline(void* context, const char* description)
{
    auto& state = *static_cast<CallState*>(context);
    // A loss does not touch ErrorRaised, so the conversion can still succeed.
    if (state.Pending || !state.Handlers->OnConvertLoss) {
        return;
    }
    try {
        state.Handlers->OnConvertLoss(description != nullptr ? description : "");
    } catch (...) {
        state.Pending = std::current_exception();
    }
}

} // namespace tervane::engine
