// Runs are exclusive per data directory: whoever runs jobs holds an advisory lock on
// "<data dir>/run.lock", so the GUI and any number of command-line launchers never run at once
// on the same job files. The lock dies with the process, so a crash never leaves it stuck.
#pragma once

#include <string>

namespace tervane::engine {

enum class RunLockResult
{
    Acquired,
    Busy,  // another run holds the lock
    Failed // the lock file could not be opened or created
};

class RunLock final
{
public:
    RunLock() = default;
    ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // Takes the lock without waiting. dataDir may or may not end with '/'.
    RunLockResult Acquire(const std::string& dataDir);
    void Release();
    bool Held() const { return m_fd >= 0; }

    static std::string LockFilePath(const std::string& dataDir);

private:
    int m_fd = -1;
};

} // namespace tervane::engine
