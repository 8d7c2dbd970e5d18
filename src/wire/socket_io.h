// Blocking socket helpers with a deadline on every wait, for the device link's TCP
// connections and the manager's per-user socket. Errors are values; nothing throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace tervane::rapi {

// Closes the descriptor when it goes out of scope.
class UniqueFd final
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    int Release();
    void Reset(int fd = -1);

private:
    int m_fd = -1;
};

enum class IoResult
{
    Ok,
    Closed,
    TimedOut,
    Failed
};

// Reads exactly size bytes or fails; waits at most timeoutMs in all.
IoResult ReadFull(int fd, void* data, std::size_t size, int timeoutMs);
IoResult WriteFull(int fd, const void* data, std::size_t size, int timeoutMs);
IoResult ReadU32(int fd, uint32_t& value, int timeoutMs);
IoResult WriteU32s(int fd, std::initializer_list<uint32_t> words, int timeoutMs);

// "HOST:PORT" with a numeric IPv4 host; false for anything else.
bool ParseAddress(const std::string& text, std::string& host, uint16_t& port);
UniqueFd ConnectTcp(const std::string& host, uint16_t port, int timeoutMs);
// Listens on one address only, never on every interface. port 0 picks a free port, which
// boundPort then gives.
UniqueFd ListenTcp(const std::string& host, uint16_t port, uint16_t* boundPort = nullptr);
UniqueFd ListenUnix(const std::string& path);
UniqueFd ConnectUnix(const std::string& path, int timeoutMs);
UniqueFd Accept(int listener);

// One message with one descriptor attached (SCM_RIGHTS).
bool SendWithFd(int socket, const void* data, std::size_t size, int fd);
// Receives up to size bytes and at most one descriptor (-1 when none came).
IoResult ReceiveWithFd(int socket, void* data, std::size_t size, int& fd, int timeoutMs);
// The user id of the process at the other end of a Unix socket.
bool PeerUid(int socket, uint32_t& uid);

} // namespace tervane::rapi
