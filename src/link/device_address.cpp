#include "link/device_address.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

namespace tervane::link {

namespace {

bool IsLoopback(uint32_t address)
{
    return (ntohl(address) >> 24) == 127;
}

} // namespace

bool IsAddressOfThisMachine(uint32_t address)
{
    if (IsLoopback(address) || address == htonl(INADDR_ANY))
        return true;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return true; // unknown: not taken for the device's
    bool found = false;
    for (const ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
        if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET)
            found =
                reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr == address;
    }
    ::freeifaddrs(list);
    return found;
}

bool DeviceAddress::Set(const std::string& device, const std::string& listen, std::string& error)
{
    in_addr deviceAddress{};
    in_addr listenAddress{};
    if (::inet_pton(AF_INET, device.c_str(), &deviceAddress) != 1 ||
        deviceAddress.s_addr == htonl(INADDR_ANY)) {
        error = "the device address " + device + " is not one numeric IPv4 address";
        return false;
    }
    if (::inet_pton(AF_INET, listen.c_str(), &listenAddress) != 1 ||
        listenAddress.s_addr == htonl(INADDR_ANY)) {
        error = "the listen address " + listen + " is not one numeric IPv4 address";
        return false;
    }
    // Stored only after both texts parsed, so a failed Set leaves the earlier pair in force.
    m_device = deviceAddress.s_addr;
    m_loopbackListener = IsLoopback(listenAddress.s_addr);
    return true;
}

bool DeviceAddress::IsDevice(uint32_t address) const
{
    // Asked at each connection: the link's addresses come and go with the device's interface.
    return address == m_device && (m_loopbackListener || !IsAddressOfThisMachine(address));
}

} // namespace tervane::link
