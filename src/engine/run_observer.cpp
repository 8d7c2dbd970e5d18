#include "engine/run_observer.h"

namespace tervane::engine {

// Most front ends show the run through the status cells and progress bars alone.
void RunObserver::CommandStarted(const std::string&, const TCopyCommand&, int, int) {}

void RunObserver::TransfersPlanned(uint64_t) {}

bool RunObserver::ConfirmMassDeletion(const MassDeleteFinding&)
{
    return false;
}

void RunObserver::CommandFinished(const std::string&, const TCopyCommand&, bool, const std::string&)
{
}

void RunObserver::MarkDetailConflict(int index)
{
    MarkDetailDone(index);
}

void RunObserver::RunNotice(const std::string&, const std::string&) {}

} // namespace tervane::engine
