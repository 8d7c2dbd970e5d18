// "<job>.devtimes", beside the job file: for a one-way job to a device that cannot take a file's
// time, the pair each file copied there got (the device's time and size) and the PC time it
// stands for. It has the record file's layout; only entries with a device time are kept, and a
// job without any has no such file.
#pragma once

#include "storage/last_record.h"

#include <string>
#include <vector>

namespace tervane::storage {

std::string DeviceTimesPath(const std::string& jobFilePath);

// Appends the kept entries to list; a missing or unreadable file adds none (those files are then
// compared by their times alone). pair receives the folders the file was made for.
bool ReadDeviceTimes(const std::string& jobFilePath, std::vector<TLogData>& list,
                     TRecordPair& pair);
// Keeps the entries of list that have a device time; with none, the file is removed. False when
// it could not be written (or removed).
bool WriteDeviceTimes(const std::string& jobFilePath, const std::vector<TLogData>& list,
                      const TRecordPair& pair);

} // namespace tervane::storage
