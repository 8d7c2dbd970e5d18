/*
 * Runs the device link and the session broker on one thread: Start opens the Unix and TCP
 * listeners, and Run polls them together with the control link. A device that completes the
 * handshake becomes m_control. A local client is parked in m_pending under a random id that is
 * sent to the device; the device then opens a new TCP connection starting with that id, and Answer
 * hands its socket to the client. DeviceGone ends a link: it publishes the state and answers the
 * clients still parked. Start must have returned true before Run is called.
 */
#include "link/link_daemon.h"

#include "common/private_folder.h"
#include "devsim/auto_start.h"
#include "link/wipe.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace tervane::link {

namespace {

// The limit for each single read or write, not for a whole handshake, which may take several times
// as long.
constexpr int kHandshakeMs = 5000;

// The IPv4 address at the other end of a TCP connection; 0 when unknown.
uint32_t PeerAddress(int fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        address.sin_family != AF_INET)
        return 0;
    return address.sin_addr.s_addr;
}
constexpr int kTriggerEveryMs = 5000;
constexpr uint8_t kTriggerByte = 0x7f;

std::string AddressText(uint32_t address)
{
    char text[INET_ADDRSTRLEN] = "?";
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

// A session id no one can guess: whoever connects with a pending id gets that session.
bool NewSessionId(uint32_t& id)
{
    // A short or failed read counts as failure, so a partly filled id is not used.
    return ::getrandom(&id, sizeof id, 0) == static_cast<ssize_t>(sizeof id);
}

} // namespace

LinkDaemon::LinkDaemon(LinkOptions options, PasswordSource& passwords,
                       const system::Registry& registry, devsim::ProcessStarter& starter,
                       std::ostream& log)
    : m_options(std::move(options)), m_passwords(passwords), m_registry(registry),
      m_starter(starter), m_log(log)
{
}

bool LinkDaemon::Start()
{
    std::string error;
    // The addresses are checked first, so that a bad option fails before any folder or socket is
    // made.
    if (!m_device.Set(m_options.DeviceHost, m_options.ListenHost, error)) {
        m_log << "tervane-link: " << error << ".\n";
        return false;
    }
    // The folder holds the socket that hands out device sessions: only its owner may enter.
    if (!common::MakePrivateFolder(m_options.Directory)) {
        m_log << "tervane-link: " << m_options.Directory
              << " must be a folder of this user that no one else may open.\n";
        return false;
    }
    m_clients = rapi::ListenUnix(rapi::LinkSocketPath(m_options.Directory));
    if (!m_clients.Valid()) {
        m_log << "tervane-link: cannot listen on " << rapi::LinkSocketPath(m_options.Directory)
              << ".\n";
        return false;
    }
    m_listener = rapi::ListenTcp(m_options.ListenHost, m_options.Port, &m_boundPort);
    if (!m_listener.Valid()) {
        m_log << "tervane-link: cannot listen on " << m_options.ListenHost << ':' << m_options.Port
              << " (" << std::strerror(errno) << ").\n";
        return false;
    }
    // A restarted manager goes on counting, so that its first connect is a new generation too.
    rapi::LinkState previous;
    // With a stored generation of 7, the state restarts at 7 and the first connect makes it 8; the
    // other fields go back to their defaults, and publishing replaces what an earlier run left in
    // the file.
    const bool hadState = rapi::ReadLinkState(m_options.Directory, previous);
    m_state = {};
    if (hadState)
        m_state.Generation = previous.Generation;
    Publish();
    m_log << "Listening on " << m_options.ListenHost << ':' << m_boundPort << ".\n" << std::flush;
    // Due at once, so the first round of Run already sends a trigger.
    m_nextTrigger = Clock::now();
    return true;
}

void LinkDaemon::Publish()
{
    if (!rapi::WriteLinkState(m_options.Directory, m_state))
        m_log << "tervane-link: cannot write the connection state.\n";
}

void LinkDaemon::SendTrigger()
{
    if (m_control.Valid() || Clock::now() < m_nextTrigger)
        return;
    // Set before sending, so that a failed attempt also waits the full interval instead of being
    // repeated on every round of Run.
    m_nextTrigger = Clock::now() + std::chrono::milliseconds(kTriggerEveryMs);
    rapi::UniqueFd udp(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_options.TriggerPort);
    if (udp.Valid() && ::inet_pton(AF_INET, m_options.DeviceHost.c_str(), &address.sin_addr) == 1)
        ::sendto(udp.Get(), &kTriggerByte, 1, 0, reinterpret_cast<sockaddr*>(&address),
                 sizeof address);
}

