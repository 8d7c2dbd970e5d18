/*
 * Decides whether one job takes part in a run and copies its settings into the caller's record.
 * Load is a chain of checks: the job file exists, the run's selection takes the job, the PC folder
 * is usable, then the device folder. The first check that does not pass ends the call. The job
 * record is written only after the last check, so an early return leaves it as the caller passed
 * it.
 */
#include "engine/job_loader.h"

#include "common/messages.h"
#include "device/ce_api.h"
#include "device/device_fs.h"
#include "storage/ini_file.h"
#include "storage/job_file.h"
#include "storage/job_folder.h"
#include "storage/log_texts.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace tervane::engine {

namespace {

constexpr int kMsgNoDataFile = 1018;
constexpr int kMsgCeNotFolder = 1021;
constexpr int kMsgFolderEmpty = 1200;
constexpr int kMsgNoFolder = 1202;

bool IsPcFolder(const std::string& path)
{
    // With an error_code, a failed query gives false instead of throwing, so a path that cannot be
    // examined counts as no folder.
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// A broken entry is left out and only raises the count, so it does not stop the job; an ignored
// one leaves no trace. One entry of each kind gives one filter and adds 1 to broken.
std::vector<TFilter> RunFilters(const storage::JobSettings& settings, int& broken)
{
    std::vector<TFilter> filters;
    for (const std::string& entry : settings.Filters) {
        storage::FilterEntry parsed;
        switch (storage::ClassifyFilterForRun(entry, settings.Path, parsed)) {
        case storage::FilterUse::Use:
            filters.push_back(
                {parsed.PCToCeFilter, parsed.CeToPCFilter, parsed.PCExt, parsed.CeExt});
            break;
        case storage::FilterUse::Broken:
            ++broken;
            break;
        case storage::FilterUse::Ignore:
            break;
        }
    }
    return filters;
}

} // namespace

JobLoader::JobLoader(std::string deviceFolder, JobSelection selection, device::TRapiFunc& api,
                     NowFunction now)
    : m_deviceFolder(std::move(deviceFolder)), m_selection(std::move(selection)), m_api(api),
      m_now(std::move(now))
{
}

std::string JobLoader::JobFilePath(const std::string& name) const
{
    return storage::JobFilePath(m_deviceFolder, name);
}

bool JobLoader::Selected(int row) const
{
    const auto& rows = m_selection.SelectedRows;
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

JobLoadOutcome JobLoader::Load(int row, TJobInfo& job) const
{
    JobLoadOutcome outcome;
    const std::string path = JobFilePath(job.Name);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        outcome.Result = JobLoadResult::NoJobFile;
        outcome.Message = job.Name + common::GetStr(kMsgNoDataFile) + m_now();
        return outcome;
    }
    const storage::IniFile jobFile(path);

    // kRunAll reaches the default branch and keeps true, as does a RunKind outside the known
    // values.
    bool takesPart = true;
    switch (m_selection.RunKind) {
    case kRunAutomatic:
        takesPart = storage::TakesPartInAutomaticRun(jobFile, m_selection.FirstAutomaticRun);
        break;
    case kRunSelected:
        takesPart = Selected(row);
        break;
    default:
        break;
    }
    if (!takesPart) {
        outcome.Result = JobLoadResult::NotTakingPart;
        return outcome;
    }

    const storage::JobSettings settings =
        storage::LoadJobSettings(jobFile, storage::JobDefaults::Run);
    // Fills the outcome declared above through the reference capture and returns a copy; side
    // tells the user which folder is meant.
    auto folderProblem = [&](int message, const char* side) {
        outcome.Result = JobLoadResult::FolderProblem;
        outcome.Message = storage::FillMessage(message, {side}) + m_now();
        return outcome;
    };
    if (settings.PCFolder.empty())
        return folderProblem(kMsgFolderEmpty, storage::kSidePc);
    if (!IsPcFolder(settings.PCFolder))
        return folderProblem(kMsgNoFolder, storage::kSidePc);
    if (settings.CeFolder.empty())
        return folderProblem(kMsgFolderEmpty, storage::kSideCe);
    // The root is accepted without asking the device for its attributes; other paths must exist
    // there and be folders.
    if (settings.CeFolder != "\\") {
        const ce::DWORD attributes = device::DeviceAttributes(m_api, settings.CeFolder);
        if (attributes == ce::INVALID_FILE_ATTRIBUTES)
            return folderProblem(kMsgNoFolder, storage::kSideCe);
        if ((attributes & ce::FILE_ATTRIBUTE_DIRECTORY) == 0) {
            outcome.Result = JobLoadResult::FolderProblem;
            outcome.Message = common::GetStr(kMsgCeNotFolder) + m_now();
            return outcome;
        }
    }

    job.PCFolder = settings.PCFolder;
    job.CeFolder = settings.CeFolder;
    job.TargetFile = settings.TargetFile;
    job.Exceptions = settings.Exceptions;
    job.ExceptDir = settings.ExceptDir;
    job.Path = settings.Path;
    job.OnewayMode = settings.OnewayMode;
    job.RetrieveSubdir = settings.RetrieveSubdir;
    job.PCRecycle = settings.PCRecycle;
    job.CeRecycle = settings.CeRecycle;
    // With recycling off the folder is left empty, even if the job file names one.
    job.CeRecycleFolder = settings.CeRecycle ? settings.CeRecycleFolder : std::string();
    job.DialogImmediatelyBefore = settings.DialogImmediatelyBefore;
    job.ControlFilterMessage = settings.UseFilter && settings.ControlFilterMessage;
    // Entries are classified only when filters are on, so BrokenFilters stays 0 for a job that has
    // them switched off.
    job.Filters =
        settings.UseFilter ? RunFilters(settings, outcome.BrokenFilters) : std::vector<TFilter>();
    return outcome;
}

} // namespace tervane::engine
