// File and folder operations of the simulated device.
#include "devsim/device_simulator.h"

#include "devsim/device_errors.h"
#include "devsim/device_path.h"
#include "devsim/file_times.h"
#include "devsim/simulator_objects.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace tervane::devsim {

namespace {

using namespace device_error;

// Fails a call with the device's error for it.
template <typename T>
T Fail(ce::DWORD error, T result)
{
    // Recording the error and returning the failure value happen in one step, so a caller can
    // write a single return statement. T lets it serve BOOL, DWORD and HANDLE results alike.
    SetDeviceError(error);
    return result;
}

constexpr ce::BOOL kFailed = 0;

// A host call's answer: its error when it failed.
ce::BOOL HostResult(int result, ce::DWORD exists = AlreadyExists)
{
    // errno is looked at only after a failure, so the host call has to be the last thing run
    // before this, as it is when passed directly as the argument.
    return result == 0 ? 1 : Fail(ErrnoError(errno, exists), kFailed);
}

bool IsReadOnly(const struct stat& info)
{
    // Only the owner's write bit counts: 0444 and 0464 are read-only, 0644 is not. The host's
    // unlink asks for write permission on the folder, not on the file, so delete relies on this
    // test to refuse a read-only file.
    return (info.st_mode & S_IWUSR) == 0;
}

// Two handles on one file get along when each one's access is allowed by the other's share
// mode.
bool SharingConflicts(const OpenFile& open, ce::DWORD access, ce::DWORD share)
{
    // The first two lines hold the new access against the open handle's share mode, the last two
    // the open handle's access against the new share mode. Example: a handle that shares reading
    // only makes a later request for GENERIC_WRITE conflict on the second line, however much that
    // request shares itself.
    return ((access & ce::GENERIC_READ) && !(open.Share() & ce::FILE_SHARE_READ)) ||
           ((access & ce::GENERIC_WRITE) && !(open.Share() & ce::FILE_SHARE_WRITE)) ||
           ((open.Access() & ce::GENERIC_READ) && !(share & ce::FILE_SHARE_READ)) ||
           ((open.Access() & ce::GENERIC_WRITE) && !(share & ce::FILE_SHARE_WRITE));
}

int OpenFlags(ce::DWORD access)
{
    const bool read = access & ce::GENERIC_READ;
    const bool write = access & ce::GENERIC_WRITE;
    // Access with neither bit still opens the host file for reading; CeReadFile then refuses such
    // a handle by its Access(). O_CLOEXEC keeps the descriptor out of programs the process starts.
    return (write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY) | O_CLOEXEC;
}

bool IsEmptyTime(const ce::FILETIME* time)
{
    // A null pointer and an all-zero time both mean "leave this time as it is".
    return time == nullptr || (time->dwLowDateTime == 0 && time->dwHighDateTime == 0);
}

timespec TimeOrOmit(const ce::FILETIME* time)
{
    if (IsEmptyTime(time)) {
        timespec omit{};
        // futimens skips a time whose nanoseconds are UTIME_OMIT and ignores its seconds, so one
        // time can be set without reading back the other.
        omit.tv_nsec = UTIME_OMIT;
        return omit;
    }
    return FromFileTime(*time);
}

} // namespace

ce::DWORD DeviceSimulator::CeGetFileAttributes(const ce::WCHAR* fileName)
{
    std::string path;
    // Null stands for two cases here, no live device and an unusable name. Asking Live() again
    // tells them apart for the error code, and the other path calls do the same.
    const auto connection = LiveWithPath(fileName, path);
    if (!connection)
        return Fail(Live() ? InvalidName : NotReady, ce::INVALID_FILE_ATTRIBUTES);
    HostEntry entry;
    // Two outcomes end in MissingError: the path did not resolve, or it resolved but its last name
    // is not there, which leaves the status Ok and Exists false.
    const ResolveStatus status = ResolveDevicePath(*connection, path, false, entry);
    if (status != ResolveStatus::Ok || !entry.Exists)
        return Fail(MissingError(status), ce::INVALID_FILE_ATTRIBUTES);
    // The root is answered before AttributesOf, which needs an entry name and the top-level flag.
    if (entry.IsRoot)
        return ce::FILE_ATTRIBUTE_DIRECTORY;
    return AttributesOf(*connection, entry.Info, entry.IsTopLevel, entry.Name);
}

