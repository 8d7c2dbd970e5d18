/*
 * Writes go through one descriptor to a uniquely named temporary file, and a rename at the end
 * makes them the target. The constructor opens that file, Write may be called repeatedly, and
 * Commit ends the sequence. A failure at any step sticks in m_failed, so callers may ignore single
 * results and look only at Commit.
 */
#include "storage/replace_file.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tervane::storage {

namespace {

std::atomic<unsigned> g_tempCounter{0};

// A fresh file beside path; the umask applies to its mode as to any new file.
int CreateTempBeside(const std::string& path, std::string& tempPath)
{
    // Only a name that is already taken leads to another try; any other error returns at once with
    // errno still set.
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = path + ".tmp" + std::to_string(::getpid()) + "-" +
                   std::to_string(g_tempCounter.fetch_add(1));
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

WriteCall SystemWrite()
{
    return [](int fd, const char* data, std::size_t size) -> std::ptrdiff_t {
        return ::write(fd, data, size);
    };
}

bool WriteFully(int fd, std::string_view data, const WriteCall& write)
{
    // Empty data succeeds without a call to write.
    while (!data.empty()) {
        const std::ptrdiff_t written = write(fd, data.data(), data.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        // A short write is continued: if 4 of 10 bytes were taken, the next call gets the
        // remaining 6.
        data.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

ReplacingFile::ReplacingFile(std::string path, WriteCall write)
    : m_path(std::move(path)), m_write(std::move(write))
{
    m_fd = CreateTempBeside(m_path, m_tempPath);
    m_failed = m_fd < 0;
}

ReplacingFile::~ReplacingFile()
{
    Discard();
}

bool ReplacingFile::Write(std::string_view data)
{
    if (!m_failed && !WriteFully(m_fd, data, m_write))
        m_failed = true;
    return !m_failed;
}

bool ReplacingFile::Commit()
{
    if (m_failed) {
        Discard();
        return false;
    }
    // The mode is copied before the rename, so the target name never shows the new content with
    // the temporary file's permissions.
    struct stat old{};
    if (::stat(m_path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(m_fd, old.st_mode & 07777);
    // The data must be on disk before the rename, or a crash could leave the target name on an
    // incomplete file.
    bool ok = ::fsync(m_fd) == 0;
    // close stands first in the expression so that it also runs after a failed fsync.
    ok = ::close(m_fd) == 0 && ok;
    m_fd = -1;
    ok = ok && ::rename(m_tempPath.c_str(), m_path.c_str()) == 0;
    m_failed = !ok;
    // With the path emptied, the destructor's Discard has nothing left to unlink.
    if (ok)
        m_tempPath.clear();
    else
        Discard();
    return ok;
}

void ReplacingFile::Discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.empty()) {
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
    m_failed = true;
}

bool ReplaceFileContent(const std::string& path, std::string_view content)
{
    ReplacingFile file(path);
    file.Write(content);
    return file.Commit();
}

} // namespace tervane::storage
