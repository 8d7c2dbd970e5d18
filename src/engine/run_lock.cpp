/*
 * Holds an exclusive flock through an open descriptor; m_fd is the only state, and -1 means not
 * held.
 */
#include "engine/run_lock.h"

#include "common/path_names.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tervane::engine {

RunLock::~RunLock()
{
    Release();
}

std::string RunLock::LockFilePath(const std::string& dataDir)
{
    return common::IncludeTrailingPcSeparator(dataDir) + "run.lock";
}

RunLockResult RunLock::Acquire(const std::string& dataDir)
{
    // A lock this object still held would make the new descriptor's flock report Busy.
    Release();
    const std::string path = LockFilePath(dataDir);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return RunLockResult::Failed;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Read before close, which may overwrite errno.
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? RunLockResult::Busy : RunLockResult::Failed;
    }
    m_fd = fd;
    return RunLockResult::Acquired;
}

void RunLock::Release()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    // Makes a second Release, such as the destructor's, do nothing.
    m_fd = -1;
}

} // namespace tervane::engine
