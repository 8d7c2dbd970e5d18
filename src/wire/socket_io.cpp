#include "wire/socket_io.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tervane::rapi {

namespace {

using Clock = std::chrono::steady_clock;

int LeftMs(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

IoResult WaitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, LeftMs(deadline));
        if (n > 0)
            return IoResult::Ok;
        if (n == 0)
            return IoResult::TimedOut;
        if (errno != EINTR)
            return IoResult::Failed;
    }
}

} // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    if (this != &other)
        Reset(other.Release());
    return *this;
}

UniqueFd::~UniqueFd()
{
    Reset();
}

int UniqueFd::Release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void UniqueFd::Reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

IoResult ReadFull(int fd, void* data, std::size_t size, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    auto* bytes = static_cast<uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
        const IoResult waited = WaitFor(fd, POLLIN, deadline);
        if (waited != IoResult::Ok)
            return waited;
        const ssize_t n = ::recv(fd, bytes + done, size - done, 0);
        if (n == 0)
            return IoResult::Closed;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return errno == ECONNRESET ? IoResult::Closed : IoResult::Failed;
        }
        done += static_cast<std::size_t>(n);
    }
    return IoResult::Ok;
}

IoResult WriteFull(int fd, const void* data, std::size_t size, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
        const IoResult waited = WaitFor(fd, POLLOUT, deadline);
        if (waited != IoResult::Ok)
            return waited;
        const ssize_t n = ::send(fd, bytes + done, size - done, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return errno == EPIPE || errno == ECONNRESET ? IoResult::Closed : IoResult::Failed;
        }
        done += static_cast<std::size_t>(n);
    }
    return IoResult::Ok;
}

IoResult ReadU32(int fd, uint32_t& value, int timeoutMs)
{
    uint8_t raw[4];
    const IoResult result = ReadFull(fd, raw, 4, timeoutMs);
    if (result == IoResult::Ok)
        value = uint32_t{raw[0]} | uint32_t{raw[1]} << 8 | uint32_t{raw[2]} << 16 |
                uint32_t{raw[3]} << 24;
    return result;
}

IoResult WriteU32s(int fd, std::initializer_list<uint32_t> words, int timeoutMs)
{
    uint8_t raw[64];
    std::size_t size = 0;
    for (uint32_t w : words) {
        if (size + 4 > sizeof raw)
            return IoResult::Failed;
        for (int shift = 0; shift < 32; shift += 8)
            raw[size++] = static_cast<uint8_t>(w >> shift);
    }
    return WriteFull(fd, raw, size, timeoutMs);
}

bool ParseAddress(const std::string& text, std::string& host, uint16_t& port)
{
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
        return false;
    in_addr address{};
    host = text.substr(0, colon);
    if (::inet_pton(AF_INET, host.c_str(), &address) != 1)
        return false;
    unsigned long value = 0;
    for (char c : text.substr(colon + 1)) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned long>(c - '0');
        if (value > 65535)
            return false;
    }
    port = static_cast<uint16_t>(value);
    return true;
}

namespace {

bool MakeAddress(const std::string& host, uint16_t port, sockaddr_in& address)
{
    address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    return ::inet_pton(AF_INET, host.c_str(), &address.sin_addr) == 1;
}

// Each request waits for its reply: segments go out at once, and buffers hold a whole 64 KiB
// piece so that a write is not held up by acknowledgements.
void TuneForRequests(int fd)
{
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const int bytes = 512 * 1024;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

bool MakeUnixAddress(const std::string& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

UniqueFd ConnectSocket(int fd, const sockaddr* address, socklen_t size, int timeoutMs)
{
    UniqueFd socket(fd);
    if (!socket.Valid())
        return {};
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    if (::connect(fd, address, size) != 0) {
        if (errno != EINPROGRESS)
            return {};
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        if (WaitFor(fd, POLLOUT, deadline) != IoResult::Ok)
            return {};
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return {};
    }
    ::fcntl(fd, F_SETFL, flags);
    return socket;
}

} // namespace

UniqueFd ConnectTcp(const std::string& host, uint16_t port, int timeoutMs)
{
    sockaddr_in address{};
    if (!MakeAddress(host, port, address))
        return {};
    UniqueFd socket =
        ConnectSocket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0),
                      reinterpret_cast<sockaddr*>(&address), sizeof address, timeoutMs);
    if (socket.Valid())
        TuneForRequests(socket.Get());
    return socket;
}

UniqueFd ListenTcp(const std::string& host, uint16_t port, uint16_t* boundPort)
{
    sockaddr_in address{};
    if (!MakeAddress(host, port, address))
        return {};
    UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int on = 1;
    if (!socket.Valid() ||
        ::setsockopt(socket.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket.Get(), 16) != 0)
        return {};
    if (boundPort) {
        socklen_t length = sizeof address;
        ::getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&address), &length);
        *boundPort = ntohs(address.sin_port);
    }
    return socket;
}

UniqueFd ListenUnix(const std::string& path)
{
    sockaddr_un address{};
    if (!MakeUnixAddress(path, address))
        return {};
    ::unlink(path.c_str());
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.Valid() ||
        ::bind(socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket.Get(), 16) != 0)
        return {};
    return socket;
}

UniqueFd ConnectUnix(const std::string& path, int timeoutMs)
{
    sockaddr_un address{};
    if (!MakeUnixAddress(path, address))
        return {};
    return ConnectSocket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0),
                         reinterpret_cast<sockaddr*>(&address), sizeof address, timeoutMs);
}

UniqueFd Accept(int listener)
{
    for (;;) {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            TuneForRequests(fd); // no effect on Unix sockets
            return UniqueFd(fd);
        }
        if (errno != EINTR)
            return UniqueFd(fd);
    }
}

bool SendWithFd(int socket, const void* data, std::size_t size, int fd)
{
    iovec part{const_cast<void*>(data), size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    if (fd >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &fd, sizeof(int));
    }
    ssize_t sent;
    do
        sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(size);
}

IoResult ReceiveWithFd(int socket, void* data, std::size_t size, int& fd, int timeoutMs)
{
    fd = -1;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const IoResult waited = WaitFor(socket, POLLIN, deadline);
    if (waited != IoResult::Ok)
        return waited;
    iovec part{data, size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 4)] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t n;
    do
        n = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    while (n < 0 && errno == EINTR);
    if (n <= 0)
        return n == 0 ? IoResult::Closed : IoResult::Failed;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
            continue;
        const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int received = -1;
            std::memcpy(&received, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
            // Keep the first; close any extra a confused peer sent.
            if (fd < 0)
                fd = received;
            else
                ::close(received);
        }
    }
    if (static_cast<std::size_t>(n) != size) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        return IoResult::Failed;
    }
    return IoResult::Ok;
}

bool PeerUid(int socket, uint32_t& uid)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    uid = credentials.uid;
    return true;
}

} // namespace tervane::rapi
