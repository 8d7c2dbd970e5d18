// Reads one job of the device folder for a run: whether it takes part, its settings with the
// run's defaults, and the checks of its two folders. Only reads; shows nothing itself.
#pragma once

#include "engine/records.h"

#include <functional>
#include <string>
#include <vector>

namespace tervane::device {
class TRapiFunc;
}

namespace tervane::engine {

// Which jobs a run takes: 0 automatic (by each job's timing), 1 all, 2 the selected rows.
inline constexpr int kRunAutomatic = 0;
inline constexpr int kRunAll = 1;
inline constexpr int kRunSelected = 2;

struct JobSelection
{
    int RunKind = kRunAll;
    std::vector<int> SelectedRows;
    // The first automatic run since the program started: jobs timed "first run only" take part.
    bool FirstAutomaticRun = false;
};

enum class JobLoadResult
{
    Loaded,
    NoJobFile,     // Message: for a message box
    NotTakingPart, // silently left out
    FolderProblem, // Message: for the job's status cell
};

struct JobLoadOutcome
{
    JobLoadResult Result = JobLoadResult::Loaded;
    std::string Message;
    // Conversion entries skipped as broken; each is worth one error box (message 1058).
    int BrokenFilters = 0;
};

class JobLoader final
{
public:
    using NowFunction = std::function<std::string()>;

    JobLoader(std::string deviceFolder, JobSelection selection, device::TRapiFunc& api,
              NowFunction now);

    // Fills job (whose Name is the row's caption) from "<device folder>/<Name>.jobdat".
    JobLoadOutcome Load(int row, TJobInfo& job) const;

    std::string JobFilePath(const std::string& name) const;

private:
    bool Selected(int row) const;

    std::string m_deviceFolder;
    JobSelection m_selection;
    device::TRapiFunc& m_api;
    NowFunction m_now;
};

} // namespace tervane::engine
