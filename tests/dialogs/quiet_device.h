// A device binding for dialog tests: silent notifier, no pauses. Without a library it is a
// binding that was never started (never connected).
#pragma once

#include "common/sleeper.h"
#include "device/rapi_func.h"

#include <string>
#include <vector>

namespace tervane::dialogs::test {

class RecordingNotifier final : public device::RapiNotifier
{
public:
    void ShowError(const std::string& text) override { shown.push_back(text); }
    void ShowPlain(const std::string& text) override { shown.push_back(text); }
    std::vector<std::string> shown;
};

class NoSleep final : public common::Sleeper
{
public:
    void SleepMs(uint32_t) override {}
};

struct QuietDevice
{
    explicit QuietDevice(std::string library = "no-such-library.so")
        : rapi(notifier, sleeper, std::move(library), 0)
    {
    }

    RecordingNotifier notifier;
    NoSleep sleeper;
    device::TRapiFunc rapi;
};

} // namespace tervane::dialogs::test
