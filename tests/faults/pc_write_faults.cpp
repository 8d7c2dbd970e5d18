/*
 * Replaces write and opendir for the whole program: each call first asks whether an armed fault
 * applies and otherwise goes on to the next definition. The arming functions fill global state
 * that these hooks read without a lock, hence they belong between runs. A matrix can count one
 * run's writes first, then repeat it with failAt from 1 to that count.
 */
#include "pc_write_faults.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tervane::faults {

namespace {

std::vector<std::string> g_folders; // written only while disarmed
std::atomic<bool> g_armed{false};
std::atomic<int> g_failAt{0};
std::atomic<int> g_count{0};
std::atomic<bool> g_fired{false};
std::string g_unreadable; // written only while disarmed
std::atomic<bool> g_unreadableArmed{false};

// The separator must follow: for "/a/b", "/a/b/c" is below, but "/a/bc" and "/a/b" itself are not.
// Give folders without a trailing slash.
bool Below(const std::string& path, const std::string& folder)
{
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

bool Watched(int fd)
{
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    char link[PATH_MAX];
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    // The kernel reports the resolved path, so watched folders must be free of links. readlink
    // adds no terminating zero, so the length is needed.
    const ssize_t length = ::readlink(proc.c_str(), link, sizeof link);
    if (length <= 0)
        return false;
    const std::string path(link, static_cast<size_t>(length));
    for (const std::string& folder : g_folders) {
        if (Below(path, folder))
            return true;
    }
    return false;
}

void Start(std::vector<std::string> folders, int failAt)
{
    // Disarmed first and armed last, so the hooks ignore the folder list while it is replaced.
    g_armed.store(false);
    g_folders = std::move(folders);
    g_failAt.store(failAt);
    g_count.store(0);
    g_fired.store(false);
    g_armed.store(true);
}

// Decides for one write; true when it is the one to fail.
bool ShouldFail(int fd)
{
    if (!g_armed.load() || !Watched(fd))
        return false;
    // With failAt 3, only the third write fails and a retry goes through; 0 never matches.
    const int number = g_count.fetch_add(1) + 1;
    if (number != g_failAt.load())
        return false;
    g_fired.store(true);
    return true;
}

} // namespace

void ArmPcWriteFault(std::vector<std::string> folders, int failAt)
{
    Start(std::move(folders), failAt);
}

void CountPcWrites(std::vector<std::string> folders)
{
    Start(std::move(folders), 0);
}

void DisarmPcWriteFault()
{
    // The count and the fired flag stay readable.
    g_armed.store(false);
}

void ArmPcFolderFault(std::string folder)
{
    g_unreadableArmed.store(false);
    g_unreadable = std::move(folder);
    g_unreadableArmed.store(true);
}

void DisarmPcFolderFault()
{
    g_unreadableArmed.store(false);
}

bool PcFolderUnreadable(const char* path)
{
    return g_unreadableArmed.load() && path != nullptr && g_unreadable == path;
}

int PcWritesCounted()
{
    return g_count.load();
}

bool PcWriteFaultFired()
{
    return g_fired.load();
}

} // namespace tervane::faults

extern "C" ssize_t write(int fd, const void* data, size_t size)
{
    using WriteFunction = ssize_t (*)(int, const void*, size_t);
    static const auto next = reinterpret_cast<WriteFunction>(::dlsym(RTLD_NEXT, "write"));
    if (tervane::faults::ShouldFail(fd)) {
        // Set after ShouldFail, whose own system calls may change errno.
        errno = ENOSPC;
        return -1;
    }
    return next(fd, data, size);
}

extern "C" DIR* opendir(const char* name)
{
    using OpenDirFunction = DIR* (*)(const char*);
    static const auto next = reinterpret_cast<OpenDirFunction>(::dlsym(RTLD_NEXT, "opendir"));
    if (tervane::faults::PcFolderUnreadable(name)) {
        errno = EACCES;
        return nullptr;
    }
    return next(name);
}
