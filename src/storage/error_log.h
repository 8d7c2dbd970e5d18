// The error log of a job: "<job>.errorlog" beside the job file, the failures of its last
// executed run, absent when that run had none.
#pragma once

#include <string>
#include <vector>

namespace tervane::storage {

inline constexpr const char* kErrorLineSeparator = " : ";

// "<job>.errorlog" for "<job>.jobdat".
std::string ErrorLogPath(const std::string& jobFilePath);

// path + " : " + result text, control characters escaped: one entry is one line.
std::string ErrorLine(const std::string& path, const std::string& resultText);

// Replaces the error log by lines, or deletes it when there are none (a file that cannot be
// deleted is left). lines is emptied either way. False when the lines could not be written;
// the old file is then left as it was.
bool WriteErrorLog(const std::string& errorLogPath, std::vector<std::string>& lines);

} // namespace tervane::storage
