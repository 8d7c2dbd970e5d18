// The connection check behind the main window's connection timer: is a device connected and
// which one. A change shows the device and its jobs and begins the countdown to an automatic
// run; a lost device greys the window. Every tenth failed check restarts the device library,
// and a restart that fails ends the program.
#pragma once

#include <cstdint>
#include <optional>

#include <string>

class QTimer;

namespace tervane::common {
class Sleeper;
}
namespace tervane::device {
class TRapiFunc;
}

namespace tervane::app {

class NotificationArea;
class ShownDevice;
struct MainFormActions;
struct MainFormWidgets;
struct ProgramSettings;

inline constexpr int kRestartAfterFailedChecks = 10;
// How long a balloon hint at the tray icon stays at most.
inline constexpr int kBalloonHintSeconds = 10;

// What a connection change asks of the window.
class ConnectionHost
{
public:
    virtual bool Connected() const = 0;
    virtual void SetConnected(bool connected) = 0;
    virtual bool Running() const = 0;
    virtual void SetRunningState(bool running) = 0;
    // Shows the device's jobs and lists the devices again; false when the program is ending.
    virtual bool ShowDeviceJobs(const std::string& deviceName) = 0;
    virtual void BeginCountdown() = 0;
    // The device library is gone for good: the program ends.
    virtual void EndForLostLibrary() = 0;
    virtual void ConnectionChanged(bool connected) = 0;
    virtual NotificationArea* Tray() const = 0;

protected:
    ~ConnectionHost() = default;
};

struct ConnectionMonitorSetup
{
    device::TRapiFunc* Rapi = nullptr;
    common::Sleeper* Sleeper = nullptr;
    const ProgramSettings* Settings = nullptr;
    const MainFormActions* Actions = nullptr;
    const MainFormWidgets* Widgets = nullptr;
    QTimer* ConnectionTimer = nullptr;
    const ShownDevice* Device = nullptr;
};

class ConnectionMonitor final
{
public:
    ConnectionMonitor(ConnectionHost& host, const ConnectionMonitorSetup& setup);

    // True when a device is connected and its name was read.
    bool Check();

    // Failed checks since the last restart of the device library; a successful check does not
    // reset it.
    int FailedChecks() const { return m_failedChecks; }
    // A check is reading the device's name; the window keeps drawing meanwhile.
    bool Checking() const { return m_checking; }

private:
    void ShowConnected(const std::string& name);
    // False when the program is ending.
    bool ShowNotConnected();

    ConnectionHost& m_host;
    ConnectionMonitorSetup m_setup;
    int m_failedChecks = 0;
    bool m_checking = false;
    // The library's connection generation at the last check that saw the device.
    std::optional<uint64_t> m_generation;
};

} // namespace tervane::app