void LinkDaemon::AcceptDevice()
{
    rapi::UniqueFd socket = rapi::Accept(m_listener.Get());
    if (!socket.Valid())
        return;
    // Checked before anything is read: no one else may hold up or talk to the manager.
    const uint32_t peer = PeerAddress(socket.Get());
    if (!m_device.IsDevice(peer)) {
        m_log << "tervane-link: refused a connection from " << AddressText(peer)
              << ", which is not the device's address.\n"
              << std::flush;
        return;
    }
    // Control and session connections arrive on the same port, and the first word tells them
    // apart. Sessions must be sorted out before the check for a linked device below, since they
    // are meant to come while one is linked.
    uint32_t first = 0;
    if (rapi::ReadU32(socket.Get(), first, kHandshakeMs) != rapi::IoResult::Ok)
        return;
    if (first != rapi::control::kDeviceHello) {
        AcceptSession(std::move(socket), first);
        return;
    }
    if (m_control.Valid()) {
        // The linked device keeps its link; a device that really reconnected is taken once
        // the keep-alives found the old link dead.
        m_log << "tervane-link: refused a second device connection while one is linked.\n"
              << std::flush;
        return;
    }
    uint32_t word = 0;
    if (rapi::WriteU32s(socket.Get(), {rapi::control::kPcHello}, kHandshakeMs) !=
            rapi::IoResult::Ok ||
        rapi::ReadU32(socket.Get(), word, kHandshakeMs) != rapi::IoResult::Ok ||
        word != rapi::control::kDeviceReady)
        return;
    const auto& ask = rapi::control::kPcAskInfo;
    // The length comes from the device, so it is held to kMaxInfoBlock before the buffer is
    // allocated.
    uint32_t length = 0;
    if (rapi::WriteU32s(socket.Get(), {ask[0], ask[1], ask[2], ask[3]}, kHandshakeMs) !=
            rapi::IoResult::Ok ||
        rapi::ReadU32(socket.Get(), word, kHandshakeMs) != rapi::IoResult::Ok ||
        word != rapi::control::kDeviceInfo ||
        rapi::ReadU32(socket.Get(), length, kHandshakeMs) != rapi::IoResult::Ok ||
        length > rapi::control::kMaxInfoBlock) {
        m_log << "tervane-link: a device broke off the handshake.\n";
        return;
    }
    std::vector<uint8_t> block(length);
    rapi::DeviceInfo info;
    if (rapi::ReadFull(socket.Get(), block.data(), length, kHandshakeMs) != rapi::IoResult::Ok ||
        !rapi::ParseInfoBlock(block.data(), block.size(), info)) {
        m_log << "tervane-link: a device sent an info block that does not read.\n";
        return;
    }
    DeviceConnected(std::move(socket), info);
}

void LinkDaemon::AcceptSession(rapi::UniqueFd socket, uint32_t id)
{
    // Its first word is the id the manager asked the linked device for.
    const auto it = m_pending.find(id);
    if (it == m_pending.end() || !m_control.Valid())
        return;
    Answer(it->second, rapi::broker::kSessionOk, socket.Get());
    m_pending.erase(it);
}

// DeviceConnected must have set m_control first, since the exchange runs over it. False leaves the
// device locked, and the cause is already logged.
bool LinkDaemon::SendPassword(const rapi::DeviceInfo& info)
{
    // The password is fetched for this answer only and wiped right after it.
    const std::string name = rapi::Utf16ToUtf8(info.Name);
    std::string password;
    if (!m_passwords.Password(name, password)) {
        Wipe(password);
        m_log << "The device " << name
              << " is locked and no password is stored for it: store it with "
                 "\"tervane-link password "
              << name << "\".\n"
              << std::flush;
        return false;
    }
    std::u16string wide;
    wide.reserve(password.size()); // no copy left behind by growing
    rapi::Utf8ToUtf16(password, wide);
    Wipe(password);
    std::vector<uint8_t> message = rapi::EncodePassword(wide, info.PasswordKey);
    Wipe(wide);
    const bool sent = rapi::WriteFull(m_control.Get(), message.data(), message.size(),
                                      kHandshakeMs) == rapi::IoResult::Ok;
    Wipe(message);
    // Two zero bytes mean refusal: {0, 0} fails, while {1, 0} or {0, 1} passes. A missing answer
    // counts as a refusal too.
    uint8_t answer[2] = {};
    if (!sent || rapi::ReadFull(m_control.Get(), answer, 2, kHandshakeMs) != rapi::IoResult::Ok ||
        (answer[0] == 0 && answer[1] == 0)) {
        m_log << "The device " << name << " refused the stored password.\n" << std::flush;
        return false;
    }
    return true;
}

