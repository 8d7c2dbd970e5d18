/*
 * Builds and recognises the names copies use for their own files, and holds the handle wrappers,
 * PC file checks and waits that go with them. The name builders and TemporaryKindOf share the
 * prefix and suffix constants, so changing one means that files left under the old names are no
 * longer recognised. A name that does not fit falls back to a hash, from which the original cannot
 * be recovered.
 */
#include "engine/transfer_support.h"

#include "common/path_names.h"
#include "common/sleeper.h"
#include "device/rapi_func.h"
#include "device/wide_text.h"
#include "engine/run_context.h"
#include "engine/transfer.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace tervane::engine {

namespace {

constexpr char kTempSuffix[] = ".tervane-part";
constexpr char kSetAsideSuffix[] = ".tervane-old";
constexpr char kShortPrefix[] = ".tervane-";
constexpr char kShortSuffix[] = ".part";
constexpr char kShortSetAsideSuffix[] = ".old";
constexpr size_t kPcNameMax = 255;
constexpr uint32_t kSafeWaitStepMs = 20;

// The same name gives the same hash, so a later run arrives at the same path. The length is fixed:
// 9 prefix bytes, 16 hex digits and 5 for ".part" make 30.
std::string HashedName(const std::string& fileName, const char* suffix = kShortSuffix)
{
    uint64_t hash = 1469598103934665603ULL; // FNV-1a
    for (const unsigned char c : fileName) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(kShortPrefix) + hex + suffix;
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

void CeHandle::Close()
{
    if (Valid())
        m_api.CeCloseHandle(m_handle);
    // Marks the handle as closed so that the destructor does not close it again.
    m_handle = ce::INVALID_HANDLE_VALUE;
}

bool PcFd::Close()
{
    if (m_fd < 0)
        return true;
    const bool ok = ::close(m_fd) == 0;
    // Cleared even when close fails, since the number may already belong to another file. A second
    // Close then returns true, so only the first call reports the error.
    m_fd = -1;
    return ok;
}

std::string TemporaryNameFor(const std::string& fileName, size_t maxNameBytes)
{
    // Adds 14 bytes, so with a limit of 255 a name of up to 241 bytes keeps its readable form.
    std::string name = "." + fileName + kTempSuffix;
    return name.size() <= maxNameBytes ? name : HashedName(fileName);
}

bool IsHashedName(const std::string& fileName, const std::string& suffix)
{
    // Checks the prefix, suffix and total length; the 16 characters between need not be hex
    // digits.
    return fileName.rfind(kShortPrefix, 0) == 0 && EndsWith(fileName, suffix) &&
           fileName.size() == sizeof(kShortPrefix) - 1 + 16 + suffix.size();
}

TemporaryKind TemporaryKindOf(const std::string& fileName)
{
    if (fileName.empty() || fileName.front() != '.')
        return TemporaryKind::None;
    if (EndsWith(fileName, kTempSuffix) || IsHashedName(fileName, kShortSuffix))
        return TemporaryKind::Staging;
    if (EndsWith(fileName, kSetAsideSuffix) || IsHashedName(fileName, kShortSetAsideSuffix))
        return TemporaryKind::SetAside;
    return TemporaryKind::None;
}

bool IsTemporaryName(const std::string& fileName)
{
    return TemporaryKindOf(fileName) != TemporaryKind::None;
}

std::string SetAsideOriginal(const std::string& fileName)
{
    const size_t suffix = sizeof(kSetAsideSuffix) - 1;
    if (TemporaryKindOf(fileName) != TemporaryKind::SetAside ||
        !EndsWith(fileName, kSetAsideSuffix) || fileName.size() <= suffix + 1)
        return {};
    // For ".a.txt.tervane-old" this takes 18 - 12 - 1 = 5 characters from index 1, giving "a.txt".
    return fileName.substr(1, fileName.size() - suffix - 1);
}

std::string PcTemporaryPath(const std::string& pcDest)
{
    const std::string folder = common::PcParentFolder(pcDest);
    const std::string name = TemporaryNameFor(common::PcFileName(pcDest), kPcNameMax);
    return folder.empty() ? name : common::IncludeTrailingPcSeparator(folder) + name;
}

std::string DeviceTemporaryPath(const std::string& ceDest)
{
    const std::string folder = common::DeviceParentFolder(ceDest);
    const std::string name = common::DeviceFileName(ceDest);
    std::string path = common::JoinDevicePath(folder, TemporaryNameFor(name, kPcNameMax));
    std::u16string wide;
    // The conversion serves only as a test of the path; wide is not used afterwards.
    if (!device::ToWidePath(path, wide))
        path = common::JoinDevicePath(folder, HashedName(name));
    return path;
}

std::string DeviceSetAsidePath(const std::string& ceDest)
{
    const std::string folder = common::DeviceParentFolder(ceDest);
    const std::string name = common::DeviceFileName(ceDest);
    std::string path = common::JoinDevicePath(folder, "." + name + kSetAsideSuffix);
    std::u16string wide;
    if (path.size() - folder.size() > kPcNameMax || !device::ToWidePath(path, wide))
        path = common::JoinDevicePath(folder, HashedName(name, kShortSetAsideSuffix));
    return path;
}

bool PcPathExists(const std::string& path)
{
    struct stat info
    {
    };
    // lstat does not follow links, so a dangling symbolic link still counts as existing.
    return ::lstat(path.c_str(), &info) == 0;
}

bool PcIsDirectory(const std::string& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

uint64_t PcFileSize(const std::string& path)
{
    struct stat info
    {
    };
    // Folders and other non-regular files get the same answer as an unreadable path.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return storage::kUnknownSize;
    return static_cast<uint64_t>(info.st_size);
}

void RemovePcFile(const std::string& path)
{
    ::unlink(path.c_str());
}

uint32_t SafeWait(uint32_t milliseconds, common::Sleeper& sleeper)
{
    uint32_t waited = 0;
    // Sleeps in whole steps: a request for 50 ms sleeps three times and returns 60.
    while (waited < milliseconds) {
        sleeper.SleepMs(kSafeWaitStepMs);
        waited += kSafeWaitStepMs;
    }
    return waited;
}

void PacingWait(uint32_t milliseconds, RunContext& context)
{
    if (context.Api.PauseMs() > 0)
        SafeWait(milliseconds, context.Sleeper);
}

} // namespace tervane::engine
