// Device to PC: the content goes to a temporary file beside the destination, which replaces the
// destination only when the copy is complete and its size checked.
#include "engine/transfer.h"

#include "common/path_names.h"
#include "common/sleeper.h"
#include "device/device_fs.h"
#include "device/rapi_func.h"
#include "engine/file_times.h"
#include "engine/transfer_support.h"
#include "system/recycle_bin.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tervane::engine {

namespace {

constexpr uint32_t kRetryWaitMs = 200;
// Counts the first read too, so a size of 0 is asked for at most twice more, with a pacing wait
// before each.
constexpr int kSizeReads = 3;
// Counts failures in a row: three are retried and the fourth ends the copy.
constexpr int kReadRetries = 3;

bool ReadDeviceSize(device::TRapiFunc& api, ce::HANDLE file, uint64_t& size)
{
    ce::DWORD high = 0;
    const ce::DWORD low = api.CeGetFileSize(file, &high);
    if (low == 0xFFFFFFFFu)
        return false;
    // High 1 and low 0 give 4294967296, one byte more than 32 bits can hold.
    size = (static_cast<uint64_t>(high) << 32) | low;
    return true;
}

// A failed read does not prove the file empty: it gives false, and the copy ends with
// trSizeMismatch.
bool DeviceFileIsEmpty(device::TRapiFunc& api, ce::HANDLE file)
{
    char probe = 0;
    ce::DWORD got = 0;
    // A byte read here fails the copy, so the file position does not matter afterwards.
    const bool read = api.CeReadFile(file, &probe, 1, &got, nullptr) != 0;
    return read && got == 0;
}

// One write may take fewer bytes than asked, so the rest is offered again. A result of 0 counts as
// a failure, since repeating it could loop without end.
bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Dividing the size first avoids overflow but needs a size of at least 100, or the divisor is 0;
// the caller asks only for sizes above kProgressAboveBytes. The rounding can overshoot, hence the
// cap: at 1050 of 1050 bytes, 1050 / 10 gives 105.
int32_t Percent(uint64_t copied, uint64_t size)
{
    return static_cast<int32_t>(std::min<uint64_t>(100, copied / (size / 100)));
}

} // namespace

