/*
 * Takes an exclusive flock on the file itself and holds it through an open descriptor, trying
 * again until the locked file is also the one its name leads to.
 */
#include "storage/file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tervane::storage {

namespace {

bool SameFile(int fd, const std::string& path)
{
    struct stat locked{};
    struct stat named{};
    // Device and inode together identify a file; a failed stat, as after a removal, counts as not
    // the same, so Acquire opens the name again.
    return ::fstat(fd, &locked) == 0 && ::stat(path.c_str(), &named) == 0
           && locked.st_dev == named.st_dev && locked.st_ino == named.st_ino;
}

} // namespace

FileLock::~FileLock()
{
    Release();
}

FileLock::Result FileLock::Acquire(const std::string& path, bool createMissing)
{
    // A lock still held from an earlier call on the same path would make the flock below wait for
    // this very object.
    Release();
    const int flags = O_RDONLY | O_CLOEXEC | (createMissing ? O_CREAT : 0);
    for (;;) {
        const int fd = ::open(path.c_str(), flags, 0666);
        if (fd < 0)
            return errno == ENOENT && !createMissing ? Result::Missing : Result::Failed;
        int rc;
        do {
            rc = ::flock(fd, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            ::close(fd);
            return Result::Failed;
        }
        if (SameFile(fd, path)) {
            m_fd = fd;
            return Result::Held;
        }
        ::close(fd); // replaced or removed while we waited: lock what is there now
    }
}

void FileLock::Release()
{
    if (m_fd < 0)
        return;
    ::close(m_fd); // closing the last descriptor releases the lock
    m_fd = -1;
}

} // namespace tervane::storage
