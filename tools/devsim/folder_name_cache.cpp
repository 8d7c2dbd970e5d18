/*
 * Answers path look-ups from folder listings held in memory. Find applies the pending inotify
 * events through Drain, then walks down from the root, taking each folder from the cache or having
 * Keep read and watch it. m_byPath owns the folders; m_byWatch, Parent and Children only point to
 * them, so a folder has to leave through Forget or ForgetAll, which keep these in step. Find takes
 * the mutex, and the private methods rely on it being held.
 */
#include "devsim/folder_name_cache.h"

#include "devsim/device_path.h"
#include "devsim/wide_text.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tervane::devsim {

namespace {

// Plenty for the folders one run works in at a time; each kept folder holds a descriptor and an
// inotify watch, so a process allowed few descriptors keeps fewer folders.
constexpr std::size_t kMaxFolders = 256;
constexpr std::size_t kMinFolders = 16;

// A quarter of the soft descriptor limit, within the two bounds: 400 descriptors allow 100
// folders, 1024 allow 256, and 40 still allow 16.
std::size_t FolderLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kMaxFolders;
    return std::clamp<std::size_t>(static_cast<std::size_t>(limit.rlim_cur / 4), kMinFolders,
                                   kMaxFolders);
}

// Only changes to names and to the folder itself are watched; writes to files do not alter a
// listing and would just fill the queue.
constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

bool IsDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

} // namespace

HostFolder::~HostFolder()
{
    ::close(m_fd);
}

FolderNameCache::~FolderNameCache()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// A failed start is remembered, so later look-ups return Unknown at once without trying inotify
// again.
bool FolderNameCache::Start()
{
    if (m_fd >= 0)
        return true;
    if (m_unavailable)
        return false;
    // Drain reads until nothing is left; without IN_NONBLOCK its last read would wait for the next
    // change with the mutex held.
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    m_unavailable = m_fd < 0;
    m_maxFolders = FolderLimit();
    return !m_unavailable;
}

bool FolderNameCache::Add(Folder& folder, const std::string& name)
{
    const auto [at, added] = folder.ByFolded.emplace(FoldCase(name), name);
    // The same spelling twice is no collision: a file made while Keep reads the folder can be both
    // in the listing and in a queued event.
    return added || at->second == name;
}

void FolderNameCache::Forget(Folder& folder, bool watchGone)
{
    // Each call takes the child out of this list, which is what ends the loop.
    while (!folder.Children.empty())
        Forget(*folder.Children.back(), false);
    if (folder.Parent != nullptr) {
        auto& siblings = folder.Parent->Children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), &folder));
    }
    // With watchGone the kernel has already removed the watch, so there is nothing left to remove.
    if (!watchGone)
        ::inotify_rm_watch(m_fd, folder.Watch);
    m_byWatch.erase(folder.Watch);
    // A copy, because folder.Path is destroyed along with the entry being erased.
    const std::string path = folder.Path;
    m_byPath.erase(path); // destroys folder
}

void FolderNameCache::ForgetAll()
{
    for (const auto& [watch, folder] : m_byWatch)
        ::inotify_rm_watch(m_fd, watch);
    m_byWatch.clear();
    m_byPath.clear();
}

void FolderNameCache::ForgetChildNamed(Folder& folder, const std::string& folded)
{
    for (Folder* child : folder.Children) {
        if (child->Folded == folded) {
            Forget(*child, false);
            // Forget has just changed the list being walked, so the loop must not go on. One match
            // is enough, as a kept folder holds no two names with the same folded form.
            return;
        }
    }
}

void FolderNameCache::Drain()
{
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t bytes = ::read(m_fd, buffer, sizeof buffer);
        if (bytes < 0 && errno == EINTR)
            continue;
        if (bytes <= 0)
            return;
        for (ssize_t at = 0; at < bytes;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Moved on before the event is handled, so that each continue below goes to the next
            // event.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                ForgetAll(); // changes were lost
                continue;
            }
            // Events may still be queued for a folder forgotten earlier, even earlier in this
            // buffer; they are skipped.
            const auto found = m_byWatch.find(event->wd);
            if (found == m_byWatch.end())
                continue;
            Folder& folder = *found->second;
            if (event->mask & (IN_IGNORED | IN_UNMOUNT)) {
                Forget(folder, true);
                continue;
            }
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
                Forget(folder, false);
                continue;
            }
            if (event->len == 0)
                continue;
            const std::string name = event->name;
            const std::string folded = FoldCase(name);
            // Whatever happened to a kept folder's name, the way to it is no longer the one
            // that was checked.
            ForgetChildNamed(folder, folded);
            if (event->mask & (IN_CREATE | IN_MOVED_TO)) {
                if (!Add(folder, name))
                    Forget(folder, false); // names equal but for case: read it afresh
            } else if (event->mask & (IN_DELETE | IN_MOVED_FROM)) {
                const auto kept = folder.ByFolded.find(folded);
                // Erased only if the spelling matches, so the removal of "a" does not take away an
                // entry kept as "A".
                if (kept != folder.ByFolded.end() && kept->second == name)
                    folder.ByFolded.erase(kept);
            }
        }
    }
}

