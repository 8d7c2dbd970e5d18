// A job's last run report, kept beside its job file as "<name>.lastrun": when the run ended,
// how many items were copied, converted, deleted and failed, how many were conflicts, and each
// item with its result. Written by the program after a run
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
    // Both sides had changed: the newer won and the other was kept under a conflict name.
    bool Conflict = false;
};

struct JobRunReport
{
    std::string Finished; // the run's end, as the logs write times
    int Copied = 0;
    int Converted = 0;
    int Deleted = 0;
    int Failed = 0;
    int Conflicts = 0;
    std::vector<ReportItem> Items;

    void Add(ReportItem item);
};

// False when the file could not be written.
bool SaveRunReport(const std::string& path, const JobRunReport& report);
// False when there is no report (or it cannot be read).
bool LoadRunReport(const std::string& path, JobRunReport& report);

} // namespace tervane::storage
