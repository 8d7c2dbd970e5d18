// TRapiFunc: the one object through which the program talks to the device. It loads the device
// library at run time, binds its entry points, answers whether a device is connected, restarts
// the library when the connection misbehaves, and forwards every call after a short pause.
// It holds no lock: one instance serves several threads, and ReStart is only called while no
// other thread uses the device.
#pragma once

#include "common/sleeper.h"
#include "device/ce_api.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tervane::device {

// How the binding's failures reach the user: message boxes in the GUI, stderr on the command
// line.
class RapiNotifier
{
public:
    virtual ~RapiNotifier() = default;
    virtual void ShowError(const std::string& text) = 0; // error icon, OK button
    virtual void ShowPlain(const std::string& text) = 0; // no icon, OK button
};

// The library to load: TERVANE_RAPI_LIBRARY when set, else the simulator beside the program.
std::string DefaultRapiLibraryPath();

// The pause before each device call: TERVANE_DEVICE_PAUSE_MS when set, else the setting.
uint32_t DevicePauseMs(uint32_t settingValue = 20);

// The pause a library gets when the settings name none: 0 for the simulated device, which
// answers at once, else the 20 ms that slow real links need.
uint32_t DefaultDevicePauseMs(const std::string& libraryPath);

class TRapiFunc final
{
public:
    TRapiFunc(RapiNotifier& notifier, common::Sleeper& sleeper, std::string libraryPath,
              uint32_t pauseMs);
    ~TRapiFunc();
    TRapiFunc(const TRapiFunc&) = delete;
    TRapiFunc& operator=(const TRapiFunc&) = delete;

    bool RapiInit();
    bool LoadRapi();
    void RapiUninit();
    bool FConnect();
    bool ReStart();
    bool Connected() { return FConnect(); }
    bool IsLoaded() const;
    // Why the last LoadRapi failed (the loader's reason or the missing name), for logs.
    const std::string& LoadError() const;

    uint32_t WaitTime = 5000;
    uint32_t PauseMs() const { return m_pauseMs; }
    void SetPauseMs(uint32_t pauseMs) { m_pauseMs = pauseMs; }

    // One forwarder per entry point of ce_entry_points.h, with the signature given there: it
    // pauses, then calls the library, or answers the table's failure value while none is loaded.
#define TERVANE_DECLARE_FORWARDER(name, ret, params, args, unbound) ce::FN_##name name;
    TERVANE_CE_ENTRY_POINTS(TERVANE_DECLARE_FORWARDER)
#undef TERVANE_DECLARE_FORWARDER

    // The device's last error after a failed call of this thread; none when the library does
    // not tell.
    std::optional<ce::DWORD> CeGetLastError();
    // The connected device's connection generation; none when no device is connected or the
    // library does not tell.
    std::optional<uint64_t> ConnectionGeneration();

    // The host folder behind a device path, when the library is a simulated device; false
    // otherwise.
    bool DevicePathToHost(const ce::WCHAR* devicePath, std::string& hostPath);

private:
    struct Library;
    void Pause();

    RapiNotifier& m_notifier;
    common::Sleeper& m_sleeper;
    std::string m_libraryPath;
    uint32_t m_pauseMs;
    std::unique_ptr<Library> m_library;
    ce::RAPIINIT m_init{};
    std::string m_loadError;
};

} // namespace tervane::device