// Order matters here: m_control is set before SendPassword uses it, the state is published once
// the lock is settled, and the connect commands start after that, so that they can read the new
// state.
void LinkDaemon::DeviceConnected(rapi::UniqueFd control, const rapi::DeviceInfo& info)
{
    m_control = std::move(control);
    m_state.Connected = true;
    m_state.Locked = false;
    m_state.Generation += 1;
    m_state.DeviceName = rapi::Utf16ToUtf8(info.Name);
    m_state.OsMajor = info.OsMajor;
    m_state.OsMinor = info.OsMinor;
    m_state.Protocol = "new";
    if (rapi::NeedsPassword(info.PasswordKey) && !SendPassword(info)) {
        // The device stays attached but locked: sessions are refused with a clear reason.
        m_state.Locked = true;
    }
    if (info.PasswordKey == rapi::control::kUnlockOnDevice) {
        // Unlocking on the device's own screen is not supported yet: rather than ask for
        // sessions the device will not open, it counts as locked.
        m_state.Locked = true;
        m_log << "The device " << m_state.DeviceName
              << " asks to be unlocked on its own screen, which this version cannot do yet: "
                 "remove its lock to sync it.\n";
    }
    Publish();
    m_unanswered = 0;
    m_nextPing = Clock::now() + std::chrono::milliseconds(m_options.KeepAliveMs);
    m_log << "Connected " << m_state.DeviceName << (m_state.Locked ? " (locked)" : "") << ".\n"
          << std::flush;
    if (!m_state.Locked)
        devsim::RunAutoStart(m_registry, devsim::ConnectionEvent::Connect, m_starter, m_log);
}

// Does nothing without a link, so callers need not check and Run can call it unconditionally on
// its way out. The reason goes to the log only.
void LinkDaemon::DeviceGone(const char* why)
{
    if (!m_control.Valid())
        return;
    m_control.Reset();
    // Read before Locked is cleared: the disconnect commands run only for a device whose connect
    // commands ran.
    const bool wasUnlocked = !m_state.Locked;
    m_state.Connected = false;
    m_state.Locked = false;
    Publish();
    // Waiting clients would otherwise sit until their deadline, though their sessions can no
    // longer be opened.
    for (auto& [id, pending] : m_pending)
        Answer(pending, rapi::broker::kNoDevice);
    m_pending.clear();
    m_log << "Disconnected " << m_state.DeviceName << " (" << why << ").\n" << std::flush;
    if (wasUnlocked)
        devsim::RunAutoStart(m_registry, devsim::ConnectionEvent::Disconnect, m_starter, m_log);
}

void LinkDaemon::ServeControl()
{
    uint32_t word = 0;
    const rapi::IoResult got = rapi::ReadU32(m_control.Get(), word, kHandshakeMs);
    if (got != rapi::IoResult::Ok) {
        DeviceGone("the link closed");
        return;
    }
    if (word == rapi::control::kPong) {
        m_unanswered = 0;
        return;
    }
    DeviceGone("the device sent an unknown word");
}

void LinkDaemon::KeepAlive()
{
    if (!m_control.Valid() || Clock::now() < m_nextPing)
        return;
    // With the defaults, pings go out 5, 10 and 15 seconds after the connect; if none is answered,
    // the count is 3 at 20 seconds and the link is dropped. One pong sets the count back to 0.
    if (m_unanswered >= m_options.MissedKeepAlives) {
        DeviceGone("keep-alives went unanswered");
        return;
    }
    ++m_unanswered;
    m_nextPing = Clock::now() + std::chrono::milliseconds(m_options.KeepAliveMs);
    if (rapi::WriteU32s(m_control.Get(), {rapi::control::kPing}, kHandshakeMs) !=
        rapi::IoResult::Ok)
        DeviceGone("the link closed");
}

