#include "connection_watcher.h"

#include "key_value_file.h"
#include "wide_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace tervane::devsim {

namespace {

bool ReadAll(int fd, std::string& content)
{
    content.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        content.append(buffer, static_cast<std::size_t>(n));
    }
}

std::shared_ptr<const Connection> MakeConnection(const ConnectionState& state)
{
    if (!state.Connected)
        return nullptr;
    auto connection = std::make_shared<Connection>();
    connection->Generation = state.Generation;
    connection->Device = state.Device;
    char real[PATH_MAX];
    connection->RootReal =
        ::realpath(state.Device.Root.c_str(), real) ? std::string(real) : state.Device.Root;
    for (const std::string& card : state.Device.StorageCards)
        connection->FoldedStorageCards.push_back(FoldCase(card));
    return connection;
}

} // namespace

bool Connection::IsStorageCard(const std::string& topLevelName) const
{
    if (FoldedStorageCards.empty())
        return false;
    const std::string folded = FoldCase(topLevelName);
    for (const std::string& card : FoldedStorageCards) {
        if (card == folded)
            return true;
    }
    return false;
}

ConnectionWatcher::~ConnectionWatcher()
{
    Forget();
}

void ConnectionWatcher::Forget()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_dev = 0;
    m_ino = 0;
    m_current.reset();
}

void ConnectionWatcher::Watch(const std::string& statePath)
{
    std::lock_guard lock(m_mutex);
    if (statePath == m_path)
        return;
    Forget();
    m_path = statePath;
}

std::shared_ptr<const Connection> ConnectionWatcher::Current()
{
    std::lock_guard lock(m_mutex);
    struct stat info;
    if (m_path.empty() || ::stat(m_path.c_str(), &info) != 0) {
        Forget();
        return nullptr;
    }
    if (m_fd >= 0 && info.st_dev == m_dev && info.st_ino == m_ino)
        return m_current;

    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    std::string content;
    if (fd < 0 || ::fstat(fd, &info) != 0 || !ReadAll(fd, content)) {
        if (fd >= 0)
            ::close(fd);
        Forget();
        return nullptr;
    }
    Forget();
    m_fd = fd;
    m_dev = info.st_dev;
    m_ino = info.st_ino;
    KeyValueFile file;
    file.Parse(content);
    m_current = MakeConnection(StateFromFile(file));
    return m_current;
}

} // namespace tervane::devsim
