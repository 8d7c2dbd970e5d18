// The simulated device on the wire: while the named device is connected in the store, it keeps
// a control connection to the connection manager (handshake, info block, password, keep-alive)
// and serves each remote-API session the manager asks for on a connection of its own.
#pragma once

#include "devsim/device_simulator.h"
#include "devsim/wire_faults.h"
#include "wire/rapi_protocol.h"
#include "wire/socket_io.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace tervane::devsim {

class DeviceStore;

struct WireDeviceOptions
{
    std::string Name; // the store's device
    std::string LinkHost = "127.0.0.1";
    uint16_t LinkPort = 990;
    rapi::RapiVersion Version = rapi::RapiVersion::V2;
    WireFaults Faults;
};

class WireDevice final
{
public:
    WireDevice(DeviceStore& store, SimulatorSettings settings, WireDeviceOptions options,
               std::ostream& log);
    ~WireDevice();
    WireDevice(const WireDevice&) = delete;
    WireDevice& operator=(const WireDevice&) = delete;

    // Runs until stop is set.
    void Run(const std::atomic<bool>& stop);

private:
    bool Plugged() const;
    bool Attach();
    void Detach();
    // Reads and answers one control word; false when the link is gone.
    bool ServeControl();
    void StartSession(uint32_t id);

    struct Session
    {
        std::thread Thread;
        std::atomic<bool> Done{false};
    };

    DeviceStore& m_store;
    SimulatorSettings m_settings;
    WireDeviceOptions m_options;
    std::ostream& m_log;
    DeviceSimulator m_simulator;
    rapi::UniqueFd m_control;
    std::atomic<bool> m_stopSessions{false};
    std::atomic<uint32_t> m_requests{0};
    std::vector<std::unique_ptr<Session>> m_sessions;
};

} // namespace tervane::devsim