void LinkDaemon::AcceptClient()
{
    rapi::UniqueFd client = rapi::Accept(m_clients.Get());
    if (!client.Valid())
        return;
    uint32_t uid = 0;
    // Sessions go to processes of this user only, so the peer's uid is checked before its request
    // is read.
    if (!rapi::PeerUid(client.Get(), uid) || uid != ::getuid()) {
        m_log << "tervane-link: refused a session to user " << uid << ".\n";
        return;
    }
    uint32_t ask = 0;
    if (rapi::ReadU32(client.Get(), ask, 1000) != rapi::IoResult::Ok ||
        ask != rapi::broker::kAskSession)
        return;
    PendingSession pending{std::move(client),
                           Clock::now() + std::chrono::milliseconds(m_options.SessionTimeoutMs)};
    if (!m_control.Valid()) {
        Answer(pending, rapi::broker::kNoDevice);
        return;
    }
    if (m_state.Locked) {
        Answer(pending, rapi::broker::kLocked);
        return;
    }
    uint32_t id = 0;
    // An id equal to kDeviceHello would make AcceptDevice take the session for a new device, and
    // one already pending would leave two clients waiting on the same key.
    do {
        if (!NewSessionId(id)) {
            Answer(pending, rapi::broker::kNoSession);
            return;
        }
    } while (id == rapi::control::kDeviceHello || m_pending.count(id) != 0);
    if (rapi::WriteU32s(m_control.Get(), {rapi::control::kPcSession, 4, id}, kHandshakeMs) !=
        rapi::IoResult::Ok) {
        // This client is not in m_pending yet, so DeviceGone would not answer it.
        Answer(pending, rapi::broker::kNoDevice);
        DeviceGone("the link closed");
        return;
    }
    // Adding it after the write is early enough: the device's call is taken in a later round of
    // Run, on this same thread.
    m_pending.emplace(id, std::move(pending));
}

// Sends the status and generation as three little-endian words, the low half of the generation
// first, then closes the client: generation 0x100000002 goes out as 2 and then 1. An fd of -1
// stands for no descriptor.
void LinkDaemon::Answer(PendingSession& pending, uint32_t status, int fd)
{
    uint8_t message[12];
    const uint32_t words[3] = {status, static_cast<uint32_t>(m_state.Generation),
                               static_cast<uint32_t>(m_state.Generation >> 32)};
    for (int w = 0; w < 3; ++w)
        for (int b = 0; b < 4; ++b)
            message[w * 4 + b] = static_cast<uint8_t>(words[w] >> (8 * b));
    rapi::SendWithFd(pending.Client.Get(), message, sizeof message, fd);
    pending.Client.Reset();
}

void LinkDaemon::ExpireSessions()
{
    const auto now = Clock::now();
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (now >= it->second.Deadline) {
            Answer(it->second, rapi::broker::kNoSession);
            // Once erased, the id is unknown, and a device that calls with it late is turned away
            // by AcceptSession.
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
}

void LinkDaemon::Run(const std::atomic<bool>& stop)
{
    while (!stop) {
        pollfd fds[3] = {{m_listener.Get(), POLLIN, 0},
                         {m_clients.Get(), POLLIN, 0},
                         {m_control.Get(), POLLIN, 0}};
        const int count = m_control.Valid() ? 3 : 2;
        // The 100 ms limit lets stop and the timers below be noticed when no socket stirs.
        const int n = ::poll(fds, count, 100);
        if (n < 0 && errno != EINTR)
            break;
        if (n > 0) {
            if (fds[0].revents & POLLIN)
                AcceptDevice();
            if (fds[1].revents & POLLIN)
                AcceptClient();
            // AcceptClient may have dropped the link in this same round, and a link made by
            // AcceptDevice just now was not polled, hence both checks.
            if (count == 3 && m_control.Valid() && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)))
                ServeControl();
        }
        // Runs after ServeControl, so a pong that was just read resets the count before a link is
        // given up.
        KeepAlive();
        ExpireSessions();
        SendTrigger();
    }
    DeviceGone("the manager stopped");
    ::unlink(rapi::LinkSocketPath(m_options.Directory).c_str());
}

} // namespace tervane::link
