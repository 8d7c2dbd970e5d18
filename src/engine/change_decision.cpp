#include "engine/change_decision.h"

namespace tervane::engine {

namespace {

// More than 5 seconds apart counts as newer, in 100 ns units.
constexpr uint64_t kToleranceTicks = 50000000ULL;

bool SizeDiffers(uint64_t recorded, uint64_t now)
{
    return recorded != storage::kUnknownSize && now != storage::kUnknownSize && recorded != now;
}

// The newer side wins; within the tolerance the later time, and the PC on a tie.
bool PcIsNewer(const TSideNow& pc, const TSideNow& ce)
{
    if (Newer(pc.Time, ce.Time))
        return true;
    if (Newer(ce.Time, pc.Time))
        return false;
    return FileTimeToU64(pc.Time) >= FileTimeToU64(ce.Time);
}

} // namespace

bool Newer(const ce::FILETIME& a, const ce::FILETIME& b)
{
    const uint64_t ta = FileTimeToU64(a);
    const uint64_t tb = FileTimeToU64(b);
    return ta > tb && ta - tb > kToleranceTicks;
}

bool RecordUsable(const TLogData& recorded)
{
    const uint64_t time = FileTimeToU64(recorded.Time);
    return time != 0 && time != kCalendarZeroFileTime;
}

bool PcChanged(const TSideNow& pc, const TLogData& recorded)
{
    return FileTimeToU64(pc.Time) != FileTimeToU64(recorded.Time) ||
           SizeDiffers(recorded.PCSize, pc.Size);
}

bool KeptPairHolds(const TSideNow& ce, const TLogData* recorded)
{
    return recorded != nullptr && recorded->HasCeTime() &&
           FileTimeToU64(ce.Time) == FileTimeToU64(recorded->CeTime) &&
           recorded->CeSize != storage::kUnknownSize && ce.Size == recorded->CeSize;
}

TSideNow CeAsRecorded(const TSideNow& ce, const TLogData* recorded)
{
    if (!KeptPairHolds(ce, recorded))
        return ce;
    return {recorded->Time, ce.Size};
}

bool CeChanged(const TSideNow& ce, const TLogData& recorded)
{
    if (recorded.HasCeTime())
        return !KeptPairHolds(ce, &recorded);
    return Newer(ce.Time, recorded.Time) || Newer(recorded.Time, ce.Time) ||
           SizeDiffers(recorded.CeSize, ce.Size);
}

TBothVerdict DecideBothPresent(const TSideNow& pc, const TSideNow& ceNow, const TLogData* recorded,
                               bool sizesComparable)
{
    const TSideNow ce = CeAsRecorded(ceNow, recorded);
    const bool sizesDiffer = sizesComparable && SizeDiffers(pc.Size, ce.Size);
    const bool timesDiffer = Newer(pc.Time, ce.Time) || Newer(ce.Time, pc.Time);
    if (recorded == nullptr || !RecordUsable(*recorded)) {
        // Nothing to tell what changed: the newer side wins, and a size that differs is never
        // in step.
        if (!timesDiffer && !sizesDiffer)
            return TBothVerdict::InStep;
        return PcIsNewer(pc, ce) ? TBothVerdict::PcWins : TBothVerdict::CeWins;
    }
    const bool pcChanged = PcChanged(pc, *recorded);
    const bool ceChanged = CeChanged(ceNow, *recorded);
    if (pcChanged && !ceChanged)
        return TBothVerdict::PcWins;
    if (ceChanged && !pcChanged)
        return TBothVerdict::CeWins;
    if (!timesDiffer && !sizesDiffer)
        return TBothVerdict::InStep; // unchanged, or changed alike on both sides
    // Both changed, or the record cannot tell (an older record without sizes) while the two
    // differ: the newer wins and the other is kept.
    return PcIsNewer(pc, ce) ? TBothVerdict::ConflictPcWins : TBothVerdict::ConflictCeWins;
}

} // namespace tervane::engine
