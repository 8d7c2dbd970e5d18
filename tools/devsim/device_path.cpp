/*
 * Maps a device path to a host path and its file information, trying the cheaper ways first.
 * SplitDevicePath cuts and checks the text; ResolveDevicePath then asks the connection's kept
 * folder names, next tries the whole path in one kernel call, and last walks it part by part.
 * Links are left to the walk, which checks each one against the root through StaysInsideRoot. A
 * missing last component is still an Ok result, with Exists false and the host path it would have.
 */
#include "devsim/device_path.h"

#include "device/ce_api.h"
#include "devsim/folder_name_cache.h"
#include "devsim/wide_text.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#endif

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace tervane::devsim {

namespace {

bool IsRefusedChar(unsigned char c, bool allowWildcards)
{
    // The unsigned type matters: UTF-8 bytes from 0x80 up pass here, but as negative chars they
    // would fall below 0x20 and be refused.
    if (c < 0x20 || c == 0x7F)
        return true;
    switch (c) {
    case '<':
    case '>':
    case ':':
    case '"':
    case '|':
    case '\\':
    case '/':
        return true;
    case '*':
    case '?':
        return !allowWildcards;
    default:
        return false;
    }
}

bool IsValidComponent(const std::string& part, bool allowWildcards)
{
    for (char c : part) {
        if (IsRefusedChar(static_cast<unsigned char>(c), allowWildcards))
            return false;
    }
    return true;
}

enum class ChildStatus
{
    Found,
    Missing,
    // The name is a link that leads out of the root, or one whose target cannot be reached.
    Refused,
};

// The first name in dir, in host order, equal to folded without regard to case.
bool ScanFolder(DIR* dir, const std::string& folded, std::string& found)
{
    while (const dirent* child = ::readdir(dir)) {
        if (EqualsFolded(child->d_name, folded)) {
            found = child->d_name;
            return true;
        }
    }
    return false;
}

// Looks for name in folder: the exact spelling first, else a name equal without regard to
// case (the first in host order).
ChildStatus FindChild(const Connection& connection, const std::string& folder,
                      const std::string& name, HostEntry& entry)
{
    std::string found = name;
    struct stat info;
    // lstat describes a link itself; stat would follow it before the root check below.
    if (::lstat((folder + '/' + name).c_str(), &info) != 0) {
        DIR* dir = ::opendir(folder.c_str());
        if (dir == nullptr)
            return ChildStatus::Missing;
        const bool matched = ScanFolder(dir, FoldCase(name), found);
        ::closedir(dir);
        // The second lstat fetches the information under the spelling found, and also covers an
        // entry removed since the scan.
        if (!matched || ::lstat((folder + '/' + found).c_str(), &info) != 0)
            return ChildStatus::Missing;
    }
    entry.HostPath = folder + '/' + found;
    entry.Name = found;
    entry.IsLink = S_ISLNK(info.st_mode);
    if (entry.IsLink) {
        // The root check comes before stat follows the link. That stat then overwrites info, so
        // Info describes the target while HostPath and Name still give the link.
        if (!StaysInsideRoot(connection, entry.HostPath) ||
            ::stat(entry.HostPath.c_str(), &info) != 0)
            return ChildStatus::Refused;
    }
    entry.Info = info;
    entry.Exists = true;
    return ChildStatus::Found;
}

// The same scan straight on a folder descriptor, without the buffer a DIR stream allocates.
// False when the folder could not be read.
bool ScanFolderFd(int dirFd, const std::string& folded, std::string& found, bool& matched)
{
    // The kernel writes whole dirent64 records into this buffer, so it needs their alignment.
    alignas(dirent64) char buffer[16384];
    matched = false;
    for (;;) {
        const ssize_t bytes = ::getdents64(dirFd, buffer, sizeof buffer);
        if (bytes < 0)
            return false;
        if (bytes == 0)
            return true;
        // Records vary in length, so each step advances by the record's own d_reclen.
        for (ssize_t at = 0; at < bytes;) {
            const auto* child = reinterpret_cast<const dirent64*>(buffer + at);
            if (EqualsFolded(child->d_name, folded)) {
                found = child->d_name;
                matched = true;
                return true;
            }
            at += child->d_reclen;
        }
    }
}

enum class FastStatus
{
    Resolved, // entry is filled in, as the walk below would have filled it
    Walk,     // links, other spellings on the way or no kernel support: walk part by part
};

// The common case in a few system calls whatever the depth: every folder on the way spelled
// exactly and no link anywhere. A missing last name is looked up in its folder without regard
// to case.
FastStatus ResolveExactly(const Connection& connection, const std::vector<std::string>& parts,
                          HostEntry& entry)
{
    // Starts from the resolved root, since a link within the root's own path would make the
    // link-free open fail each time.
    std::string path = connection.RootReal;
    for (const std::string& part : parts) {
        path += '/';
        path += part;
    }
    const std::string& name = parts.back();
    struct stat info;
    // O_PATH needs no read permission on the entry. Together with O_NOFOLLOW it opens a final link
    // itself instead of failing, which is why the link test below is still needed.
    const int fd = OpenWithoutLinks(path, O_PATH | O_NOFOLLOW);
    if (fd >= 0) {
        const bool statted = ::fstat(fd, &info) == 0;
        ::close(fd);
        if (!statted || S_ISLNK(info.st_mode))
            return FastStatus::Walk;
        entry.HostPath = std::move(path);
        entry.Name = name;
        entry.Info = info;
        entry.Exists = true;
        entry.IsTopLevel = parts.size() == 1;
        return FastStatus::Resolved;
    }
    // ENOENT may mean only another spelling of the last name. Other errors, such as a link on the
    // way or ENOSYS, go to the walk.
    if (errno != ENOENT)
        return FastStatus::Walk;

    // Cuts off the last name and its slash: "/srv/dev/Docs/a.txt" has 19 characters, less 5 for
    // the name and 1 for the slash leaves 13, "/srv/dev/Docs".
    std::string folder = path.substr(0, path.size() - name.size() - 1);
    const int dirFd = OpenWithoutLinks(folder, O_RDONLY | O_DIRECTORY);
    // Fails when a folder on the way is missing or spelled differently; the walk tells the two
    // apart.
    if (dirFd < 0)
        return FastStatus::Walk;
    std::string found;
    FastStatus status = FastStatus::Resolved;
    bool matched = false;
    if (!ScanFolderFd(dirFd, FoldCase(name), found, matched)) {
        status = FastStatus::Walk;
    } else if (matched) {
        // Asked relative to the open folder, so the answer concerns the same folder that was
        // scanned, even if its path has been renamed since.
        if (::fstatat(dirFd, found.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            S_ISLNK(info.st_mode)) {
            status = FastStatus::Walk;
        } else {
            entry.HostPath = folder + '/' + found;
            entry.Name = std::move(found);
            entry.Info = info;
            entry.Exists = true;
        }
    } else {
        // Nothing matches: the name stays as asked and Exists stays false.
        entry.HostPath = folder + '/' + name;
        entry.Name = name;
    }
    ::close(dirFd);
    entry.IsTopLevel = parts.size() == 1;
    return status;
}

} // namespace

int OpenWithoutLinks(const std::string& path, int flags)
{
#if defined(SYS_openat2) && defined(RESOLVE_NO_SYMLINKS)
    // Zeroed because the kernel refuses the call when fields such as mode hold a value the flags
    // do not use.
    open_how how{};
    how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how));
#else
    (void)path;
    (void)flags;
    // Any errno but ENOENT sends ResolveExactly to the walk, so look-ups still work without this
    // system call.
    errno = ENOSYS;
    return -1;
#endif
}

