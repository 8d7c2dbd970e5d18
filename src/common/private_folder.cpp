#include "common/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

namespace tervane::common {

bool IsPrivateFolder(const std::string& path)
{
    struct stat info
    {
    };
    return !path.empty() && ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

bool MakePrivateFolder(const std::string& path)
{
    ::mkdir(path.c_str(), 0700);
    return IsPrivateFolder(path);
}

} // namespace tervane::common
