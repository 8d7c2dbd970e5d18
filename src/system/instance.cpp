#include "system/instance.h"

#include "common/private_folder.h"
#include "common/sleeper.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QString>

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

// Wire form of a message: the number and the wParam as two 32-bit integers in network order.
// The receiver answers one byte after its handler returned: 1 taken, 0 refused. The sender
// waits for that byte, which gives the "send and wait" behaviour window messages have.

namespace tervane::system {

namespace {

constexpr int kMessageSize = 8;
constexpr char kTaken = 1;
constexpr char kRefused = 0;
constexpr int kEndTries = 10;
constexpr uint32_t kEndRetryMs = 500;

// XDG_RUNTIME_DIR when it names a folder; empty otherwise.
QString RuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && QFileInfo(QString::fromLocal8Bit(runtime)).isDir())
        return QDir::cleanPath(QString::fromLocal8Bit(runtime));
    return {};
}

// The folder of the lock and the socket. The session's runtime folder is the system's; any
// other, such as the fallback in the shared temporary folder, another user could have made
// first, and what is in it counts only when the folder is this user's alone.
bool InTrustedFolder(const std::string& path)
{
    const QString folder = QFileInfo(QString::fromStdString(path)).path();
    const QString runtime = RuntimeFolder();
    return (!runtime.isEmpty() && QDir::cleanPath(folder) == runtime) ||
           common::IsPrivateFolder(folder.toStdString());
}

// Any other number is answered with kRefused and does not reach the handler.
bool IsInstanceMessage(int msg)
{
    return msg == kMsgEndRequest || msg == kMsgRegistrationResult || msg == kMsgReload;
}

// Copied with memcpy because the bytes need not be aligned for an integer. Number 1124 is 0x464
// and travels as 00 00 04 64.
int32_t ReadInt32(const char* bytes)
{
    uint32_t network = 0;
    std::memcpy(&network, bytes, sizeof network);
    return static_cast<int32_t>(ntohl(network));
}

void WriteInt32(char* bytes, int32_t value)
{
    const uint32_t network = htonl(static_cast<uint32_t>(value));
    std::memcpy(bytes, &network, sizeof network);
}

// Clamped at 0 because poll takes a negative timeout as "wait for ever"; with 0 it checks once and
// returns.
int RemainingMs(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits for the descriptor to become ready; false on timeout or error.
bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, RemainingMs(deadline));
        // poll also reports errors and hang-ups here, so true means only that the next socket call
        // will not block; that call finds the failure.
        if (ready > 0)
            return true;
        // A signal restarts the wait with the time that is left, not with the full timeout.
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor twice.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Shared with the open connections, which may outlive the instance object.
struct HandlerBox
{
    InstanceMessageHandler Handler;
};

// Runs for each readyRead and may see only part of a message, so the bytes gather in received
// until all eight are there. If 3 bytes came first, the next call reads at most 5.
void ReadMessage(QLocalSocket* socket, QByteArray& received, const HandlerBox& box)
{
    if (received.size() >= kMessageSize) {
        socket->readAll(); // one message per connection; anything more is ignored
        return;
    }
    received += socket->read(kMessageSize - received.size());
    if (received.size() < kMessageSize)
        return;
    const int msg = ReadInt32(received.constData());
    const int wParam = ReadInt32(received.constData() + 4);
    char answer = kRefused;
    if (IsInstanceMessage(msg) && box.Handler) {
        const InstanceMessageHandler handler = box.Handler; // it may replace itself
        handler(msg, wParam);
        answer = kTaken;
    }
    // Written after the handler returned, since the sender takes this byte as proof that the work
    // is done.
    socket->write(&answer, 1);
    socket->flush();
    socket->disconnectFromServer();
}

} // namespace

std::string DefaultInstancePath()
{
    QString folder = RuntimeFolder();
    if (folder.isEmpty()) {
        // In the shared temporary folder any user could make the lock or the socket first:
        // they live in a folder of this user's own, checked before either is used.
        folder = QDir(QDir::tempPath()).filePath(QStringLiteral("tervane-%1").arg(::getuid()));
        common::MakePrivateFolder(folder.toStdString());
    }
    return QDir(folder).filePath(QStringLiteral("TervaneMutex-%1").arg(::getuid())).toStdString();
}

struct SingleInstance::Impl
{
    int LockFd = -1;
    std::unique_ptr<QLocalServer> Server;
    std::shared_ptr<HandlerBox> Box = std::make_shared<HandlerBox>();
    std::string Error;

