// The last error the simulated device gives after a failed call, one per calling thread as
// the device API keeps it, with the codes a device uses for each kind of failure.
#pragma once

#include "device/ce_api.h"
#include "devsim/device_path.h"

namespace tervane::devsim {

namespace device_error {
inline constexpr ce::DWORD FileNotFound = 2;
inline constexpr ce::DWORD PathNotFound = 3;
inline constexpr ce::DWORD AccessDenied = 5;
inline constexpr ce::DWORD InvalidHandle = 6;
inline constexpr ce::DWORD NotReady = 21; // no device there
inline constexpr ce::DWORD GenFailure = 31;
inline constexpr ce::DWORD SharingViolation = 32;
inline constexpr ce::DWORD FileExists = 80;
inline constexpr ce::DWORD InvalidParameter = 87;
inline constexpr ce::DWORD DiskFull = 112;
inline constexpr ce::DWORD InvalidName = 123;
inline constexpr ce::DWORD DirNotEmpty = 145;
inline constexpr ce::DWORD AlreadyExists = 183;
} // namespace device_error

// Sets this thread's last error and gives it back.
ce::DWORD SetDeviceError(ce::DWORD error);
ce::DWORD DeviceError();

// The error for a path that did not resolve (status not Ok) or names nothing.
ce::DWORD MissingError(ResolveStatus status);
// The error for a host call that failed with err; exists is the code for EEXIST.
ce::DWORD ErrnoError(int err, ce::DWORD exists = device_error::AlreadyExists);

} // namespace tervane::devsim
