/*
 * Reads a device password from an open descriptor into a stack buffer that is wiped before
 * returning, and builds the names of keyring entries.
 */
#include "link/password_source.h"

#include "link/wipe.h"

#include <cstring>
#include <unistd.h>

namespace tervane::link {

DescriptorPasswordSource::~DescriptorPasswordSource()
{
    ::close(m_fd);
}

bool DescriptorPasswordSource::Password(const std::string&, std::string& password)
{
    char buffer[1024];
    std::size_t size = 0;
    ::lseek(m_fd, 0, SEEK_SET);
    while (size < sizeof buffer) {
        const ssize_t n = ::read(m_fd, buffer + size, sizeof buffer - size);
        if (n <= 0)
            break;
        size += static_cast<std::size_t>(n);
        if (std::memchr(buffer, '\n', size)) // a writer that keeps the pipe open
            break;
    }
    // Only the bytes before the newline count: "abc\ndef" gives length 3, and without a newline
    // everything read is the password.
    const void* newline = std::memchr(buffer, '\n', size);
    const std::size_t length =
        newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - buffer) : size;
    password.assign(buffer, length);
    Wipe(buffer, sizeof buffer);
    // An empty first line counts as no password.
    return !password.empty();
}

std::string KeyringEntryName(const std::string& deviceName)
{
    return "tervane-link/" + deviceName;
}

} // namespace tervane::link
