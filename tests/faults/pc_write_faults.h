// Fails one chosen write to PC files, or the reading of one PC folder. The fault test program
// defines write(2) itself, so every write the engine and the storage layer make passes through
// here; this works the same for root and for a normal user, where permission tricks would not.
#pragma once

#include <string>
#include <vector>

namespace tervane::faults {

// From now on counts the writes to regular files below any of folders; the failAt-th of them
// (counted from 1) fails with ENOSPC and writes nothing. Arm only while no run is going.
void ArmPcWriteFault(std::vector<std::string> folders, int failAt);
// Counts on without failing anything (failAt 0) - to learn how many writes a run makes.
void CountPcWrites(std::vector<std::string> folders);
void DisarmPcWriteFault();
// Writes counted since the last Arm or Count.
int PcWritesCounted();
// From now on, opening the folder at exactly this path fails as for a user without the right to
// read it (EACCES), root included.
void ArmPcFolderFault(std::string folder);
void DisarmPcFolderFault();
bool PcWriteFaultFired();

} // namespace tervane::faults
