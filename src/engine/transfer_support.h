// Small pieces the transfers share: handles that close themselves and the temporary names.
#pragma once

#include "device/ce_api.h"
#include "storage/last_record.h"

#include <cstdint>
#include <string>

namespace tervane::device {
class TRapiFunc;
}

namespace tervane::engine {

struct RunContext;

// The waits that only pace a slow device on the good path (before creating a file, before a
// restart, between reads of a size that shows 0). They follow the device pause: a device run
// without a pause (a fast link, tests, benchmarks) does not wait there. Waits after a failure
// stay as they are.
void PacingWait(uint32_t milliseconds, RunContext& context);

// A device handle, closed on scope exit.
class CeHandle final
{
public:
    CeHandle(device::TRapiFunc& api, ce::HANDLE handle) : m_api(api), m_handle(handle) {}
    ~CeHandle() { Close(); }
    CeHandle(const CeHandle&) = delete;
    CeHandle& operator=(const CeHandle&) = delete;

    bool Valid() const { return m_handle != ce::INVALID_HANDLE_VALUE; }
    ce::HANDLE Get() const { return m_handle; }
    void Close();

private:
    device::TRapiFunc& m_api;
    ce::HANDLE m_handle;
};

// A PC file descriptor, closed on scope exit.
class PcFd final
{
public:
    explicit PcFd(int fd) : m_fd(fd) {}
    ~PcFd() { Close(); }
    PcFd(const PcFd&) = delete;
    PcFd& operator=(const PcFd&) = delete;

    bool Valid() const { return m_fd >= 0; }
    int Get() const { return m_fd; }
    // False when closing reported an error (data may not have reached the disk).
    bool Close();

private:
    int m_fd;
};

// The temporary path beside a PC destination.
std::string PcTemporaryPath(const std::string& pcDest);
// The temporary path beside a device destination, short enough for a device path.
std::string DeviceTemporaryPath(const std::string& ceDest);
// Where an old device file waits while its replacement takes its name: ".<name>.tervane-old",
// or a hashed name when that would not fit.
std::string DeviceSetAsidePath(const std::string& ceDest);

bool PcPathExists(const std::string& path);
bool PcIsDirectory(const std::string& path);
// The size of a PC file; storage::kUnknownSize when it cannot be read.
uint64_t PcFileSize(const std::string& path);
// Removes a PC file, ignoring a missing one.
void RemovePcFile(const std::string& path);

} // namespace tervane::engine
