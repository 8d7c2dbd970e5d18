/*
 * Turns a job file path into the path of its error log, formats each failure as one escaped line,
 * and stores the collected lines, where an empty list means removing the log.
 */
#include "storage/error_log.h"

#include "storage/job_file.h"
#include "storage/log_escape.h"
#include "storage/log_lines.h"

#include <cstdio>

namespace tervane::storage {

std::string ErrorLogPath(const std::string& jobFilePath)
{
    const size_t slash = jobFilePath.find_last_of('/');
    const size_t dot = jobFilePath.find_last_of('.');
    // Only a dot after the last slash starts an extension: in "/a.b/job" the dot at 2 lies before
    // the slash at 4, so nothing is cut off.
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    std::string path = hasExtension ? jobFilePath.substr(0, dot) : jobFilePath;
    path += kErrorLogExtension;
    return path;
}

std::string ErrorLine(const std::string& path, const std::string& resultText)
{
    std::string line = EscapeLogText(path);
    line += kErrorLineSeparator;
    line += EscapeLogText(resultText);
    return line;
}

bool WriteErrorLog(const std::string& errorLogPath, std::vector<std::string>& lines)
{
    if (lines.empty()) {
        std::remove(errorLogPath.c_str()); // a missing file or one that stays is no error
        return true;
    }
    const bool written = WriteLogLines(errorLogPath, lines);
    lines.clear();
    return written;
}

} // namespace tervane::storage
