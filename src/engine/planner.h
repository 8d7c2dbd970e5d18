// Change detection: a device pass and a PC pass over one job's folders that append the plan
// (TJobInfo::Commands), the record entries of unchanged items (NewLog) and the items that could
// not be planned (PlanIssues). The run calls GetCommandByCe, then GetCommandByPC, on the same
// job. Look-ups go through per-job hash indexes and each PC folder is listed once, so planning
// cost grows linearly with the number of items.
#pragma once

#include "engine/records.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace tervane::device {
class TRapiFunc;
}

namespace tervane::engine {

struct DeviceEntry
{
    std::string Name; // UTF-8
    uint32_t Attributes = 0;
    ce::FILETIME LastWriteTime{};
    uint64_t Size = 0;
    // False when the device name could not be turned into UTF-8; such entries are reported, not
    // planned.
    bool NameUsable = true;
};

// The device pass's view of the device: one search per folder.
class DeviceLister
{
public:
    virtual ~DeviceLister() = default;
    // Searches searchPath (a device folder, a backslash and a wildcard name, or an exact path)
    // and calls visit for each entry in the order the search returns them, "." and ".."
    // included, until visit returns false. True when the search ran to its end (an empty folder
    // too) or visit stopped it; false when it failed, at once or part way, so that what was
    // visited says nothing about what is there.
    virtual bool List(const std::string& searchPath,
                      const std::function<bool(const DeviceEntry&)>& visit) = 0;
};

// Lists through the binding's find-first / find-next.
class RapiDeviceLister final : public DeviceLister
{
public:
    explicit RapiDeviceLister(device::TRapiFunc& api) : m_api(api) {}
    bool List(const std::string& searchPath,
              const std::function<bool(const DeviceEntry&)>& visit) override;

private:
    device::TRapiFunc& m_api;
};

class PcListings;

// The device pass. stop may be null. Returns the number of commands appended. With listings, the
// PC folders it reads are kept there for the PC pass.
int32_t GetCommandByCe(TJobInfo& job, const std::atomic<bool>* stop, DeviceLister& device,
                       PcListings* listings = nullptr);
int32_t GetCommandByCe(TJobInfo& job, const std::atomic<bool>* stop, device::TRapiFunc& api,
                       PcListings* listings = nullptr);

// The PC pass; leaves out what the device pass already decided. Returns the number of commands
// appended. With listings, the folders the device pass kept there are not read again.
int32_t GetCommandByPC(TJobInfo& job, const std::atomic<bool>* stop,
                       PcListings* listings = nullptr);

} // namespace tervane::engine
