// PC to device: the content goes to a temporary device file beside the destination; only a
// complete copy of the right size replaces the old destination (which goes to the device
// recycle folder when the job keeps deleted files).
#include "engine/transfer.h"

#include "common/path_names.h"
#include "common/sleeper.h"
#include "device/device_fs.h"
#include "device/rapi_func.h"
#include "device/wide_text.h"
#include "engine/file_times.h"
#include "engine/transfer_support.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tervane::engine {

namespace {

constexpr uint32_t kRetryWaitMs = 200;
constexpr uint32_t kCreateWaitMs = 100;
constexpr uint32_t kRestartWaitMs = 200;
constexpr uint32_t kConnectCheckWaitMs = 500;
constexpr int kConnectChecks = 20;
constexpr int kCreateAttempts = 3;
constexpr int kWriteAttempts = 3;
constexpr int kSizeReads = 3;
constexpr int kDeleteAttempts = 3;
// What a device that cannot take a file's time answers a set-time call with.
constexpr ce::DWORD kErrorNotSupported = 50;

// The source as it was when the copy opened it: same size, last-write and change times.
bool SamePcState(int fd, const struct stat& before)
{
    struct stat after
    {
    };
    return ::fstat(fd, &after) == 0 && after.st_size == before.st_size &&
           after.st_mtim.tv_sec == before.st_mtim.tv_sec &&
           after.st_mtim.tv_nsec == before.st_mtim.tv_nsec &&
           after.st_ctim.tv_sec == before.st_ctim.tv_sec &&
           after.st_ctim.tv_nsec == before.st_ctim.tv_nsec;
}

int32_t Percent(uint64_t copied, uint64_t size)
{
    return static_cast<int32_t>(std::min<uint64_t>(100, copied / (size / 100)));
}

bool ReadDeviceSize(device::TRapiFunc& api, ce::HANDLE file, uint64_t& size)
{
    ce::DWORD high = 0;
    const ce::DWORD low = api.CeGetFileSize(file, &high);
    if (low == 0xFFFFFFFFu)
        return false;
    size = (static_cast<uint64_t>(high) << 32) | low;
    return true;
}

// Restarts the connection before a large copy and waits for the device to answer again.
int32_t RestartConnection(RunContext& context)
{
    PacingWait(kRestartWaitMs, context);
    if (!context.Api.ReStart())
        return trOpenPC;
    for (int check = 0; check < kConnectChecks; ++check) {
        if (context.Api.FConnect())
            return trOk;
        SafeWait(kConnectCheckWaitMs, context.Sleeper);
    }
    return trRapiRestart;
}

// Writes one chunk, retrying a failed or empty write; trOk, trWriteCE or trStopped.
int32_t WriteChunk(RunContext& context, ce::HANDLE file, const char* data, ce::DWORD size)
{
    int attempts = 0;
    while (size > 0) {
        ce::DWORD written = 0;
        const bool ok = context.Api.CeWriteFile(file, data, size, &written, nullptr) != 0;
        ++attempts;
        if (context.Stop.load())
            return trStopped;
        if (ok && written > 0) {
            written = std::min(written, size);
            data += written;
            size -= written;
            attempts = 0;
            continue;
        }
        if (attempts >= kWriteAttempts)
            return trWriteCE;
        SafeWait(kRetryWaitMs, context.Sleeper);
    }
    return trOk;
}

// Creates (or replaces) a device file for writing that carries the archive attribute from the
// start, as a copied file ends up.
ce::HANDLE CreateArchiveFile(device::TRapiFunc& api, const std::string& path)
{
    std::u16string wide;
    if (!device::ToWidePath(path, wide))
        return ce::INVALID_HANDLE_VALUE;
    return api.CeCreateFile(wide.c_str(), ce::GENERIC_WRITE, ce::FILE_SHARE_READ, nullptr,
                            ce::CREATE_ALWAYS, ce::FILE_ATTRIBUTE_ARCHIVE, nullptr);
}

// Deletes a file the copy made itself, retrying: listings leave temporary names alone, so a file
// left behind now would stay for good.
void DeleteOwnFile(RunContext& context, const std::string& path)
{
    for (int attempt = 0; attempt < kDeleteAttempts; ++attempt) {
        if (device::DeviceDeleteFile(context.Api, path) || !device::DeviceExists(context.Api, path))
            return;
        SafeWait(kRetryWaitMs, context.Sleeper);
    }
}

// Puts the finished temporary file in place of the destination. A destination that was missing
// before the copy takes the new name directly; a move never replaces, so a name taken meanwhile
// makes way as an existing destination does.
int32_t Replace(RunContext& context, const std::string& temporary, const std::string& ceDest,
                bool ceRecycle, const std::string& ceRecycleFolder, bool destExisted)
{
    device::TRapiFunc& api = context.Api;
    if (!destExisted && device::DeviceMoveFile(api, temporary, ceDest))
        return trOk;
    const ce::DWORD attributes = device::DeviceAttributes(api, ceDest);
    const bool destExists = attributes != ce::INVALID_FILE_ATTRIBUTES;
    if (!destExisted && !destExists)
        return trWriteCE; // the move above failed with nothing in the way
    if (destExists && (attributes & ce::FILE_ATTRIBUTE_DIRECTORY) != 0)
        return trOpenCE; // a folder took the name while the file was copied
    std::string backup;
    if (destExists) {
        if (ceRecycle) {
            if (!CeDeleteFileProc(ceDest, api, {false, true, ceRecycleFolder}))
                return trWriteCE;
            // Where the old file went, to bring it back should the new one not take its place.
            backup = common::JoinDevicePath(ceRecycleFolder, common::DeviceFileName(ceDest));
        } else {
            backup = DeviceSetAsidePath(ceDest);
            device::DeviceSetAttributes(api, ceDest, ce::FILE_ATTRIBUTE_ARCHIVE);
            device::DeviceDeleteFile(api, backup);
            if (!device::DeviceMoveFile(api, ceDest, backup))
                return trWriteCE;
        }
    }
    if (!device::DeviceMoveFile(api, temporary, ceDest)) {
        if (!backup.empty())
            device::DeviceMoveFile(api, backup, ceDest);
        return trWriteCE;
    }
    if (!backup.empty() && !ceRecycle)
        DeleteOwnFile(context, backup);
    return trOk;
}

// The time a device that keeps its own times gave the copy, read once the copy is in place; zero
// when it cannot be read or the file is not the copy's size (the next run then compares times).
ce::FILETIME OwnDeviceTime(device::TRapiFunc& api, const std::string& ceDest, uint64_t size)
{
    device::DeviceEntry entry;
    if (!device::DeviceFileEntry(api, ceDest, entry) || entry.Size != size)
        return {};
    return entry.LastWriteTime;
}

} // namespace

