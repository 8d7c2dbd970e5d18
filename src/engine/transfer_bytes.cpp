/*
 * Sums the bytes that planned commands carry, taking device-to-PC sizes from the plan and reading
 * PC-to-device sizes from disk on each call, so the total can change if a source file does.
 */
#include "engine/transfer_bytes.h"

#include <filesystem>
#include <system_error>

namespace tervane::engine {

bool TransfersToDevice(TCommandKind kind)
{
    return kind == ckCopyToCE || kind == ckConvertToCE || kind == ckMoveToCE ||
           kind == ckConvertMoveToCE;
}

bool TransfersToPc(TCommandKind kind)
{
    return kind == ckCopyToPC || kind == ckConvertToPC || kind == ckMoveToPC ||
           kind == ckConvertMoveToPC;
}

uint64_t TransferBytes(const TCopyCommand& command)
{
    if (TransfersToPc(command.Kind))
        return command.CeSize;
    if (!TransfersToDevice(command.Kind))
        return 0;
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(command.PCPath, error);
    // On an error file_size returns the largest uintmax_t value, which would swamp or wrap the
    // total.
    return error ? 0 : static_cast<uint64_t>(size);
}

uint64_t PlannedTransferBytes(const std::map<int, TJobInfo>& jobs)
{
    uint64_t total = 0;
    for (const auto& [row, job] : jobs) {
        for (const TCopyCommand& command : job.Commands)
            total += TransferBytes(command);
    }
    return total;
}

} // namespace tervane::engine