ce::BOOL DeviceSimulator::CeSetFileAttributes(const ce::WCHAR* fileName, ce::DWORD attributes)
{
    std::string path;
    const auto connection = LiveWithPath(fileName, path);
    if (!connection)
        return Fail(Live() ? InvalidName : NotReady, kFailed);
    HostEntry entry;
    const ResolveStatus status = ResolveDevicePath(*connection, path, false, entry);
    if (status != ResolveStatus::Ok || !entry.Exists)
        return Fail(MissingError(status), kFailed);
    // Setting attributes on the root reports success and changes nothing.
    if (entry.IsRoot)
        return 1;
    // Only the read-only bit has a host counterpart: the owner's write permission.
    const mode_t mode = entry.Info.st_mode & 07777;
    // Setting read-only drops all three write bits, clearing it gives back only the owner's: 0664
    // becomes 0444 and then 0644. Other attribute bits are accepted and ignored.
    const mode_t wanted = (attributes & ce::FILE_ATTRIBUTE_READONLY)
                              ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH))
                              : (mode | S_IWUSR);
    // When the mode already fits, the host is not called, so the call succeeds even on a file
    // whose mode this user may not change.
    return wanted == mode ? 1 : HostResult(::fchmodat(entry.AtFolder(), entry.AtName(), wanted, 0));
}

