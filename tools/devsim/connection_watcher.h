// Follows the connection so that every call sees the current one without a system call: the
// store publishes the connection generation in a small file that the watcher maps, and the
// state file is read again only when that number changed. A replaced generation file is
// noticed within a tenth of a second.
#pragma once

#include "devsim/device_store.h"
#include "devsim/folder_name_cache.h"

#include <sys/types.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tervane::devsim {

struct Connection
{
    uint64_t Generation = 0;
    DeviceConfig Device;
    std::string RootReal; // the root with every symbolic link resolved
    std::vector<std::string> FoldedStorageCards;
    // Names of the folders look-ups went through, for this connection's lifetime.
    std::shared_ptr<FolderNameCache> Names;

    bool IsStorageCard(const std::string& topLevelName) const;
};

class ConnectionWatcher final
{
public:
    ConnectionWatcher() = default;
    ~ConnectionWatcher();
    ConnectionWatcher(const ConnectionWatcher&) = delete;
    ConnectionWatcher& operator=(const ConnectionWatcher&) = delete;

    // Follows the store in home (see DeviceStore).
    void Watch(const std::string& home);
    // The connected device, or null.
    std::shared_ptr<const Connection> Current();

private:
    void Revalidate();
    void Unmap();

    std::mutex m_mutex;
    std::string m_home;
    const uint64_t* m_generation = nullptr; // mapped; null while the file is missing
    dev_t m_dev = 0;
    ino_t m_ino = 0;
    int64_t m_lastCheckMs = 0;
    bool m_haveSeen = false;
    uint64_t m_seen = 0;
    std::shared_ptr<const Connection> m_current;
};

} // namespace tervane::devsim
