/*
 * Keeps the last device error of each thread and translates path look-up results and host errno
 * values into device error codes. The translators only return a code; it becomes the thread's last
 * error when passed to SetDeviceError.
 */
#include "devsim/device_errors.h"

#include <cerrno>

namespace tervane::devsim {

namespace {
thread_local ce::DWORD t_lastError = 0;
} // namespace

ce::DWORD SetDeviceError(ce::DWORD error)
{
    t_lastError = error;
    return error;
}

ce::DWORD DeviceError()
{
    return t_lastError;
}

ce::DWORD MissingError(ResolveStatus status)
{
    switch (status) {
    case ResolveStatus::ParentMissing:
        return device_error::PathNotFound;
    case ResolveStatus::Invalid:
        return device_error::InvalidName;
    // Ok arrives here when the path resolved but its last component does not exist, so it gives
    // the file code, not the folder code.
    case ResolveStatus::Ok:
        break;
    }
    return device_error::FileNotFound;
}

ce::DWORD ErrnoError(int err, ce::DWORD exists)
{
    switch (err) {
    case ENOENT:
        return device_error::FileNotFound;
    case ENOTDIR:
        return device_error::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return device_error::AccessDenied;
    // The caller chooses this code, since the device has both FileExists (80) and AlreadyExists
    // (183).
    case EEXIST:
        return exists;
    case ENOTEMPTY:
        return device_error::DirNotEmpty;
    case ENOSPC:
    case EDQUOT:
        return device_error::DiskFull;
    case EBADF:
        return device_error::InvalidHandle;
    case EINVAL:
        return device_error::InvalidParameter;
    case ENAMETOOLONG:
        return device_error::InvalidName;
    default:
        return device_error::GenFailure;
    }
}

} // namespace tervane::devsim