ce::HANDLE DeviceSimulator::CeCreateFile(const ce::WCHAR* fileName, ce::DWORD access,
                                         ce::DWORD shareMode, ce::DWORD creation)
{
    std::string path;
    const auto connection = LiveWithPath(fileName, path);
    if (!connection)
        return Fail(Live() ? InvalidName : NotReady, ce::INVALID_HANDLE_VALUE);
    // The fault is asked for only after the connection and the name have passed, so calls refused
    // earlier do not reach the fault settings.
    if (m_faults.ShouldFail(FaultOp::Open))
        return Fail(AccessDenied, ce::INVALID_HANDLE_VALUE);
    // The range test relies on the creation values being consecutive, from CREATE_NEW to
    // TRUNCATE_EXISTING.
    if (creation < ce::CREATE_NEW || creation > ce::TRUNCATE_EXISTING)
        return Fail(InvalidParameter, ce::INVALID_HANDLE_VALUE);
    HostEntry entry;
    const ResolveStatus status = ResolveDevicePath(*connection, path, false, entry);
    if (status != ResolveStatus::Ok)
        return Fail(MissingError(status), ce::INVALID_HANDLE_VALUE);
    if (entry.IsRoot)
        return Fail(AccessDenied, ce::INVALID_HANDLE_VALUE);

    const bool write = access & ce::GENERIC_WRITE;
    const bool truncate = creation == ce::CREATE_ALWAYS || creation == ce::TRUNCATE_EXISTING;
    int fd = -1;
    if (entry.Exists) {
        if (creation == ce::CREATE_NEW)
            return Fail(FileExists, ce::INVALID_HANDLE_VALUE);
        // Emptying a file counts as writing here, so CREATE_ALWAYS on a read-only file is denied
        // whatever access was asked for.
        if (S_ISDIR(entry.Info.st_mode) || ((write || truncate) && IsReadOnly(entry.Info)))
            return Fail(AccessDenied, ce::INVALID_HANDLE_VALUE);
        if (creation == ce::TRUNCATE_EXISTING && !write)
            return Fail(InvalidParameter, ce::INVALID_HANDLE_VALUE);
        // Neither O_CREAT nor O_TRUNC is passed: a file that vanished since the lookup fails
        // instead of being made anew, and the contents stay whole until sharing has been checked.
        // O_NOFOLLOW makes the open fail if a link has taken the place of what was looked up as a
        // plain entry.
        fd = ::openat(entry.AtFolder(), entry.AtName(),
                      OpenFlags(access) | (entry.IsLink ? 0 : O_NOFOLLOW));
    } else {
        if (creation == ce::OPEN_EXISTING || creation == ce::TRUNCATE_EXISTING)
            return Fail(FileNotFound, ce::INVALID_HANDLE_VALUE);
        // O_EXCL makes the open fail if the name has appeared since the lookup. Success therefore
        // proves the file is new, which the shorter OpenFile constructor below counts on. The
        // process umask still trims 0666.
        fd = ::openat(entry.AtFolder(), entry.AtName(), OpenFlags(access) | O_CREAT | O_EXCL,
                      0666);
    }
    if (fd < 0)
        return Fail(ErrnoError(errno, FileExists), ce::INVALID_HANDLE_VALUE);
    std::shared_ptr<OpenFile> file;
    if (entry.Exists) {
        struct stat info;
        // The type and identity are read from the descriptor, not from the earlier lookup, so they
        // describe the file really opened. No OpenFile owns the descriptor yet, so it must be
        // closed by hand here.
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            return Fail(AccessDenied, ce::INVALID_HANDLE_VALUE);
        }
        file = std::make_shared<OpenFile>(connection->Generation, fd, access, shareMode,
                                          info.st_dev, info.st_ino);
    } else {
        file = std::make_shared<OpenFile>(connection->Generation, fd, access, shareMode);
    }
    const uint64_t generation = connection->Generation;
    // The test is passed to Add so that checking and inserting are one call. The cast skips
    // listings and registry keys, which are handles too, and the generation test skips files left
    // over from another connection. The sharing rules are compared last, once the file is known to
    // be the same.
    const uint64_t id = m_handles.Add(file, [&](const HandleObject& object) {
        const auto* open = dynamic_cast<const OpenFile*>(&object);
        return open != nullptr && open->Generation() == generation && open->IsSameFile(*file) &&
               SharingConflicts(*open, access, shareMode);
    });
    if (id == 0) // the file's descriptor closes with the last reference
        return Fail(SharingViolation, ce::INVALID_HANDLE_VALUE);
    // Truncation waits until sharing has been granted, so a refused open leaves the contents
    // alone. A file created just now is empty already.
    if (entry.Exists && truncate && ::ftruncate(fd, 0) != 0) {
        // errno is saved first because the calls after it may change it. Take withdraws the
        // handle, and the descriptor closes once the local reference goes too.
        const ce::DWORD error = ErrnoError(errno);
        m_handles.Take<OpenFile>(id);
        return Fail(error, ce::INVALID_HANDLE_VALUE);
    }
    return ToHandle(id);
}

