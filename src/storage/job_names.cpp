/*
 * Decides whether a job name may be used, first from its text and then from what the device folder
 * holds and accepts. CheckJobName takes the cheap refusals first and leaves CanCreateJobFile for
 * last, since that one creates an empty file and removes it again. An accepted name is not
 * reserved, so a file can still appear under it afterwards.
 */
#include "storage/job_names.h"

#include "common/text_utils.h"
#include "storage/job_folder.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace tervane::storage {

namespace {

namespace fs = std::filesystem;

// The characters the user is told about.
constexpr const char* kForbiddenCharacters = "*<>[]=+\"\\/,.:;";

// Anything that would not be one plain file name in the device folder.
bool IsUnsafeFileName(const std::string& name)
{
    if (name == "." || name == "..")
        return true;
    // Read as unsigned: where char is signed, the bytes of a UTF-8 letter would be negative, count
    // as below 0x20 and be refused.
    for (unsigned char c : name) {
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

bool HasForbiddenCharacter(const std::string& name)
{
    return name.find_first_of(kForbiddenCharacters) != std::string::npos;
}

// The job file can be created, and so can its longest companion name.
bool CanCreateJobFile(const std::string& deviceFolder, const std::string& name)
{
    const long nameMax = ::pathconf(deviceFolder.empty() ? "." : deviceFolder.c_str(),
                                    _PC_NAME_MAX);
    // Counted in bytes, not letters: with a limit of 255, ".lastrecord" leaves 244 for the name. A
    // limit of -1 (unknown) skips this test.
    const size_t longest = name.size() + std::strlen(kLastRecordExtension);
    if (nameMax > 0 && longest > static_cast<size_t>(nameMax))
        return false;
    const std::string path = JobFilePath(deviceFolder, name);
    // O_EXCL fails on a file that already exists, so the unlink below is not reached for an
    // existing job.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(path.c_str());
    return true;
}

} // namespace

bool SameJobName(const std::string& name, const std::string& other)
{
    return common::SameTextAsciiNoCase(name, other);
}

bool JobNameExists(const std::string& deviceFolder, const std::string& name)
{
    const std::string fileName = name + kJobFileExtension;
    std::error_code ec;
    // An error while opening or stepping ends the loop, so a missing folder holds no job.
    for (fs::directory_iterator it(deviceFolder, ec), end; !ec && it != end; it.increment(ec)) {
        if (common::SameTextAsciiNoCase(it->path().filename().string(), fileName))
            return true;
    }
    return false;
}

int32_t CheckJobName(const std::string& deviceFolder, const std::string& name,
                     const std::string& currentName)
{
    // Must come first: JobNameExists would find the job's own file and refuse it.
    if (!currentName.empty() && SameJobName(name, currentName))
        return 0;
    if (name.empty())
        return kMsgJobNameEmpty;
    if (IsUnsafeFileName(name))
        return kMsgJobNameInvalid;
    if (JobNameExists(deviceFolder, name))
        return kMsgJobNameExists;
    if (HasForbiddenCharacter(name) || !CanCreateJobFile(deviceFolder, name))
        return kMsgJobNameInvalid;
    return 0;
}

} // namespace tervane::storage
