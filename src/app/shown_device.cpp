/*
 * Keeps the shown device's name, its label and the job list in step with the device's folder. Load
 * prepares the folder, takes over the name, reports jobs without a folder name, fills the list and
 * marks the rows that have a run report. Clear brings the same members back to the no-device
 * state. Both recompute the periodic flag before they signal jobsListed, so that listeners find it
 * up to date.
 */
#include "app/shown_device.h"

#include "app/job_list_view.h"
#include "app/message_boxes.h"
#include "app/message_text.h"
#include "storage/job_folder.h"
#include "storage/run_report.h"

#include <QLabel>

#include <filesystem>

namespace tervane::app {

namespace {

constexpr int kMsgCannotCreate = 1001;
constexpr int kMsgNoFolderName = 1201;

} // namespace

ShownDevice::ShownDevice(storage::DataDir& dataDir, JobListView& jobList, QLabel& deviceLabel,
                         MessageBoxes& boxes, QWidget& window)
    : QObject(&window), m_dataDir(dataDir), m_jobList(jobList), m_deviceLabel(deviceLabel),
      m_boxes(boxes), m_window(window)
{
}

bool ShownDevice::Has() const
{
    // The no-device name is a real, non-empty string, so testing for empty alone would not do.
    return !m_name.empty() && m_name != storage::kNoDeviceName;
}

std::string ShownDevice::Folder() const
{
    return m_dataDir.DeviceFolder(m_name);
}

bool ShownDevice::Load(const std::string& deviceName)
{
    std::string folder;
    const storage::DataDirStatus status = m_dataDir.SelectDevice(deviceName, folder);
    // Name, label and list are not yet touched here, so after a failure they still belong to the
    // device shown before.
    if (!status.Ok) {
        m_boxes.Show(&m_window, ErrorCaption(), FormatMsg(kMsgCannotCreate, {ToQ(status.Path)}),
                     BoxIcon::Error, BoxButtons::Ok);
        Q_EMIT cannotGoOn();
        return false;
    }
    m_name = deviceName;
    m_deviceLabel.setText(ToQ(deviceName));

    const std::vector<storage::JobData> jobs = storage::ListDeviceJobs(folder);
    // A job without a folder name is reported but stays in the list; one that lacks both gets two
    // messages.
    for (const storage::JobData& job : jobs) {
        if (job.PCFolder.empty())
            m_boxes.Show(&m_window, ProgramCaption(),
                         FormatMsg(kMsgNoFolderName, {QStringLiteral("PC"), ToQ(job.Name)}),
                         BoxIcon::None, BoxButtons::Ok);
        if (job.CeFolder.empty())
            m_boxes.Show(&m_window, ProgramCaption(),
                         FormatMsg(kMsgNoFolderName, {QStringLiteral("CE"), ToQ(job.Name)}),
                         BoxIcon::None, BoxButtons::Ok);
    }
    m_jobList.SetJobs(jobs);
    // Captions are read back from the list, not from jobs, so each mark lands on its own row
    // whatever order the list keeps. Folder() already means the new device, because m_name was set
    // above.
    for (int row = 0; row < m_jobList.RowCount(); ++row)
        m_jobList.SetReportAvailable(
            row, std::filesystem::exists(storage::JobFilePath(
                     Folder(), m_jobList.Caption(row), storage::kRunReportExtension)));
    RecomputeAnyPeriodicJob();
    Q_EMIT jobsListed();
    return true;
}

void ShownDevice::Reload()
{
    // Load receives a reference to m_name itself; assigning it to itself there leaves the name as
    // it was.
    if (Has())
        Load(m_name);
}

void ShownDevice::Clear()
{
    // Built first, not assigned from the literal: GCC 12 warns falsely there (-Wrestrict).
    m_name = std::string(storage::kNoDeviceName);
    m_deviceLabel.setText(ToQ(m_name));
    m_jobList.SetJobs({});
    RecomputeAnyPeriodicJob();
    Q_EMIT jobsListed();
}

void ShownDevice::RecomputeAnyPeriodicJob()
{
    // The answer is cached, so this must be called again whenever a job in the list becomes
    // periodic or stops being so.
    m_anyPeriodicJob = m_jobList.AnyPeriodicJob();
}

void ShownDevice::SaveJobOrder()
{
    // With no device shown, Folder() would be made from the no-device name and the order written
    // there.
    if (Has())
        storage::SaveJobOrder(Folder(), m_jobList.Captions());
}

} // namespace tervane::app
