// The check before a command acts: its source and its target must still be as the plan saw
// them (there or not, file or folder, size and last-write time), or the command is skipped and
// the item left for the next run.
#pragma once

#include "engine/records.h"
#include "engine/run_context.h"

namespace tervane::engine {

// What one side's item is now; Known false when it could not be told (a failed device search).
TSeenItem PcItemNow(const std::string& path);
TSeenItem CeItemNow(const std::string& path, device::TRapiFunc& api);
enum class TPlanCheck
{
    AsPlanned,
    Changed,
    // A side could not be looked at (a device call failed): a failure, not a change.
    Unknown,
};
// Whether now is what the plan saw; times are compared exactly, sizes when the plan knew one.
TPlanCheck CompareWithSeen(const TSeenItem& seen, const TSeenItem& now);
// Whether every side the command's kind reads, overwrites, deletes or moves is as planned.
// Folder commands are not checked: creating one is harmless and removing one fails unless it
// is empty. The side that could not be looked at is in unknownOnDevice.
TPlanCheck CheckAgainstPlan(const TCopyCommand& command, RunContext& context,
                            bool& unknownOnDevice);

} // namespace tervane::engine
