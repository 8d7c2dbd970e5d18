// Planned faults: which calls fail, when the plug is pulled, which reads come back empty.
// Counters run per simulator (one per loaded library) and are safe across threads.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tervane::devsim {

enum class FaultOp
{
    Open,
    Read,
    Write,
    Delete,
    Move,
    RemoveDirectory,
    CreateDirectory,
    Find,
    FindNext,
};
inline constexpr std::size_t kFaultOpCount = 9;

struct FaultPlan
{
    // 1-based numbers of the calls of each operation that fail.
    std::array<std::vector<uint64_t>, kFaultOpCount> FailCalls;
    // Pull the plug once this many bytes have been written in all (-1: never).
    int64_t DisconnectAfterBytes = -1;
    // Reads after the first ZeroReadsAfter return 0 bytes, ZeroReads times.
    uint64_t ZeroReads = 0;
    uint64_t ZeroReadsAfter = 0;
    // The first ZeroSizes size queries report 0.
    uint64_t ZeroSizes = 0;

    // Reads the TERVANE_DEVSIM_* variables through lookup (getenv in the library).
    static FaultPlan FromEnvironment(const std::function<const char*(const char*)>& lookup);
    // The raw variables, to tell whether they changed since the last reading.
    static std::string Fingerprint(const std::function<const char*(const char*)>& lookup);
};

class FaultInjector final
{
public:
    void Reset(const FaultPlan& plan);

    // Counts one call of op; true when this call is to fail.
    bool ShouldFail(FaultOp op);
    // Counts one read; true when it is to return no bytes.
    bool ShouldReadZero();
    bool ShouldReportZeroSize();
    // Adds toWrite bytes to the total; when the total would pass the limit, returns how many of
    // them may still be written before the plug is pulled (once), else toWrite.
    uint64_t AllowedWrite(uint64_t toWrite, bool& pullPlug);

private:
    FaultPlan m_plan;
    std::array<std::atomic<uint64_t>, kFaultOpCount> m_calls{};
    std::atomic<uint64_t> m_reads{0};
    std::atomic<uint64_t> m_sizes{0};
    std::atomic<uint64_t> m_written{0};
    std::atomic<bool> m_pulled{false};
};

} // namespace tervane::devsim
