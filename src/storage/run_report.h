// A job's last run report, kept beside its job file as "<name>.lastrun": when the run ended,
// how many items were copied, converted, deleted and failed (and conflicts, which runs do not
// find yet: always 0 for now), and each item with its result. Written by the program after a run
// that executed the job; shown on request.
#pragma once

#include <string>
#include <vector>

namespace tervane::storage {

inline constexpr const char* kRunReportExtension = ".lastrun";

enum class ReportAction
{
    Copied,
    Converted,
    Deleted,
    Other, // folders created, notices
};

struct ReportItem
{
    ReportAction Action = ReportAction::Other;
    bool Failed = false;
    std::string Path;   // as the session log names it
    std::string Result; // the session log's result text
};

struct JobRunReport
{
    std::string Finished; // the run's end, as the logs write times
    int Copied = 0;
    int Converted = 0;
    int Deleted = 0;
    int Failed = 0;
    // A place for the conflicts a run will report; runs find none yet.
    int Conflicts = 0;
    std::vector<ReportItem> Items;

    void Add(ReportItem item);
};

// False when the file could not be written.
bool SaveRunReport(const std::string& path, const JobRunReport& report);
// False when there is no report (or it cannot be read).
bool LoadRunReport(const std::string& path, JobRunReport& report);

} // namespace tervane::storage
