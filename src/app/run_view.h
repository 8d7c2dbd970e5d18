// What a run shows in the main window, on the user-interface thread: the job list's rows and
// status cells, the progress bars and labels, message boxes, and the run's windows (detail
// view, question before a job, conversion).
#pragma once

#include "common/transfer_meter.h"
#include "engine/run_observer.h"
#include "storage/run_report.h"

#include <QString>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QLabel;
class QWidget;

namespace tervane::controls {
class TStreamBar;
}

namespace tervane::app {

class ConversionWindow;
class DetailView;
class JobListView;
class MessageBoxes;
class PauseQuestion;

struct RunWidgets
{
    QWidget* MainWindow = nullptr;
    JobListView* JobList = nullptr;
    controls::TStreamBar* RunProgress = nullptr;
    controls::TStreamBar* FileProgress = nullptr;
    QLabel* ProgressLabel = nullptr;
    QLabel* FileLabel = nullptr;
};

struct RunWindows
{
    DetailView* Detail = nullptr;
    PauseQuestion* Pause = nullptr;
    ConversionWindow* Conversion = nullptr;
};

class RunView final : public engine::RunObserver
{
public:
    RunView(RunWidgets widgets, RunWindows windows, MessageBoxes& boxes, int detailStickAt,
            std::function<void()> ended);

    // A job that would delete too much: an automatic run skips it and calls skipped with the
    // notice (for a balloon); any other run asks the user. Without this, the user is asked.
    void SetMassDeleteHandling(bool automatic, std::function<void(const QString&)> skipped);

    int RowCount() override;
    std::string RowCaption(int row) override;
    void SelectJobRow(int previousRow, int row) override;
    void SetJobStatus(int row, const std::string& status) override;
    void ShowStatusBox(const std::string& text) override;
    void ShowErrorBox(const std::string& text) override;
    void InitProgress(int maximum) override;
    void SetProgressLabel(const std::string& text) override;
    void StepProgress(const std::string& label) override;
    void SetProgressPosition(int position) override;
    void SetFileProgress(int percent) override;
    void SetFileLabel(const std::string& text) override;
    void ClearDetailRows() override;
    int AddDetailRow(const engine::TProgressReport& report) override;
    void SelectDetailRow(int index) override;
    void MarkDetailDone(int index) override;
    void MarkDetailConflict(int index) override;
    void MarkDetailFailed(int index) override;
    void CloseDetailView() override;
    void OpenPauseDialog(const std::string& jobName, int itemCount,
                         engine::PauseAnswer& answer) override;
    void ClosePauseDialog() override;
    void DestroyPauseDialog() override;
    bool ConfirmMassDeletion(const engine::MassDeleteFinding& finding) override;
    void StartConversion(engine::ConversionHandOff& handOff) override;
    void TransfersPlanned(uint64_t totalBytes) override;
    void CommandStarted(const std::string& jobName, const engine::TCopyCommand& command, int done,
                        int total) override;
    void CommandFinished(const std::string& jobName, const engine::TCopyCommand& command,
                         bool succeeded, const std::string& sessionLine) override;
    void RunNotice(const std::string& jobName, const std::string& sessionLine) override;
    void SessionEnded() override;

    // Where each executed job's last run report is written when the run ends (the device's
    // folder, ending with '/'); without it no report is kept.
    void SetReportFolder(std::string deviceFolder) { m_reportFolder = std::move(deviceFolder); }
    // The jobs whose reports this run wrote, in the order they ran.
    const std::vector<std::string>& ReportedJobs() const { return m_reportedJobs; }

    // The clock of the speed and the time left (milliseconds, steady), and where the run's
    // progress goes besides the window (the tray icon's tip).
    void SetProgressTracking(std::function<int64_t()> nowMs,
                             std::function<void(const QString&)> shown);

private:
    RunWidgets m_widgets;
    RunWindows m_windows;
    MessageBoxes& m_boxes;
    int m_detailStickAt;
    std::function<void()> m_ended;
    bool m_automatic = false;
    std::function<void(const QString&)> m_massDeleteSkipped;

    void ShowTransferProgress();
    void NoteReportItem(const std::string& jobName, storage::ReportItem item);
    void SaveReports();
    // The run bar counts per mille of the planned bytes once the plan named them.
    bool m_byBytes = false;
    common::TransferMeter m_meter;
    QString m_stepLabel;
    QString m_fileText;
    std::function<int64_t()> m_nowMs;
    std::string m_reportFolder;
    std::map<std::string, storage::JobRunReport> m_reports;
    std::vector<std::string> m_reportedJobs;
    std::function<void(const QString&)> m_progressShown;
};

} // namespace tervane::app
