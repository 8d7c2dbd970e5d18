// Text files of lines ended by CR LF, as the logs are kept. Reading accepts CR LF, LF or CR.
#pragma once

#include <string>
#include <vector>

namespace tervane::storage {

enum class ReadLinesResult
{
    Ok,
    Missing,   // no such file: lines is empty
    Unreadable // the file exists but could not be read: lines is empty
};

ReadLinesResult ReadLogLines(const std::string& path, std::vector<std::string>& lines);

// Replaces the file by lines, each followed by CR LF. The text goes to a temporary file beside
// it first and is renamed over the old one, so a failed write leaves the old file whole.
bool WriteLogLines(const std::string& path, const std::vector<std::string>& lines);

} // namespace tervane::storage
