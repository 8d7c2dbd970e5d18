// Small doubles shared by the device tests: a notifier and a sleeper that record, and access to
// the fake library's state.
#pragma once

#include "common/sleeper.h"
#include "device/rapi_func.h"
#include "fake_rapi_state.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tervane::device::testing {

enum class Icon
{
    Error,
    Plain
};
using Shown = std::pair<Icon, std::string>;

class RecordingNotifier final : public RapiNotifier
{
public:
    void ShowError(const std::string& text) override { shown.emplace_back(Icon::Error, text); }
    void ShowPlain(const std::string& text) override { shown.emplace_back(Icon::Plain, text); }
    std::vector<Shown> shown;
};

class RecordingSleeper final : public common::Sleeper
{
public:
    void SleepMs(uint32_t milliseconds) override { waits.push_back(milliseconds); }
    std::vector<uint32_t> waits;
};

// Holds the fake library open for the test, so its state outlives the binding's reloads.
class FakeLibraryState
{
public:
    explicit FakeLibraryState(const char* path) : m_handle(::dlopen(path, RTLD_NOW | RTLD_LOCAL))
    {
        if (m_handle == nullptr)
            return;
        auto get = reinterpret_cast<FakeRapiState* (*)()>(::dlsym(m_handle, "FakeRapiGetState"));
        auto reset = reinterpret_cast<void (*)()>(::dlsym(m_handle, "FakeRapiReset"));
        if (get == nullptr || reset == nullptr)
            return;
        reset();
        m_state = get();
    }
    ~FakeLibraryState()
    {
        if (m_handle != nullptr)
            ::dlclose(m_handle);
    }
    FakeLibraryState(const FakeLibraryState&) = delete;
    FakeLibraryState& operator=(const FakeLibraryState&) = delete;

    FakeRapiState* operator->() const { return m_state; }
    bool valid() const { return m_state != nullptr; }

private:
    void* m_handle;
    FakeRapiState* m_state = nullptr;
};

inline std::u16string LastPath(const FakeLibraryState& state)
{
    return std::u16string(state->lastPath);
}

} // namespace tervane::device::testing