bool SplitDevicePath(const std::string& path, bool wildcardLeaf, std::vector<std::string>& parts)
{
    parts.clear();
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = path.size();
        // Skips empty parts and single dots: "\Docs\\.\a.txt" gives "Docs" and "a.txt". A path of
        // separators alone gives no parts, which ResolveDevicePath takes as the root.
        if (end > start && !(end - start == 1 && path[start] == '.'))
            parts.emplace_back(path, start, end - start);
        start = end + 1;
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Wildcards pass in the last part only: with wildcardLeaf, "\Docs\*.txt" is accepted and
        // "\D*\a.txt" is not. On false, parts still holds the split text.
        if (parts[i] == ".." || !IsValidComponent(parts[i], wildcardLeaf && i + 1 == parts.size()))
            return false;
    }
    return true;
}

bool ToDeviceName(const std::string& name, std::u16string& wide)
{
    // The length limit counts UTF-16 units after conversion, not the bytes of the host name.
    return name != "." && name != ".." && IsValidComponent(name, false) &&
           Utf8ToWide(name, wide) && wide.size() < static_cast<std::size_t>(ce::MAX_PATH);
}

bool StaysInsideRoot(const Connection& connection, const std::string& hostPath)
{
    char real[PATH_MAX];
    // realpath needs an existing target, so a dangling link counts as outside.
    if (::realpath(hostPath.c_str(), real) == nullptr)
        return false;
    const std::string resolved = real;
    const std::string& root = connection.RootReal;
    // The character after the prefix must be a slash: with root "/srv/dev", "/srv/dev/a" is inside
    // but "/srv/device" is not. A root of "/" already ends in the slash, so it is excepted.
    return resolved == root ||
           (resolved.size() > root.size() && resolved.compare(0, root.size(), root) == 0 &&
            (resolved[root.size()] == '/' || root == "/"));
}