FolderNameCache::Folder* FolderNameCache::Keep(const std::string& path, Folder* parent,
                                               const std::string& name)
{
    // The whole way to the folder is checked to hold no link once, here.
    const int fd = OpenWithoutLinks(path, O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return nullptr;
    // Watching through the descriptor watches the very folder that is read below.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    // Watched before it is read: a change made during the reading is queued and applied by a later
    // Drain instead of being missed.
    const int watch = ::inotify_add_watch(m_fd, self.c_str(), kWatchMask);
    // inotify returns the existing number for a folder it already watches. That watch belongs to
    // the other entry, so it is not removed here.
    if (watch < 0 || m_byWatch.count(watch) != 0) {
        // Not watchable, or kept already under another path: leave it to a fresh read.
        ::close(fd);
        return nullptr;
    }

    auto folder = std::make_unique<Folder>();
    folder->Path = path;
    folder->Name = name;
    folder->Folded = FoldCase(name);
    folder->Watch = watch;
    bool complete = true;
    alignas(dirent64) char buffer[16384];
    while (complete) {
        const ssize_t bytes = ::getdents64(fd, buffer, sizeof buffer);
        if (bytes <= 0) {
            // 0 bytes is the end of the folder; a negative result is an error, and a partial
            // listing must not be kept, since it would report existing names as missing.
            complete = bytes == 0;
            break;
        }
        for (ssize_t at = 0; at < bytes && complete;) {
            const auto* child = reinterpret_cast<const dirent64*>(buffer + at);
            at += child->d_reclen;
            if (!IsDotOrDotDot(child->d_name))
                complete = Add(*folder, child->d_name);
        }
    }
    if (!complete) {
        ::close(fd);
        ::inotify_rm_watch(m_fd, watch);
        return nullptr;
    }
    // From here the HostFolder closes the descriptor; the exits above have to close it themselves.
    folder->Handle = std::make_shared<const HostFolder>(fd);

    if (m_byPath.size() >= m_maxFolders) {
        // The least used folder goes, with the folders below it; the folders of the look-up in
        // progress were used last, so they stay.
        Folder* oldest = nullptr;
        for (const auto& [keptPath, kept] : m_byPath) {
            if (oldest == nullptr || kept->LastUse < oldest->LastUse)
                oldest = kept.get();
        }
        if (oldest != parent)
            Forget(*oldest, false);
    }
    Folder* kept = folder.get();
    kept->Parent = parent;
    if (parent != nullptr)
        parent->Children.push_back(kept);
    m_byWatch[watch] = kept;
    m_byPath[path] = std::move(folder);
    return kept;
}

FolderNameCache::Folder* FolderNameCache::Child(Folder& parent, const std::string& spelling)
{
    // An exact comparison is enough, as the spelling comes from the parent's own listing.
    for (Folder* child : parent.Children) {
        if (child->Name == spelling)
            return child;
    }
    return Keep(parent.Path + '/' + spelling, &parent, spelling);
}

FolderNameCache::Answer FolderNameCache::Find(const std::vector<std::string>& parts,
                                              std::string& hostPath, std::string& name,
                                              std::shared_ptr<const HostFolder>& handle,
                                              bool refresh)
{
    std::lock_guard lock(m_mutex);
    if (parts.empty() || !Start())
        return Answer::Unknown;
    if (refresh)
        Drain();
    const auto root = m_byPath.find(m_root);
    Folder* folder = root != m_byPath.end() ? root->second.get() : Keep(m_root, nullptr);
    for (std::size_t i = 0; folder != nullptr; ++i) {
        folder->LastUse = ++m_uses;
        const auto at = folder->ByFolded.find(FoldCase(parts[i]));
        // The last part is looked up but not opened, so it may be a file, a folder or a link.
        if (i + 1 == parts.size()) {
            name = at == folder->ByFolded.end() ? parts[i] : at->second;
            hostPath = folder->Path + '/' + name;
            // Sharing the handle keeps the descriptor open for the caller even if the folder is
            // forgotten right after the mutex is released.
            handle = folder->Handle;
            return at == folder->ByFolded.end() ? Answer::Missing : Answer::Found;
        }
        if (at == folder->ByFolded.end())
            return Answer::Unknown;
        // Null when the entry is a file, a link or cannot be watched; the loop then ends and the
        // answer is Unknown.
        folder = Child(*folder, at->second);
    }
    return Answer::Unknown;
}

} // namespace tervane::devsim
