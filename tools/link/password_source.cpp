/*
 * Holds the first line read from a descriptor and gives it out for whatever device name is asked.
 */
#include "password_source.h"

#include <unistd.h>

namespace tervane::link {

DescriptorPasswordSource::DescriptorPasswordSource(int fd)
{
    char buffer[256];
    std::string text;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // The size is tested before appending, so at most 1024 + 256 = 1280 bytes are kept.
        if (n <= 0 || text.size() > 1024)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    const auto end = text.find('\n');
    m_password = text.substr(0, end);
    m_known = !m_password.empty();
}

bool DescriptorPasswordSource::Password(const std::string&, std::string& password)
{
    password = m_password;
    return m_known;
}

std::string KeyringEntryName(const std::string& deviceName)
{
    return "tervane-link/" + deviceName;
}

} // namespace tervane::link
