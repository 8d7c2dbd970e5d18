// One remote-API session with the device: the socket the connection manager handed over, the
// protocol version probed on it, and one request at a time with a deadline on each. A session
// that fails once (closed, timed out, a reply that does not read) is broken for good, since
// the stream can no longer be trusted.
#pragma once

#include "wire/rapi_protocol.h"
#include "wire/socket_io.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace tervane::rapi {

class RapiSession final
{
public:
    RapiSession(UniqueFd socket, uint64_t generation, int timeoutMs);

    // Asks the device for its version with version 2's call, then version 1's; false when
    // neither answers in its own form.
    bool Probe();
    bool Call(const RapiRequest& request, RapiReply& reply);

    RapiVersion Version() const { return m_version; }
    // The device's version record as the probe read it.
    const ce::CEOSVERSIONINFO& DeviceVersion() const { return m_deviceVersion; }
    uint64_t Generation() const { return m_generation; }
    bool Broken() const { return m_broken; }
    void Close();

private:
    enum class Outcome
    {
        Decoded,
        Undecodable,
        NotSent,
        StreamFailed
    };
    // Sends one request and reads its reply. StreamFailed: the reply did not arrive or its
    // length is beyond bounds; NotSent: the request has no encoding (too long, unknown format).
    Outcome Exchange(RapiVersion version, const RapiRequest& request, RapiReply& reply);

    std::mutex m_mutex;
    UniqueFd m_socket;
    uint64_t m_generation;
    int m_timeoutMs;
    RapiVersion m_version = RapiVersion::V2;
    ce::CEOSVERSIONINFO m_deviceVersion{};
    std::atomic<bool> m_broken{false};
    // Kept between calls: a 64 KiB piece each way would otherwise be allocated and given back
    // to the system at every call.
    std::vector<uint8_t> m_frame;
    std::vector<uint8_t> m_body;
};

} // namespace tervane::rapi
