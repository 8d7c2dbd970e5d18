/*
 * Keeps a job's device times in a record file of their own, whose path reading and writing both
 * derive from the job file's. Both also drop entries without a device time, so neither relies on
 * the other's filtering.
 */
#include "storage/device_times_file.h"

#include "storage/job_file.h"
#include "storage/last_record_file.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <unistd.h>

namespace tervane::storage {

std::string DeviceTimesPath(const std::string& jobFilePath)
{
    const size_t slash = jobFilePath.find_last_of('/');
    const size_t dot = jobFilePath.find_last_of('.');
    // The dot must follow the last slash: "/a/job.jobdat" loses ".jobdat", while "/a.b/job" has no
    // extension and keeps its full name.
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? jobFilePath.substr(0, dot) : jobFilePath) + kDeviceTimesExtension;
}

bool ReadDeviceTimes(const std::string& jobFilePath, std::vector<TLogData>& list, TRecordPair& pair)
{
    const size_t before = list.size();
    if (!ReadRecordFile(DeviceTimesPath(jobFilePath), list, pair))
        return false;
    // Filters just what this call appended; entries the caller already had stay.
    list.erase(std::remove_if(list.begin() + static_cast<std::ptrdiff_t>(before), list.end(),
                              [](const TLogData& entry) { return !entry.HasCeTime(); }),
               list.end());
    return true;
}

bool WriteDeviceTimes(const std::string& jobFilePath, const std::vector<TLogData>& list,
                      const TRecordPair& pair)
{
    std::vector<TLogData> kept;
    std::copy_if(list.begin(), list.end(), std::back_inserter(kept),
                 [](const TLogData& entry) { return entry.HasCeTime(); });
    const std::string path = DeviceTimesPath(jobFilePath);
    // A file that is already gone counts as removed.
    if (kept.empty())
        return ::unlink(path.c_str()) == 0 || errno == ENOENT;
    return WriteRecordFile(path, kept, pair);
}

} // namespace tervane::storage
