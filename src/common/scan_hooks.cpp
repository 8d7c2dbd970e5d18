#include "common/text_utils.h"

namespace tervane::common {

namespace {

// Only one run exists at a time and it both installs and calls these, so no lock is needed.
RepFoundItemProc g_foundItemProc;
RepSearchDirProc g_searchDirProc;

} // namespace

void SetRepFoundItemProc(RepFoundItemProc proc)
{
    g_foundItemProc = std::move(proc);
}

void SetRepSearchDirProc(RepSearchDirProc proc)
{
    g_searchDirProc = std::move(proc);
}

int CallRepFoundItemProc(const FoundItemReport& report)
{
    return g_foundItemProc ? g_foundItemProc(report) : 0;
}

bool HasRepFoundItemProc()
{
    return static_cast<bool>(g_foundItemProc);
}

void CallRepSearchDirProc(const std::string& folder)
{
    if (g_searchDirProc)
        g_searchDirProc(folder);
}

} // namespace tervane::common
