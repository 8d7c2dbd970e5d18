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
constexpr char kShortPrefix[] = ".tervane-";
constexpr char kShortSuffix[] = ".part";
constexpr size_t kPcNameMax = 255;
constexpr uint32_t kSafeWaitStepMs = 20;

std::string HashedName(const std::string& fileName)
{
    uint64_t hash = 1469598103934665603ULL; // FNV-1a
    for (const unsigned char c : fileName) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(kShortPrefix) + hex + kShortSuffix;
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
    m_handle = ce::INVALID_HANDLE_VALUE;
}

bool PcFd::Close()
{
    if (m_fd < 0)
        return true;
    const bool ok = ::close(m_fd) == 0;
    m_fd = -1;
    return ok;
}

std::string TemporaryNameFor(const std::string& fileName, size_t maxNameBytes)
{
    std::string name = "." + fileName + kTempSuffix;
    return name.size() <= maxNameBytes ? name : HashedName(fileName);
}

bool IsTemporaryName(const std::string& fileName)
{
    if (fileName.empty() || fileName.front() != '.')
        return false;
    return EndsWith(fileName, kTempSuffix) ||
           (fileName.rfind(kShortPrefix, 0) == 0 && EndsWith(fileName, kShortSuffix) &&
            fileName.size() == sizeof(kShortPrefix) - 1 + 16 + sizeof(kShortSuffix) - 1);
}

std::string PcTemporaryPath(const std::string& pcDest)
{
    const std::string folder = common::PcParentFolder(pcDest);
    const std::string name = TemporaryNameFor(common::PcFileName(pcDest), kPcNameMax);
    return folder.empty() ? name : common::IncludeTrailingPcSeparator(folder) + name;
}

std::string DeviceTemporaryPath(const std::string& ceDest, const std::string& suffix)
{
    const std::string folder = common::DeviceParentFolder(ceDest);
    const std::string name = common::DeviceFileName(ceDest) + suffix;
    std::string path = common::JoinDevicePath(folder, TemporaryNameFor(name, kPcNameMax));
    std::u16string wide;
    if (!device::ToWidePath(path, wide))
        path = common::JoinDevicePath(folder, HashedName(name));
    return path;
}

bool PcPathExists(const std::string& path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0;
}

bool PcIsDirectory(const std::string& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void RemovePcFile(const std::string& path)
{
    ::unlink(path.c_str());
}

uint32_t SafeWait(uint32_t milliseconds, common::Sleeper& sleeper)
{
    uint32_t waited = 0;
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