ResolveStatus ResolveDevicePath(const Connection& connection, const std::string& devicePath,
                                bool wildcardLeaf, HostEntry& entry, LookUp lookUp)
{
    // Clears what an earlier look-up left, since the paths below set only the fields that differ
    // from the defaults.
    entry = HostEntry();
    std::vector<std::string> parts;
    if (!SplitDevicePath(devicePath, wildcardLeaf, parts))
        return ResolveStatus::Invalid;
    std::string folder = connection.RootReal;
    if (parts.empty()) {
        entry.HostPath = folder;
        entry.IsRoot = true;
        entry.Exists = ::stat(folder.c_str(), &entry.Info) == 0;
        return entry.Exists ? ResolveStatus::Ok : ResolveStatus::ParentMissing;
    }
    if (lookUp != LookUp::Direct && connection.Names) {
        std::string hostPath;
        std::string name;
        // Inside this block, folder is the open folder holding the entry and hides the host path
        // string of the same name.
        std::shared_ptr<const HostFolder> folder;
        const auto answer = connection.Names->Find(parts, hostPath, name, folder,
                                                   lookUp == LookUp::KeptNames);
        // This answer is taken as final, with no look at the host.
        if (answer == FolderNameCache::Answer::Missing) {
            entry.HostPath = std::move(hostPath);
            entry.Name = std::move(name);
            entry.Folder = std::move(folder);
            entry.IsTopLevel = parts.size() == 1;
            return ResolveStatus::Ok;
        }
        struct stat info;
        // A kept name is confirmed against the host through the open folder. An entry that has
        // gone or is a link falls through to the slower ways.
        if (answer == FolderNameCache::Answer::Found &&
            ::fstatat(folder->Fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISLNK(info.st_mode)) {
            entry.HostPath = std::move(hostPath);
            entry.Name = std::move(name);
            entry.Folder = std::move(folder);
            entry.Info = info;
            entry.Exists = true;
            entry.IsTopLevel = parts.size() == 1;
            return ResolveStatus::Ok;
        }
        // Links, and what the kept names cannot tell, are resolved on the host.
    }
    if (ResolveExactly(connection, parts, entry) == FastStatus::Resolved)
        return ResolveStatus::Ok;
    // ResolveExactly may have set IsTopLevel before giving up, so the walk starts from a blank
    // entry.
    entry = HostEntry();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        HostEntry child;
        const ChildStatus status = FindChild(connection, folder, parts[i], child);
        // A refused link ends the look-up wherever it stands on the path, not only in the last
        // part.
        if (status == ChildStatus::Refused)
            return ResolveStatus::Invalid;
        if (last) {
            if (status == ChildStatus::Missing) {
                child.HostPath = folder + '/' + parts[i];
                child.Name = parts[i];
            }
            entry = child;
            entry.IsTopLevel = parts.size() == 1;
            return ResolveStatus::Ok;
        }
        // Info describes a link's target, so a link to a folder inside the root can be passed
        // through. A file in the middle of the path counts as a missing parent.
        if (status == ChildStatus::Missing || !S_ISDIR(child.Info.st_mode))
            return ResolveStatus::ParentMissing;
        // Carries the spelling found on the host, so the next part is looked up in the real
        // folder.
        folder = child.HostPath;
    }
    return ResolveStatus::Invalid; // not reached
}

uint32_t AttributesOf(const Connection& connection, const struct stat& info, bool isTopLevel,
                      const std::string& name)
{
    uint32_t attributes = S_ISDIR(info.st_mode) ? ce::FILE_ATTRIBUTE_DIRECTORY
                                                : ce::FILE_ATTRIBUTE_ARCHIVE;
    // Only the owner's bit counts, not whether this process may write: a file with mode 0444 is
    // archive plus read-only.
    if ((info.st_mode & S_IWUSR) == 0)
        attributes |= ce::FILE_ATTRIBUTE_READONLY;
    // The directory test keeps a plain file that has a storage card's name from being marked as
    // one.
    if (isTopLevel && S_ISDIR(info.st_mode) && connection.IsStorageCard(name))
        attributes |= ce::FILE_ATTRIBUTE_TEMPORARY;
    return attributes;
}

} // namespace tervane::devsim
