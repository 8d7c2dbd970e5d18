// The one job the pictures of the job editor show, written into a data directory in the
// job-file format.
#pragma once

#include <string>
#include <vector>

namespace tervane::screenshots {

inline constexpr const char* kDemoJobName = "Notes";

// Prepares the device's folder under dataDir and writes the demo job there, with conversion on
// when filters (stored entries) are given. deviceFolder receives the folder (ending with the
// separator). False with a line on stderr on failure.
bool WriteDemoJob(const std::string& dataDir, const std::string& deviceName,
                  const std::vector<std::string>& filters, std::string& deviceFolder);

} // namespace tervane::screenshots
