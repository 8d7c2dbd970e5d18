// The session log read for people: which lines belong to the newest session, which job a line
// is about, and whether it tells of a failure.
#pragma once

#include <string>
#include <vector>

namespace tervane::app {

struct SessionLogFilter
{
    std::string Job;           // empty: every job
    bool FailuresOnly = false; // the commands that failed and the items refused
};

// The job a command line "'job','path','result'" names; empty for other lines.
std::string LogLineJob(const std::string& line);
// A command line whose result is one of the failure texts the run writes.
bool LogLineFailed(const std::string& line);
// The position of the newest session's start marker (0 when there is none).
size_t NewestSessionStart(const std::vector<std::string>& lines);
// The lines that pass the filter; session markers and times stay while no filter is set.
std::vector<std::string> FilterLogLines(const std::vector<std::string>& lines,
                                        const SessionLogFilter& filter);
// The jobs the lines name, each once, in the order first met.
std::vector<std::string> LogJobs(const std::vector<std::string>& lines);

} // namespace tervane::app
