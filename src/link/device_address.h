// Which TCP peers the manager takes for the device: the configured device address only. Any
// process on this machine can connect from any of this machine's own addresses, so such an
// address never counts as the device's, except behind a listener on a loopback address, which
// no real device can reach: that is the set-up for the simulated device and the tests.
#pragma once

#include <cstdint>
#include <string>

namespace tervane::link {

class DeviceAddress final
{
public:
    // Both one numeric IPv4 address each (0.0.0.0 is not one). False with a reason otherwise.
    bool Set(const std::string& device, const std::string& listen, std::string& error);
    // address in network byte order, as getpeername gives it.
    bool IsDevice(uint32_t address) const;

private:
    uint32_t m_device = 0;
    bool m_loopbackListener = false;
};

// Whether the address (network byte order) is one of this machine's: loopback or an address
// of one of its interfaces.
bool IsAddressOfThisMachine(uint32_t address);

} // namespace tervane::link