    void Accept()
    {
        // Takes every waiting connection, as several may be queued when the signal arrives. Each
        // gets its own buffer, so bytes of two senders cannot mix.
        while (QLocalSocket* socket = Server->nextPendingConnection()) {
            // The socket must outlive the server: a handler may release the instance.
            socket->setParent(nullptr);
            auto received = std::make_shared<QByteArray>();
            // Without a parent nothing else deletes the socket. Its deletion also drops the
            // lambda, and with it the buffer and this share of the box.
            QObject::connect(socket, &QLocalSocket::disconnected, socket,
                             &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket,
                             [socket, received, box = Box] {
                                 ReadMessage(socket, *received, *box);
                             });
        }
    }
};

SingleInstance::SingleInstance(std::string path)
    : m_path(std::move(path))
    , m_impl(std::make_unique<Impl>())
{
}

SingleInstance::~SingleInstance()
{
    Release();
}

InstanceResult SingleInstance::Acquire()
{
    if (IsHeld())
        return InstanceResult::Acquired;
    const std::string lockPath = m_path + ".lock";
    if (!InTrustedFolder(m_path)) {
        m_impl->Error = "the folder of " + lockPath + " is not private to this user";
        return InstanceResult::Failed;
    }
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        m_impl->Error = "cannot open " + lockPath + ": " + std::strerror(errno);
        return InstanceResult::Failed;
    }
    // The kernel drops the lock when the process ends, so a crash leaves no stale lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return InstanceResult::AlreadyRunning;
        m_impl->Error = "cannot lock " + lockPath + ": " + std::strerror(error);
        return InstanceResult::Failed;
    }
    m_impl->LockFd = fd;
    m_impl->Error.clear();

    const QString name = QString::fromStdString(m_path);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(name); // a socket left by a crashed instance; the lock is ours
    if (!server->listen(name)) {
        m_impl->Error = server->errorString().toStdString();
        return InstanceResult::Acquired;
    }
    Impl* impl = m_impl.get();
    QObject::connect(server.get(), &QLocalServer::newConnection, server.get(),
                     [impl] { impl->Accept(); });
    m_impl->Server = std::move(server);
    return InstanceResult::Acquired;
}

bool SingleInstance::IsHeld() const
{
    return m_impl->LockFd >= 0;
}

bool SingleInstance::IsListening() const
{
    return m_impl->Server && m_impl->Server->isListening();
}

std::string SingleInstance::ListenError() const
{
    return m_impl->Error;
}

void SingleInstance::Release()
{
    // The server goes before the lock. In the other order a new process could take the lock and
    // create its socket, and closing the old server might then remove it. Calling this again is
    // harmless, as both parts are reset.
    if (m_impl->Server) {
        m_impl->Server->close();
        m_impl->Server.reset();
    }
    if (m_impl->LockFd >= 0) {
        ::flock(m_impl->LockFd, LOCK_UN);
        ::close(m_impl->LockFd);
        m_impl->LockFd = -1;
    }
}

void SingleInstance::SetMessageHandler(InstanceMessageHandler handler)
{
    // Changes the shared box, so connections already open use the new handler as well. With an
    // empty handler messages are refused.
    m_impl->Box->Handler = std::move(handler);
}

bool SendInstanceMessage(const std::string& path, int msg, int wParam, int timeoutMs)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path || !InTrustedFolder(path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    const FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.Get() < 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS && errno != EAGAIN)
            return false;
        int error = 0;
        socklen_t length = sizeof error;
        if (!WaitFor(socket.Get(), POLLOUT, deadline) ||
            ::getsockopt(socket.Get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return false;
    }

    char message[kMessageSize];
    WriteInt32(message, msg);
    WriteInt32(message + 4, wParam);
    size_t sent = 0;
    while (sent < sizeof message) {
        if (!WaitFor(socket.Get(), POLLOUT, deadline))
            return false;
        const ssize_t count =
            ::send(socket.Get(), message + sent, sizeof message - sent, MSG_NOSIGNAL);
        if (count < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        sent += static_cast<size_t>(count);
    }

    for (;;) {
        if (!WaitFor(socket.Get(), POLLIN, deadline))
            return false;
        char answer = kRefused;
        const ssize_t count = ::recv(socket.Get(), &answer, 1, 0);
        if (count == 1)
            return answer == kTaken;
        if (count == 0 || (errno != EINTR && errno != EAGAIN))
            return false;
    }
}

bool SendEndRequest(const std::string& path, common::Sleeper& sleeper)
{
    for (int attempt = 0; attempt < kEndTries; ++attempt) {
        if (SendInstanceMessage(path, kMsgEndRequest, 0))
            return true;
        // No pause after the last try: 10 tries have 9 pauses, 4500 ms in all, besides the up to
        // 5000 ms each try may wait.
        if (attempt + 1 < kEndTries)
            sleeper.SleepMs(kEndRetryMs);
    }
    return false;
}

bool SendRegistrationResult(const std::string& path, bool succeeded)
{
    return SendInstanceMessage(path, kMsgRegistrationResult, succeeded ? 1 : 0);
}

} // namespace tervane::system
