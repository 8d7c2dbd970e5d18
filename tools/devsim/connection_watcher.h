// Follows the state file so that every call sees the current connection. The check is one
// stat per call; the file is re-read only when it was replaced. The watcher keeps the file it
// read open, so a replaced file can never come back under the same inode number unnoticed.
#pragma once

#include "device_store.h"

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

    bool IsStorageCard(const std::string& topLevelName) const;
};

class ConnectionWatcher final
{
public:
    ConnectionWatcher() = default;
    ~ConnectionWatcher();
    ConnectionWatcher(const ConnectionWatcher&) = delete;
    ConnectionWatcher& operator=(const ConnectionWatcher&) = delete;

    void Watch(const std::string& statePath);
    // The connected device, or null.
    std::shared_ptr<const Connection> Current();

private:
    void Forget();

    std::mutex m_mutex;
    std::string m_path;
    int m_fd = -1;
    dev_t m_dev = 0;
    ino_t m_ino = 0;
    std::shared_ptr<const Connection> m_current;
};

} // namespace tervane::devsim
