// The per-run state every transfer needs, passed in by the run: the device binding, the waits,
// the recycle bin, the stop flag, the last result code, the progress hook and the converter.
#pragma once

#include "engine/records.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace tervane::common {
class Sleeper;
}
namespace tervane::device {
class TRapiFunc;
}
namespace tervane::system {
class RecycleBin;
}

namespace tervane::engine {

// Converts one file with a filter of the conversion component. The run implements it (it hands
// the work to the user-interface thread and waits); tests replace it.
class FileConverter
{
public:
    virtual ~FileConverter() = default;
    // Writes dst from src; false on any failure. dst does not exist beforehand.
    virtual bool Convert(const std::string& filterId, const std::string& src,
                         const std::string& dst, bool controlMessage) = 0;
};

// What the last successful transfer left in step, for the last record.
struct TLanded
{
    uint64_t PCSize = storage::kUnknownSize;
    uint64_t CeSize = storage::kUnknownSize;
    // The PC file's last-write time after a transfer to the PC.
    bool HasPCTime = false;
    ce::FILETIME PCTime{};
    // A copy to a device that kept its own time: the time the device gave it (zero otherwise).
    ce::FILETIME CeTime{};
};

struct RunContext
{
    RunContext(device::TRapiFunc& api, common::Sleeper& sleeper, system::RecycleBin& recycleBin)
        : Api(api), Sleeper(sleeper), RecycleBin(recycleBin)
    {
    }
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;

    device::TRapiFunc& Api;
    common::Sleeper& Sleeper;
    system::RecycleBin& RecycleBin;
    // Set by any thread to ask the run to stop; read by the planner and the copies.
    std::atomic<bool> Stop{false};
    // The code the last failed transfer left (TTransferResult).
    int32_t LastError = trOk;
    // Per-file percentage of a large copy; may be empty.
    std::function<void(int32_t percent)> Progress;
    // Converting transfers fail with trConvertFailed while none is set.
    FileConverter* Converter = nullptr;
    // Where conversions stage their files; empty means "Temp" in the data directory.
    std::string TempFolder;
    // Device folders this run found or made for its copies, so that later copies into them
    // need not look again.
    std::unordered_set<std::string> DeviceFolders;
    // The device refused a file's time as not supported: it keeps its own times for the rest of
    // the run, and the copies read what it gave instead of asking again.
    bool DeviceKeepsOwnTimes = false;
    // Set by each successful transfer; the run clears it before each command.
    TLanded Landed;
    // The copies' chunk buffer, kept from one file to the next (at most one chunk).
    std::vector<char> CopyBuffer;
};

} // namespace tervane::engine
