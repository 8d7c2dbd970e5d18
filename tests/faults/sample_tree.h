// The fixed tree the fault matrix runs over: about fifty items in nested folders, the same on
// both sides at first, then new, changed and deleted files and folders on each side. Sizes are
// chosen so that some copies take several chunks, one restarts the connection first and some
// files are empty.
#pragma once

#include "tree_snapshot.h"

namespace tervane::faults {

struct SampleSides
{
    Tree Pc;
    Tree Device;
};

// Both sides alike, every item last written at the base time.
SampleSides SampleBase();
// The changes made on each side since the base was in step.
void ApplySampleChanges(SampleSides& sides);

} // namespace tervane::faults
