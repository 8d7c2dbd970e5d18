// The bytes a command moves between the PC and the device: the PC file's size for a transfer
// to the device, the listed device size for one to the PC, nothing for other commands. Front
// ends show progress by it.
#pragma once

#include "engine/records.h"

#include <cstdint>
#include <map>

namespace tervane::engine {

bool TransfersToDevice(TCommandKind kind);
bool TransfersToPc(TCommandKind kind);
// Reads the PC file's size for a transfer to the device (0 when it cannot be read).
uint64_t TransferBytes(const TCopyCommand& command);
uint64_t PlannedTransferBytes(const std::map<int, TJobInfo>& jobs);

} // namespace tervane::engine
