/*
 * Hands out a shared snapshot of the connected device and rebuilds it only when a number in a
 * memory-mapped file changes. Watch sets the home folder; Current then checks the mapping from
 * time to time, compares the mapped number with the last one seen and reads the state file when
 * they differ. One mutex guards the mapping and the cached snapshot. Callers hold the snapshot by
 * shared pointer, so an old one stays valid for them after it has been replaced here.
 */
#include "devsim/connection_watcher.h"

#include "devsim/key_value_file.h"
#include "devsim/wide_text.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>

#include <climits>
#include <cstdlib>

namespace tervane::devsim {

namespace {

constexpr int64_t kRevalidateMs = 100;

int64_t CoarseNowMs()
{
    // The coarse clock is cheap to read, and its resolution of a few milliseconds is enough for a
    // 100 ms interval. Being monotonic, it does not jump when the wall clock is set.
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

std::shared_ptr<const Connection> ReadConnection(const std::string& home)
{
    // Null stands both for a state file that cannot be loaded and for a state that says not
    // connected.
    KeyValueFile file;
    if (!file.Load(DeviceStore(home).StatePath()))
        return nullptr;
    const ConnectionState state = StateFromFile(file);
    if (!state.Connected)
        return nullptr;
    auto connection = std::make_shared<Connection>();
    connection->Generation = state.Generation;
    connection->Device = state.Device;
    char real[PATH_MAX];
    connection->RootReal =
        ::realpath(state.Device.Root.c_str(), real) ? std::string(real) : state.Device.Root;
    // Folded once here, so that IsStorageCard has to fold only the name it is asked about.
    for (const std::string& card : state.Device.StorageCards)
        connection->FoldedStorageCards.push_back(FoldCase(card));
    connection->Names = std::make_shared<FolderNameCache>(connection->RootReal);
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
    Unmap();
}

void ConnectionWatcher::Unmap()
{
    if (m_generation != nullptr)
        ::munmap(const_cast<uint64_t*>(m_generation), sizeof(uint64_t));
    m_generation = nullptr;
    m_dev = 0;
    m_ino = 0;
}

void ConnectionWatcher::Watch(const std::string& home)
{
    std::lock_guard lock(m_mutex);
    if (home == m_home)
        return;
    // Everything learned from the former home is dropped, so the next Current maps and reads the
    // new one.
    Unmap();
    m_home = home;
    m_haveSeen = false;
    m_current.reset();
}

// Maps the generation file when it appeared or was replaced.
void ConnectionWatcher::Revalidate()
{
    m_lastCheckMs = CoarseNowMs();
    const std::string path = DeviceStore::GenerationPath(m_home);
    struct stat info;
    // A file shorter than the number counts as missing; touching a mapping of an empty file would
    // raise a bus error.
    if (::stat(path.c_str(), &info) != 0 || info.st_size < static_cast<off_t>(sizeof(uint64_t))) {
        Unmap();
        return;
    }
    // The same device and inode mean the file already mapped. A file put in its place has another
    // inode, and the old mapping would go on showing the old file's number.
    if (m_generation != nullptr && info.st_dev == m_dev && info.st_ino == m_ino)
        return;
    Unmap();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    // MAP_SHARED lets later writes to the file show through the pointer. The mapping stays valid
    // after the descriptor is closed.
    void* map = ::mmap(nullptr, sizeof(uint64_t), PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED)
        return;
    m_generation = static_cast<const uint64_t*>(map);
    m_dev = info.st_dev;
    m_ino = info.st_ino;
    m_haveSeen = false; // read the state once for the new file
}

std::shared_ptr<const Connection> ConnectionWatcher::Current()
{
    std::lock_guard lock(m_mutex);
    if (m_home.empty())
        return nullptr;
    if (m_generation == nullptr || CoarseNowMs() - m_lastCheckMs >= kRevalidateMs)
        Revalidate();
    if (m_generation == nullptr) {
        // The store has never connected anything here (or was removed): nothing is connected.
        m_haveSeen = false;
        m_current.reset();
        return nullptr;
    }
    // Loaded before the state file is read: if the number changes during that read, the next call
    // sees a difference and reads again.
    const uint64_t generation = __atomic_load_n(m_generation, __ATOMIC_ACQUIRE);
    if (m_haveSeen && generation == m_seen)
        return m_current;
    // A null result is remembered like any other, so a disconnected device does not cause a read
    // at each call.
    m_current = ReadConnection(m_home);
    m_seen = generation;
    m_haveSeen = true;
    return m_current;
}

} // namespace tervane::devsim
