// The device's side of a remote-API session: decodes each request, carries it out on the
// simulated device and sends the reply, with the wire faults it was told to make.
#pragma once

#include "devsim/wire_faults.h"
#include "wire/rapi_protocol.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

namespace tervane::devsim {

class DeviceSimulator;

class RapiServer final
{
public:
    RapiServer(DeviceSimulator& simulator, const WireFaults& faults,
               std::atomic<uint32_t>& requestCounter, rapi::RapiVersion version);
    ~RapiServer();
    RapiServer(const RapiServer&) = delete;
    RapiServer& operator=(const RapiServer&) = delete;

    // Serves requests on fd until the connection closes, a request is malformed or stop is
    // set. The handles the session opened are closed at the end.
    void Serve(int fd, const std::atomic<bool>& stop);

    // One request carried out (without wire faults); public for tests.
    rapi::RapiReply Execute(const rapi::RapiRequest& request);

private:
    rapi::RapiReply Perform(const rapi::RapiRequest& request);
    uint32_t Remember(void* handle);
    void* Lookup(uint32_t id) const;
    void Forget(uint32_t id);
    uint32_t RememberKey(uintptr_t key);
    uintptr_t LookupKey(uint32_t id) const;
    bool SendReply(int fd, const rapi::RapiRequest& request, rapi::RapiReply reply);

    DeviceSimulator& m_simulator;
    WireFaults m_faults;
    std::atomic<uint32_t>& m_requestCounter;
    rapi::RapiVersion m_version;
    std::map<uint32_t, void*> m_handles;
    std::map<uint32_t, uintptr_t> m_keys;
    uint32_t m_nextId = 0x100;
    std::vector<uint8_t> m_frame; // the reply buffer, kept between replies
};

} // namespace tervane::devsim