bool CopyToCE(const std::string& pcSource, const std::string& ceDest, bool ceRecycle,
              const std::string& ceRecycleFolder, RunContext& context, bool destMayExist)
{
    device::TRapiFunc& api = context.Api;
    context.LastError = trOk;
    const auto fail = [&](int32_t code) {
        context.LastError = code;
        return false;
    };

    // An existing destination proves that its folder is there, and so does an earlier copy of
    // this run into it: such a folder is made again only should the file not be created.
    const ce::DWORD destAttributes =
        destMayExist ? device::DeviceAttributes(api, ceDest) : ce::INVALID_FILE_ATTRIBUTES;
    const bool destExisted = destAttributes != ce::INVALID_FILE_ATTRIBUTES;
    const std::string folder = common::DeviceParentFolder(ceDest);
    const bool folderKnown =
        !folder.empty() && (destExisted || context.DeviceFolders.count(folder) != 0);
    if (!folder.empty() && !folderKnown) {
        if (!CeForceDirectories(folder, api))
            return fail(trMakeDir);
        context.DeviceFolders.insert(folder);
    }
    if (destExisted && (destAttributes & ce::FILE_ATTRIBUTE_DIRECTORY) != 0)
        return fail(trOpenCE);

    PcFd source(::open(pcSource.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source.Valid())
        return fail(trOpenPC);
    struct stat info
    {
    };
    if (::fstat(source.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return fail(trOpenPC);
    const auto size = static_cast<uint64_t>(info.st_size);
    // The device counts sizes in 32 bits: refused before the first byte, not streamed until the
    // device gives up.
    if (size > kMaxDeviceFileBytes)
        return fail(trTooLarge);

    if (size > kRestartAboveBytes) {
        const int32_t code = RestartConnection(context);
        if (code != trOk)
            return fail(code);
    }
    const bool progress = size > kProgressAboveBytes && static_cast<bool>(context.Progress);

    const std::string temporary = DeviceTemporaryPath(ceDest);
    ce::HANDLE created = ce::INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        PacingWait(kCreateWaitMs, context);
        created = CreateArchiveFile(api, temporary);
        if (created != ce::INVALID_HANDLE_VALUE)
            break;
        if (attempt == 0 && folderKnown && !CeForceDirectories(folder, api))
            return fail(trMakeDir); // the folder went away and cannot be made again
        SafeWait(kRetryWaitMs, context.Sleeper);
    }
    CeHandle target(api, created);
    if (!target.Valid())
        return fail(trOpenCE);
    const auto discard = [&](int32_t code) {
        target.Close();
        DeleteOwnFile(context, temporary);
        return fail(code);
    };

    // The times are set once the content is complete: writing would only move them again, and
    // a copy that fails does not keep its file.
    const ce::FILETIME accessed = TimespecToFileTime(info.st_atim);
    const ce::FILETIME written = TimespecToFileTime(info.st_mtim);

    const auto bufferSize = static_cast<size_t>(std::min<uint64_t>(kCeChunkBytes + 1, size + 1));
    std::vector<char>& buffer = context.CopyBuffer;
    try {
        if (buffer.size() < bufferSize)
            buffer.resize(bufferSize);
    } catch (const std::bad_alloc&) {
        return discard(trReadPC);
    }
    const size_t chunk = bufferSize - 1;
    if (progress)
        context.Progress(0);

    int32_t code = trOk;
    uint64_t copied = 0;
    while (copied < size) {
        context.Sleeper.SleepMs(api.PauseMs());
        ssize_t got = ::read(source.Get(), buffer.data(), chunk);
        while (got < 0 && errno == EINTR)
            got = ::read(source.Get(), buffer.data(), chunk);
        if (context.Stop.load()) {
            code = trStopped;
            break;
        }
        if (got <= 0) {
            code = trReadPC;
            break;
        }
        code = WriteChunk(context, target.Get(), buffer.data(), static_cast<ce::DWORD>(got));
        if (code != trOk)
            break;
        copied += static_cast<uint64_t>(got);
        if (progress)
            context.Progress(Percent(copied, size));
    }

    uint64_t deviceSize = 0;
    if (code == trOk) {
        if (!context.DeviceKeepsOwnTimes &&
            api.CeSetFileTime(target.Get(), &written, &accessed, &written) == 0 &&
            api.CeGetLastError() == kErrorNotSupported)
            context.DeviceKeepsOwnTimes = true;
        for (int reads = 0; reads < kSizeReads; ++reads) {
            if (context.Stop.load()) {
                code = trStopped;
                break;
            }
            if (reads > 0)
                PacingWait(kRetryWaitMs, context);
            if (!ReadDeviceSize(api, target.Get(), deviceSize)) {
                code = trSizeMismatch;
                break;
            }
            if (deviceSize != 0)
                break;
        }
    }
    if (progress)
        context.Progress(100);
    // A source written to while it was read gives a mixed or cut-off copy: not used.
    if (code == trOk && !SamePcState(source.Get(), info))
        code = trSourceChanged;
    source.Close();
    if (code != trOk)
        return discard(code);
    if (deviceSize != size)
        return discard(trSizeMismatch);
    target.Close();

    code = Replace(context, temporary, ceDest, ceRecycle, ceRecycleFolder, destExisted);
    if (code != trOk) {
        DeleteOwnFile(context, temporary);
        return fail(code);
    }
    // The file was created with the archive attribute; only read-only is left to copy.
    if ((info.st_mode & S_IWUSR) == 0)
        device::DeviceSetAttributes(api, ceDest,
                                    ce::FILE_ATTRIBUTE_ARCHIVE | ce::FILE_ATTRIBUTE_READONLY);
    context.Landed = {size, deviceSize, false, {}, {}};
    if (context.DeviceKeepsOwnTimes)
        context.Landed.CeTime = OwnDeviceTime(api, ceDest, deviceSize);
    return true;
}

} // namespace tervane::engine
