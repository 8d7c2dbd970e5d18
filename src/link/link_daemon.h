// tervane-link's daemon: one device link per user session. It accepts one control connection
// at a time, on the link address and from the device's address only, runs the handshake,
// publishes the connection state, starts the auto-start commands, keeps the link alive and
// brokers remote-API sessions to processes of the same user over a private Unix socket.
#pragma once

#include "link/device_address.h"
#include "link/password_source.h"
#include "wire/control_protocol.h"
#include "wire/link_state.h"
#include "wire/socket_io.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>

namespace tervane::system {
class Registry;
}

namespace tervane::devsim {
class ProcessStarter;
}

namespace tervane::link {

struct LinkOptions
{
    std::string ListenHost = "169.254.2.2";
    uint16_t Port = 990;
    // The only address a device connection is taken from; the connection trigger goes there.
    std::string DeviceHost = "169.254.2.1";
    uint16_t TriggerPort = 5679;
    std::string Directory; // state file and socket
    int KeepAliveMs = 5000;
    int MissedKeepAlives = 3;
    int SessionTimeoutMs = 5000;
};

class LinkDaemon final
{
public:
    LinkDaemon(LinkOptions options, PasswordSource& passwords, const system::Registry& registry,
               devsim::ProcessStarter& starter, std::ostream& log);

    // Sets up the folder, socket and listener; false with a message when one fails.
    bool Start();
    // Runs until stop is set.
    void Run(const std::atomic<bool>& stop);
    uint16_t Port() const { return m_boundPort; }

private:
    using Clock = std::chrono::steady_clock;
    struct PendingSession
    {
        rapi::UniqueFd Client;
        Clock::time_point Deadline;
    };

    void AcceptDevice();
    void AcceptSession(rapi::UniqueFd socket, uint32_t id);
    void DeviceConnected(rapi::UniqueFd control, const rapi::DeviceInfo& info);
    bool SendPassword(const rapi::DeviceInfo& info);
    void DeviceGone(const char* why);
    void ServeControl();
    void AcceptClient();
    void Answer(PendingSession& pending, uint32_t status, int fd = -1);
    void KeepAlive();
    void ExpireSessions();
    void SendTrigger();
    void Publish();

    LinkOptions m_options;
    PasswordSource& m_passwords;
    const system::Registry& m_registry;
    devsim::ProcessStarter& m_starter;
    std::ostream& m_log;
    rapi::UniqueFd m_listener;
    rapi::UniqueFd m_clients;
    rapi::UniqueFd m_control;
    uint16_t m_boundPort = 0;
    DeviceAddress m_device;
    rapi::LinkState m_state;
    std::map<uint32_t, PendingSession> m_pending;
    Clock::time_point m_nextPing;
    Clock::time_point m_nextTrigger;
    int m_unanswered = 0;
};

} // namespace tervane::link
