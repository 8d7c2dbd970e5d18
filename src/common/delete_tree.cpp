// Emptying and removing a PC folder tree. Works on folder descriptors and never follows a
// symbolic link: a link inside the tree is removed as a link, whatever it points to.
#include "common/text_utils.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tervane::common {

namespace {

constexpr mode_t kOwnerAll = S_IRWXU;

// A folder without owner rights cannot be listed or emptied; a plain folder can. Files keep
// their mode: removing a name needs only the folder's rights, and changing the mode of a file
// would also change every other hard link to it.
void MakeFolderUsable(int parentFd, const char* name, const struct stat& info)
{
    if ((info.st_mode & kOwnerAll) != kOwnerAll)
        fchmodat(parentFd, name, (info.st_mode & 07777) | kOwnerAll, 0);
}

int OpenFolderNoFollow(int parentFd, const char* name)
{
    return openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

std::vector<std::string> EntryNames(int folderFd)
{
    std::vector<std::string> names;
    const int listFd = dup(folderFd);
    if (listFd < 0)
        return names;
    DIR* dir = fdopendir(listFd);
    if (!dir) {
        close(listFd);
        return names;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    return names;
}

// Deletes everything inside the open folder; returns the count of sub-folders left behind.
int DeleteContents(int folderFd)
{
    int failed = 0;
    for (const std::string& name : EntryNames(folderFd)) {
        struct stat info {};
        if (fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(info.st_mode)) {
            // Files, links and anything else: a failed deletion shows up as its folder's failure.
            unlinkat(folderFd, name.c_str(), 0);
            continue;
        }
        MakeFolderUsable(folderFd, name.c_str(), info);
        const int childFd = OpenFolderNoFollow(folderFd, name.c_str());
        if (childFd >= 0) {
            failed += DeleteContents(childFd);
            close(childFd);
        }
        if (unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) != 0)
            ++failed;
    }
    return failed;
}

} // namespace

int CompleteDeleteDirFiles(const std::string& folder, bool removeSelf)
{
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0)
        return removeSelf ? 1 : 0;
    if (!S_ISDIR(info.st_mode)) {
        // A link standing for the folder is not followed: removing the folder removes the link.
        if (removeSelf && unlink(folder.c_str()) != 0)
            return 1;
        return 0;
    }

    MakeFolderUsable(AT_FDCWD, folder.c_str(), info);
    int failed = 0;
    const int folderFd = OpenFolderNoFollow(AT_FDCWD, folder.c_str());
    if (folderFd >= 0) {
        failed += DeleteContents(folderFd);
        close(folderFd);
    }
    if (removeSelf && rmdir(folder.c_str()) != 0)
        ++failed;
    return failed;
}

} // namespace tervane::common