bool CopyToPC(const std::string& ceSource, const std::string& pcDest, bool pcRecycle,
              RunContext& context)
{
    device::TRapiFunc& api = context.Api;
    const auto fail = [&](int32_t code) {
        context.LastError = code;
        return false;
    };

    const std::string folder = common::PcParentFolder(pcDest);
    if (!folder.empty() && !MakeDirPC(folder))
        return fail(trMakeDir);

    CeHandle source(api, device::DeviceOpenForRead(api, ceSource));
    if (!source.Valid())
        return fail(trOpenCE);
    uint64_t size = 0;
    if (!ReadDeviceSize(api, source.Get(), size))
        return fail(trOpenCE);
    // A file still being written on the device may show 0 for a moment.
    for (int reads = 1; size == 0 && reads < kSizeReads; ++reads) {
        PacingWait(kRetryWaitMs, context);
        if (!ReadDeviceSize(api, source.Get(), size))
            return fail(trOpenCE);
    }
    // A size that stays 0 is believed only when the file really yields nothing.
    if (size == 0 && !DeviceFileIsEmpty(api, source.Get()))
        return fail(trSizeMismatch);

    if (PcIsDirectory(pcDest))
        return fail(trOpenPC);
    // A name anyone could guess: whatever is there (a leftover, or a link planted to redirect
    // the copy) goes, and the new file is made afresh without following links.
    const std::string temporary = PcTemporaryPath(pcDest);
    RemovePcFile(temporary);
    // O_EXCL makes the open fail if the name has come back since the removal. The process umask
    // trims the 0666, and the chmod at the end starts from the mode that results.
    PcFd target(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!target.Valid())
        return fail(trOpenPC);

    ce::FILETIME created{}, accessed{}, written{};
    // Times that cannot be read do not stop the copy; the new file then keeps the time at which it
    // was written.
    const bool haveTimes = api.CeGetFileTime(source.Get(), &created, &accessed, &written) != 0;

    // The buffer is one byte larger than a chunk: a 10-byte file gets 11 bytes and a chunk of 10,
    // an empty one gets 1 byte and a chunk of 0. The buffer belongs to the context and only grows
    // here, so the chunk comes from bufferSize and not from the buffer's own size.
    const auto bufferSize = static_cast<size_t>(std::min<uint64_t>(kPcChunkBytes + 1, size + 1));
    std::vector<char>& buffer = context.CopyBuffer;
    try {
        if (buffer.size() < bufferSize)
            buffer.resize(bufferSize);
    } catch (const std::bad_alloc&) {
        target.Close();
        RemovePcFile(temporary);
        return fail(trReadPC);
    }
    const auto chunk = static_cast<ce::DWORD>(bufferSize - 1);
    const bool progress = size > kProgressAboveBytes && context.Progress;
    if (progress)
        context.Progress(0);

    // The loop records why it ended instead of returning, so that both files are closed and the
    // temporary file is removed in one place below.
    enum class Failure
    {
        None,
        Stopped,
        Read,
        Write,
        SourceChanged
    };
    Failure failure = Failure::None;
    uint64_t copied = 0;
    int retries = 0;
    // Reads are not trimmed to what remains, so a file that grew can push copied past size; the
    // checks after the loop then reject the copy.
    while (copied < size) {
        context.Sleeper.SleepMs(api.PauseMs());
        ce::DWORD got = 0;
        const bool read = api.CeReadFile(source.Get(), buffer.data(), chunk, &got, nullptr) != 0;
        // Tested before the read's own result, so a read that fails while the run is being stopped
        // is reported as a stop, not as a device error.
        if (context.Stop.load()) {
            failure = Failure::Stopped;
            break;
        }
        // Reading nothing before the full size is reached is handled like a failed read: wait,
        // then ask again.
        if (!read || got == 0) {
            if (retries < kReadRetries) {
                ++retries;
                SafeWait(kRetryWaitMs, context.Sleeper);
                continue;
            }
            failure = Failure::Read;
            break;
        }
        // Progress clears the count, so scattered failures in a long copy do not add up to an
        // abort.
        retries = 0;
        if (!WriteAll(target.Get(), buffer.data(), got)) {
            failure = context.Stop.load() ? Failure::Stopped : Failure::Write;
            break;
        }
        copied += got;
        if (progress)
            context.Progress(Percent(copied, size));
        if (context.Stop.load()) {
            failure = Failure::Stopped;
            break;
        }
    }
    if (progress)
        context.Progress(100);
    // A device file written to while it was read gives a mixed or cut-off copy: not used.
    if (failure == Failure::None) {
        uint64_t sizeAfter = 0;
        ce::FILETIME c{}, a{}, writtenAfter{};
        const bool timesAfter = api.CeGetFileTime(source.Get(), &c, &a, &writtenAfter) != 0;
        // Being able to read the times must not have changed either: without that, a lost time
        // would leave nothing to compare.
        if (!ReadDeviceSize(api, source.Get(), sizeAfter) || sizeAfter != size ||
            timesAfter != haveTimes ||
            (haveTimes && FileTimeToU64(writtenAfter) != FileTimeToU64(written)))
            failure = Failure::SourceChanged;
    }

    struct stat info
    {
    };
    // Taken while the file is still open: the size serves the final check and the mode the
    // read-only step after the rename.
    const bool statOk = ::fstat(target.Get(), &info) == 0;
    if (failure == Failure::None && haveTimes) {
        // futimens takes the access time first, then the modification time. It runs after the last
        // write, which would otherwise move the modification time again.
        const timespec times[2] = {FileTimeToTimespec(accessed), FileTimeToTimespec(written)};
        ::futimens(target.Get(), times);
    }
    // Closing can report a write error that the writes themselves did not, so its result decides
    // too.
    const bool closed = target.Close();
    if (failure == Failure::None && !closed)
        failure = Failure::Write;
    // Asked for now but applied only once the new file is in place; if the call fails, the
    // read-only step is skipped.
    const ce::DWORD attributes = device::DeviceAttributes(api, ceSource);
    source.Close();

    int32_t code = trOk;
    switch (failure) {
    case Failure::Stopped:
        code = trStopped;
        break;
    case Failure::Read:
        code = trReadCE;
        break;
    case Failure::Write:
        code = trWritePC;
        break;
    case Failure::SourceChanged:
        code = trSourceChanged;
        break;
    case Failure::None:
        // The last proof is the size the PC file system reports, not the count of bytes handed to
        // it.
        if (!statOk || static_cast<uint64_t>(info.st_size) != size)
            code = trSizeMismatch;
        break;
    }
    if (code != trOk) {
        RemovePcFile(temporary);
        return fail(code);
    }

    // Only now does the old destination make way.
    // An overwrite that promises the trash does not happen without it.
    if (pcRecycle && PcPathExists(pcDest) && !GoToRecycleBin(pcDest, context.RecycleBin)) {
        RemovePcFile(temporary);
        return fail(trNoTrash);
    }
    // The temporary file lies beside the destination, so this is a replacement in one step:
    // without the trash, the old content stays until the new one takes its name.
    if (::rename(temporary.c_str(), pcDest.c_str()) != 0) {
        RemovePcFile(temporary);
        return fail(trWritePC);
    }
    // The mask clears the three write bits and keeps the rest: 0644 becomes 0444.
    if (attributes != ce::INVALID_FILE_ATTRIBUTES &&
        (attributes & ce::FILE_ATTRIBUTE_READONLY) != 0) {
        ::chmod(pcDest.c_str(), info.st_mode & 07555);
    }
    context.Landed = {size, size, false, {}};
    ce::FILETIME landedAccess{};
    // Read back from the file because the PC file system may store the time more coarsely than the
    // device gave it.
    context.Landed.HasPCTime = GetPcFileTimes(pcDest, landedAccess, context.Landed.PCTime);
    return true;
}

} // namespace tervane::engine