ce::BOOL DeviceSimulator::CeReadFile(ce::HANDLE handle, void* buffer, ce::DWORD toRead,
                                     ce::DWORD* read)
{
    // The count is cleared before any check, so every failing path below leaves it at 0.
    if (read != nullptr)
        *read = 0;
    std::shared_ptr<const Connection> connection;
    const auto file = LiveHandle<OpenFile>(handle, connection);
    if (!file)
        return Fail(InvalidHandle, kFailed);
    // A null buffer is accepted for a request of zero bytes, but the count pointer is required.
    if (read == nullptr || (buffer == nullptr && toRead > 0))
        return Fail(InvalidParameter, kFailed);
    // A handle without read access is refused before the fault is asked for, so such calls do not
    // count towards it.
    if (!(file->Access() & ce::GENERIC_READ) || m_faults.ShouldFail(FaultOp::Read))
        return Fail(AccessDenied, kFailed);
    // Success with a count of 0 looks to the caller like the end of the file.
    if (m_faults.ShouldReadZero())
        return 1;
    auto* bytes = static_cast<char*>(buffer);
    ce::DWORD done = 0;
    // One host read may return less than asked, so the loop goes on until the request is filled or
    // the file ends. With 6 bytes left and 10 requested, the first pass gets 6, the second gets 0,
    // and the call succeeds with a count of 6. A host error fails the call and leaves the count at
    // 0.
    while (done < toRead) {
        const ssize_t n = ::read(file->Fd(), bytes + done, toRead - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Fail(ErrnoError(errno), kFailed);
        if (n == 0)
            break;
        done += static_cast<ce::DWORD>(n);
    }
    *read = done;
    return 1;
}

ce::BOOL DeviceSimulator::CeWriteFile(ce::HANDLE handle, const void* buffer, ce::DWORD toWrite,
                                      ce::DWORD* written)
{
    if (written != nullptr)
        *written = 0;
    std::shared_ptr<const Connection> connection;
    const auto file = LiveHandle<OpenFile>(handle, connection);
    if (!file)
        return Fail(InvalidHandle, kFailed);
    if (written == nullptr || (buffer == nullptr && toWrite > 0))
        return Fail(InvalidParameter, kFailed);
    if (!(file->Access() & ce::GENERIC_WRITE) || m_faults.ShouldFail(FaultOp::Write))
        return Fail(AccessDenied, kFailed);
    bool pullPlug = false;
    // The fault settings may let only part of the data through. With 100 bytes to write and 60
    // allowed, 60 reach the file, the count says 60, and the call fails with NotReady if the plug
    // is pulled and DiskFull otherwise.
    const auto allowed = static_cast<ce::DWORD>(m_faults.AllowedWrite(toWrite, pullPlug));
    const auto* bytes = static_cast<const char*>(buffer);
    ce::DWORD done = 0;
    while (done < allowed) {
        const ssize_t n = ::write(file->Fd(), bytes + done, allowed - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A host error ends the loop without being translated; the short count then gives the
        // DiskFull below.
        if (n <= 0)
            break;
        done += static_cast<ce::DWORD>(n);
    }
    *written = done;
    if (pullPlug) {
        // The plug is pulled for the generation this write ran on, not for whatever connection is
        // live by now. It comes after the loop, so the allowed bytes are already in the file.
        PullPlug(connection->Generation);
        return Fail(NotReady, kFailed);
    }
    return done == toWrite ? 1 : Fail(DiskFull, kFailed);
}

ce::DWORD DeviceSimulator::CeGetFileSize(ce::HANDLE handle, ce::DWORD* sizeHigh)
{
    constexpr ce::DWORD kInvalidSize = 0xFFFFFFFF;
    std::shared_ptr<const Connection> connection;
    const auto file = LiveHandle<OpenFile>(handle, connection);
    struct stat info;
    if (!file || ::fstat(file->Fd(), &info) != 0)
        return Fail(InvalidHandle, kInvalidSize);
    const auto size = m_faults.ShouldReportZeroSize() ? uint64_t{0}
                                                      : static_cast<uint64_t>(info.st_size);
    // The size is split into two 32-bit halves: 0x100000005 gives a high part of 1 and a low part
    // of 5. A caller that passes null gets the low part only.
    if (sizeHigh != nullptr)
        *sizeHigh = static_cast<ce::DWORD>(size >> 32);
    return static_cast<ce::DWORD>(size & 0xFFFFFFFF);
}

ce::BOOL DeviceSimulator::CeGetFileTime(ce::HANDLE handle, ce::FILETIME* creation,
                                        ce::FILETIME* lastAccess, ce::FILETIME* lastWrite)
{
    std::shared_ptr<const Connection> connection;
    const auto file = LiveHandle<OpenFile>(handle, connection);
    struct stat info;
    // The checks come before any output is written, so a failed call leaves all three times
    // untouched. Each pointer may be null.
    if (!file || ::fstat(file->Fd(), &info) != 0)
        return Fail(InvalidHandle, kFailed);
    // The host keeps no creation time; the last write stands in for it.
    if (creation != nullptr)
        *creation = ToFileTime(info.st_mtim);
    if (lastAccess != nullptr)
        *lastAccess = ToFileTime(info.st_atim);
    if (lastWrite != nullptr)
        *lastWrite = ToFileTime(info.st_mtim);
    return 1;
}

ce::BOOL DeviceSimulator::CeSetFileTime(ce::HANDLE handle, const ce::FILETIME* /*creation*/,
                                        const ce::FILETIME* lastAccess,
                                        const ce::FILETIME* lastWrite)
{
    std::shared_ptr<const Connection> connection;
    const auto file = LiveHandle<OpenFile>(handle, connection);
    if (!file)
        return Fail(InvalidHandle, kFailed);
    if (!(file->Access() & ce::GENERIC_WRITE))
        return Fail(AccessDenied, kFailed);
    // futimens expects the access time first and the modification time second.
    const timespec times[2] = {TimeOrOmit(lastAccess), TimeOrOmit(lastWrite)};
    return HostResult(::futimens(file->Fd(), times));
}

ce::BOOL DeviceSimulator::CeCloseHandle(ce::HANDLE handle)
{
    const auto connection = Live();
    // Take removes the handle even when the device is gone or has reconnected, so the descriptor
    // is still released although the caller gets InvalidHandle. A read or write running in another
    // thread holds its own reference and keeps the descriptor open until it ends.
    const auto file = m_handles.Take<OpenFile>(HandleId(handle));
    return (file && connection && file->Generation() == connection->Generation)
               ? 1
               : Fail(InvalidHandle, kFailed);
}

ce::BOOL DeviceSimulator::CeDeleteFile(const ce::WCHAR* fileName)
{
    std::string path;
    const auto connection = LiveWithPath(fileName, path);
    if (!connection)
        return Fail(Live() ? InvalidName : NotReady, kFailed);
    if (m_faults.ShouldFail(FaultOp::Delete))
        return Fail(AccessDenied, kFailed);
    HostEntry entry;
    const ResolveStatus status = ResolveDevicePath(*connection, path, false, entry);
    if (status != ResolveStatus::Ok || !entry.Exists)
        return Fail(MissingError(status), kFailed);
    if (entry.IsRoot || S_ISDIR(entry.Info.st_mode) || IsReadOnly(entry.Info))
        return Fail(AccessDenied, kFailed);
    // The host would gladly unlink a file that is in use, so the device's refusal has to be made
    // here.
    if (IsOpenFile(entry.Info))
        return Fail(SharingViolation, kFailed);
    return HostResult(::unlinkat(entry.AtFolder(), entry.AtName(), 0));
}

ce::BOOL DeviceSimulator::CeMoveFile(const ce::WCHAR* existingName, const ce::WCHAR* newName)
{
    std::string from;
    std::string to;
    const auto connection = LiveWithPath(existingName, from);
    // The second call only checks and converts the new name; both paths are then resolved on the
    // first connection.
    if (!connection || !LiveWithPath(newName, to))
        return Fail(Live() ? InvalidName : NotReady, kFailed);
    if (m_faults.ShouldFail(FaultOp::Move))
        return Fail(AccessDenied, kFailed);
    HostEntry source;
    HostEntry target;
    const ResolveStatus sourceStatus = ResolveDevicePath(*connection, from, false, source);
    if (sourceStatus != ResolveStatus::Ok || !source.Exists)
        return Fail(MissingError(sourceStatus), kFailed);
    const ResolveStatus targetStatus =
        ResolveDevicePath(*connection, to, false, target, LookUp::KeptNamesOfThisCall);
    // A target that does not exist is the normal case, so only the status is tested here.
    if (targetStatus != ResolveStatus::Ok)
        return Fail(MissingError(targetStatus), kFailed);
    if (source.IsRoot || target.IsRoot || IsStorageCardEntry(*connection, source))
        return Fail(AccessDenied, kFailed);
    // Device and inode numbers show whether the new name leads to the source itself, as it does
    // when only the letter case changes.
    const bool sameEntry = target.Exists && target.Info.st_dev == source.Info.st_dev &&
                           target.Info.st_ino == source.Info.st_ino;
    if (target.Exists && !sameEntry)
        return Fail(AlreadyExists, kFailed); // never replaces
    if (S_ISDIR(source.Info.st_mode)) {
        // The added slash limits the match to whole names: moving /r/a to /r/a/b is refused,
        // moving it to /r/ab is not.
        if (target.HostPath.rfind(source.HostPath + '/', 0) == 0)
            return Fail(InvalidParameter, kFailed); // into itself
    } else if (IsOpenFile(source.Info)) {
        // Only a file being moved itself is tested; open files inside a moved folder are not
        // looked for.
        return Fail(SharingViolation, kFailed);
    }
    if (sameEntry) { // a new spelling of the same name
        std::vector<std::string> parts;
        SplitDevicePath(to, false, parts);
        // The folder part comes from the resolved host path and the last name from the request,
        // since the lookup may have matched a name in other letter case. A request for notes.txt
        // thus renames Notes.txt, and a request for the spelling already there succeeds without a
        // host call. The root was refused above, so there is a last part.
        const std::string respelled =
            target.HostPath.substr(0, target.HostPath.rfind('/') + 1) + parts.back();
        return respelled == source.HostPath
                   ? 1
                   : HostResult(::rename(source.HostPath.c_str(), respelled.c_str()));
    }
    // RENAME_NOREPLACE repeats the check for an existing target inside the host's rename, so a
    // name that appeared since the lookup is not overwritten.
    return HostResult(::renameat2(source.AtFolder(), source.AtName(), target.AtFolder(),
                                  target.AtName(), RENAME_NOREPLACE));
}

ce::BOOL DeviceSimulator::CeCreateDirectory(const ce::WCHAR* pathName)
{
    std::string path;
    const auto connection = LiveWithPath(pathName, path);
    if (!connection)
        return Fail(Live() ? InvalidName : NotReady, kFailed);
    if (m_faults.ShouldFail(FaultOp::CreateDirectory))
        return Fail(AccessDenied, kFailed);
    HostEntry entry;
    const ResolveStatus status = ResolveDevicePath(*connection, path, false, entry);
    if (status != ResolveStatus::Ok)
        return Fail(MissingError(status), kFailed);
    if (entry.Exists)
        return Fail(AlreadyExists, kFailed);
    // If the name has appeared since the lookup, mkdirat fails by itself and does not touch what
    // is there.
    return HostResult(::mkdirat(entry.AtFolder(), entry.AtName(), 0777));
}

ce::BOOL DeviceSimulator::CeRemoveDirectory(const ce::WCHAR* pathName)
{
    std::string path;
    const auto connection = LiveWithPath(pathName, path);
    if (!connection)
        return Fail(Live() ? InvalidName : NotReady, kFailed);
    if (m_faults.ShouldFail(FaultOp::RemoveDirectory))
        return Fail(AccessDenied, kFailed);
    HostEntry entry;
    const ResolveStatus status = ResolveDevicePath(*connection, path, false, entry);
    if (status != ResolveStatus::Ok || !entry.Exists)
        return Fail(MissingError(status), kFailed);
    // Info describes what a link leads to, so a link to a file ends here with AccessDenied, and a
    // plain file with PathNotFound. Links to folders pass and are refused below.
    if (!S_ISDIR(entry.Info.st_mode))
        return Fail(entry.IsLink ? AccessDenied : PathNotFound, kFailed);
    if (entry.IsRoot || entry.IsLink || IsReadOnly(entry.Info) ||
        IsStorageCardEntry(*connection, entry))
        return Fail(AccessDenied, kFailed);
    // With AT_REMOVEDIR the host removes only an empty folder, so no separate check of the
    // contents is needed.
    return HostResult(::unlinkat(entry.AtFolder(), entry.AtName(), AT_REMOVEDIR));
}

} // namespace tervane::devsim
