// How a two-way job decides an item by what changed on each side since the last run. A side
// changed when its time moved or its size differs from what the record holds; one side changed:
// it wins, whatever the clocks say; both changed: a conflict, which the newer side wins. The
// 5-second tolerance serves only where a device time meets a PC time.
#pragma once

#include "engine/records.h"

#include <cstdint>

namespace tervane::engine {

// More than 5 seconds newer.
bool Newer(const ce::FILETIME& a, const ce::FILETIME& b);

struct TSideNow
{
    ce::FILETIME Time{};
    uint64_t Size = storage::kUnknownSize;
};

// A record entry that says what was in step: not the mark of a failed item (30 December 1899)
// nor a zero time.
bool RecordUsable(const TLogData& recorded);
// The PC keeps its own times exactly; the device's are compared with the tolerance, since it
// may round the PC time it was given. A device file that kept the time of its copy is unchanged
// exactly while its time and size equal the pair the record kept for it.
bool PcChanged(const TSideNow& pc, const TLogData& recorded);
bool CeChanged(const TSideNow& ce, const TLogData& recorded);

// The record kept a device time for the file, and the device file still has it and its size.
bool KeptPairHolds(const TSideNow& ce, const TLogData* recorded);
// The device file as the comparisons see it: while the kept pair holds it stands for the PC
// time recorded with it.
TSideNow CeAsRecorded(const TSideNow& ce, const TLogData* recorded);

enum class TBothVerdict
{
    InStep,
    PcWins,
    CeWins,
    ConflictPcWins,
    ConflictCeWins,
};

// A file present on both sides (recorded may hold a kept pair). sizesComparable is false for a
// converted type, whose two sides differ in content by design.
TBothVerdict DecideBothPresent(const TSideNow& pc, const TSideNow& ce, const TLogData* recorded,
                               bool sizesComparable);

} // namespace tervane::engine
