/*
 * Turns the engine's calls during a run into changes of the main window, and collects what each
 * job did for its report. The run bar works in one of two ways: it counts items, until
 * TransfersPlanned names a byte total and a clock is set, after which m_meter drives the bar and
 * both labels. CommandFinished and RunNotice add items to the reports, and SessionEnded writes
 * them and then calls the end callback. One view serves one run: neither the byte mode nor the
 * collected reports are ever reset.
 */
#include "app/run_view.h"

#include "app/dialog_launchers.h"
#include "app/job_list_view.h"
#include "app/message_boxes.h"
#include "app/message_text.h"
#include "common/text_utils.h"
#include "controls/stream_bar.h"
#include "engine/transfer_bytes.h"
#include "storage/job_folder.h"

#include <QLabel>
#include <QProgressBar>
#include <QStringList>

#include <utility>

namespace tervane::app {

namespace {

constexpr int kMsgManyDeletionsCaption = 1221;
constexpr int kMsgManyDeletions = 1222;
constexpr int kMsgDeleteAnyway = 1225;
constexpr int kMsgSkippedManyDeletions = 1228;
// The bar's range in byte mode: one step is 0.1 percent, so large byte counts need not fit the
// bar's int.
constexpr int kPerMille = 1000;

// A move counts as a copy, a converting move as a conversion, and a removed folder as a deletion.
storage::ReportAction ReportActionOf(engine::TCommandKind kind)
{
    switch (kind) {
    case engine::ckCopyToPC:
    case engine::ckCopyToCE:
    case engine::ckMoveToPC:
    case engine::ckMoveToCE:
    case engine::ckMoveDirToPC:
    case engine::ckMoveDirToCE:
        return storage::ReportAction::Copied;
    case engine::ckConvertToPC:
    case engine::ckConvertToCE:
    case engine::ckConvertMoveToPC:
    case engine::ckConvertMoveToCE:
        return storage::ReportAction::Converted;
    case engine::ckDeletePC:
    case engine::ckDeleteCE:
    case engine::ckRemoveDirPC:
    case engine::ckRemoveDirCE:
        return storage::ReportAction::Deleted;
    default:
        return storage::ReportAction::Other;
    }
}

// The fields of a session-log line "'job','path','result'".
std::string ResultOf(const std::string& sessionLine)
{
    // The last separator starts the result: "'Docs','a.txt','OK'" has it at 13, so the text from
    // 16 on is taken and its closing quote cut, giving OK. A line without a separator is returned
    // whole.
    const size_t start = sessionLine.rfind("','");
    if (start == std::string::npos)
        return sessionLine;
    std::string result = sessionLine.substr(start + 3);
    if (!result.empty() && result.back() == '\'')
        result.pop_back();
    return result;
}

std::string PathOf(const std::string& sessionLine)
{
    // The path lies between the first and the last separator: in "'Docs','a.txt','OK'" they are at
    // 5 and 13, so 5 characters from 8 on give a.txt. With a single separator both searches find
    // the same place and the path is empty.
    const size_t first = sessionLine.find("','");
    const size_t last = sessionLine.rfind("','");
    if (first == std::string::npos || last <= first)
        return {};
    return sessionLine.substr(first + 3, last - first - 3);
}

void AddPaths(QStringList& lines, const engine::MassDeleteSide& side)
{
    for (const std::string& path : side.FirstPaths)
        lines << QStringLiteral("    ") + ToQ(path);
    // The side may carry only its first paths: 12 deletions with 5 paths listed end in a line of
    // dots.
    if (side.Deletions > static_cast<int>(side.FirstPaths.size()))
        lines << QStringLiteral("    ...");
}

// The question: what would go on each side, a few of the items, and whether to go on.
QString MassDeleteQuestion(const engine::MassDeleteFinding& finding)
{
    QStringList lines;
    lines << FormatMsg(kMsgManyDeletions, {ToQ(finding.JobName)}) << QString();
    for (const std::string& line : engine::MassDeleteLines(finding))
        lines << ToQ(line);
    lines << QString();
    AddPaths(lines, finding.Pc);
    AddPaths(lines, finding.Ce);
    lines << QString() << Msg(kMsgDeleteAnyway);
    return lines.join(u'\n');
}

} // namespace

RunView::RunView(RunWidgets widgets, RunWindows windows, MessageBoxes& boxes, int detailStickAt,
                 std::function<void()> ended)
    : m_widgets(widgets), m_windows(windows), m_boxes(boxes), m_detailStickAt(detailStickAt),
      m_ended(std::move(ended))
{
}

int RunView::RowCount()
{
    return m_widgets.JobList->RowCount();
}

std::string RunView::RowCaption(int row)
{
    return m_widgets.JobList->Caption(row);
}

void RunView::SelectJobRow(int previousRow, int row)
{
    JobListView& list = *m_widgets.JobList;
    // A negative previous row means there is none to deselect.
    if (previousRow >= 0)
        list.SetRowSelected(previousRow, false);
    list.FocusRow(row);
    list.SetRowSelected(row, true);
}

void RunView::SetJobStatus(int row, const std::string& status)
{
    if (row >= 0)
        m_widgets.JobList->SetStatus(row, ToQ(status));
}

void RunView::ShowStatusBox(const std::string& text)
{
    m_boxes.Show(m_widgets.MainWindow, ProgramCaption(), ToQ(text), BoxIcon::None,
                 BoxButtons::Ok);
}

void RunView::ShowErrorBox(const std::string& text)
{
    m_boxes.Show(m_widgets.MainWindow, ErrorCaption(), ToQ(text), BoxIcon::Error,
                 BoxButtons::Ok);
}

// Sets a range in items whatever the mode, so it has to come before TransfersPlanned, which
// replaces that range with per mille.
void RunView::InitProgress(int maximum)
{
    // Planning is over: the bar leaves its stream and counts.
    m_widgets.RunProgress->SetStreamMode(false);
    m_widgets.RunProgress->SetMax(maximum);
    m_widgets.RunProgress->SetPosition(0);
}

void RunView::SetProgressLabel(const std::string& text)
{
    m_stepLabel = ToQ(text);
    m_widgets.ProgressLabel->setText(m_stepLabel);
}

void RunView::StepProgress(const std::string& label)
{
    m_stepLabel = ToQ(label);
    // In byte mode a step changes only the label text; the bar moves with the bytes.
    if (m_byBytes) {
        ShowTransferProgress();
        return;
    }
    controls::TStreamBar& bar = *m_widgets.RunProgress;
    // More steps than planned leave the bar at its end.
    if (bar.Position() < bar.Max())
        bar.SetPosition(bar.Position() + 1);
    m_widgets.ProgressLabel->setText(m_stepLabel);
}

void RunView::SetProgressPosition(int position)
{
    // A position counts items, which the byte scale would misread: item 3 of 10 would show as 3 of
    // 1000.
    if (!m_byBytes)
        m_widgets.RunProgress->SetPosition(position);
}

void RunView::SetFileProgress(int percent)
{
    controls::TStreamBar& bar = *m_widgets.FileProgress;
    // The file bar appears at 0 and goes at 100; values between leave its visibility as it is.
    bar.SetPosition(percent);
    if (percent == 0)
        bar.show();
    else if (percent == 100)
        bar.hide();
    if (m_byBytes) {
        m_meter.FileProgress(percent, m_nowMs());
        ShowTransferProgress();
    }
}

void RunView::SetFileLabel(const std::string& text)
{
    // Kept apart from the label, because ShowTransferProgress appends the file's reading to it
    // anew each time.
    m_fileText = ToQ(text);
    m_widgets.FileLabel->setText(m_fileText);
}

// Belongs before the run: once m_byBytes is set, the clock is called without a test for being
// empty.
void RunView::SetProgressTracking(std::function<int64_t()> nowMs,
                                  std::function<void(const QString&)> shown)
{
    m_nowMs = std::move(nowMs);
    m_progressShown = std::move(shown);
}

void RunView::TransfersPlanned(uint64_t totalBytes)
{
    if (totalBytes == 0 || !m_nowMs)
        return; // nothing moves: the bar counts the items
    m_byBytes = true;
    m_meter.Start(totalBytes, m_nowMs());
    m_widgets.RunProgress->SetMax(kPerMille);
    m_widgets.RunProgress->SetPosition(0);
    ShowTransferProgress();
}

void RunView::CommandStarted(const std::string&, const engine::TCopyCommand& command, int, int)
{
    if (!m_byBytes)
        return;
    // Opens the meter's current file, which SetFileProgress then feeds and CommandFinished closes.
    m_meter.BeginFile(engine::TransferBytes(command), m_nowMs());
    ShowTransferProgress();
}

void RunView::CommandFinished(const std::string& jobName, const engine::TCopyCommand& command,
                              bool succeeded, const std::string& sessionLine)
{
    // Noted before the test for byte mode, so that a run that only deletes gets its report too.
    NoteReportItem(jobName, {ReportActionOf(command.Kind), !succeeded, engine::SubjectPath(command),
                             ResultOf(sessionLine), command.Conflict});
    if (!m_byBytes)
        return;
    m_meter.EndFile(m_nowMs());
    ShowTransferProgress();
}

void RunView::ShowTransferProgress()
{
    const common::TransferReading reading = m_meter.Read(m_nowMs());
    controls::TStreamBar& bar = *m_widgets.RunProgress;
    // Multiplied before dividing, since the whole-number quotient alone would stay 0 until the
    // end: 3,000,000 of 8,000,000 bytes give 375. A total of 0 would divide by zero.
    const int position = reading.RunTotal == 0
                             ? 0
                             : static_cast<int>(reading.RunDone * kPerMille / reading.RunTotal);
    // Progress arrives far more often than the per mille changes, so an equal position is not set
    // again.
    if (position != bar.Position())
        bar.SetPosition(position);
    const QString run = ToQ(common::RunReadingText(reading));
    m_widgets.ProgressLabel->setText(
        m_stepLabel.isEmpty() ? run : m_stepLabel + QStringLiteral("   ") + run);
    QString file;
    if (reading.FileTotal > 0)
        file = ToQ(common::FileReadingText(reading));
    // The gap goes between the two parts only when both are there; otherwise the sum is just the
    // one that is not empty.
    m_widgets.FileLabel->setText(m_fileText.isEmpty() || file.isEmpty()
                                     ? m_fileText + file
                                     : m_fileText + QStringLiteral("   ") + file);
    m_widgets.FileProgress->setToolTip(file);
    if (m_progressShown)
        m_progressShown(file.isEmpty() ? run : run + u'\n' + file);
}

void RunView::ClearDetailRows()
{
    if (m_windows.Detail != nullptr)
        m_windows.Detail->ClearRows();
}

int RunView::AddDetailRow(const engine::TProgressReport& report)
{
    if (m_windows.Detail == nullptr)
        return -1;
    // The index returned here is what the Select and Mark calls take. Without a detail view it is
    // -1, and those calls do nothing, as they test the same pointer.
    return m_windows.Detail->AddRow(report, m_widgets.MainWindow, m_detailStickAt);
}

void RunView::SelectDetailRow(int index)
{
    if (m_windows.Detail != nullptr)
        m_windows.Detail->SelectRow(index);
}

void RunView::MarkDetailDone(int index)
{
    if (m_windows.Detail != nullptr)
        m_windows.Detail->MarkDone(index);
}

void RunView::MarkDetailConflict(int index)
{
    if (m_windows.Detail != nullptr)
        m_windows.Detail->MarkConflict(index);
}

void RunView::MarkDetailFailed(int index)
{
    if (m_windows.Detail != nullptr)
        m_windows.Detail->MarkFailed(index);
}

void RunView::CloseDetailView()
{
    if (m_windows.Detail != nullptr)
        m_windows.Detail->CloseByRun();
}

void RunView::OpenPauseDialog(const std::string& jobName, int itemCount,
                              engine::PauseAnswer& answer)
{
    if (m_windows.Pause == nullptr) {
        // Nobody to ask: the job is not run.
        answer.Accepted.store(false);
        // Stored after the answer, so that a thread waiting for this flag to fall finds Accepted
        // already set.
        answer.DialogOpen.store(false);
        return;
    }
    m_windows.Pause->Open(m_widgets.MainWindow, jobName, itemCount, answer);
}

void RunView::ClosePauseDialog()
{
    if (m_windows.Pause != nullptr)
        m_windows.Pause->Close();
}

void RunView::DestroyPauseDialog()
{
    if (m_windows.Pause != nullptr)
        m_windows.Pause->Destroy();
}

void RunView::SetMassDeleteHandling(bool automatic, std::function<void(const QString&)> skipped)
{
    m_automatic = automatic;
    m_massDeleteSkipped = std::move(skipped);
}

bool RunView::ConfirmMassDeletion(const engine::MassDeleteFinding& finding)
{
    // An automatic run skips the job even when no callback is set; only the notice is missing
    // then.
    if (m_automatic) {
        // Nobody asked for this run: skip the job and say so where the user will see it.
        if (m_massDeleteSkipped)
            m_massDeleteSkipped(
                FormatMsg(kMsgSkippedManyDeletions,
                          {ToQ(finding.JobName), QString::number(finding.Deletions())}));
        return false;
    }
    // Only Yes lets the job go on; any other answer of the box counts as no.
    return m_boxes.Show(m_widgets.MainWindow, Msg(kMsgManyDeletionsCaption),
                        MassDeleteQuestion(finding), BoxIcon::Warning,
                        BoxButtons::YesNoDefaultNo) == BoxAnswer::Yes;
}

void RunView::StartConversion(engine::ConversionHandOff& handOff)
{
    if (m_windows.Conversion == nullptr) {
        // Without a window the conversion counts as failed. Done is set all the same, and last, so
        // that whoever waits for it goes on and reads a settled result.
        handOff.Succeeded.store(false);
        handOff.Done.store(true);
        return;
    }
    m_windows.Conversion->Convert(m_widgets.MainWindow, handOff);
}

void RunView::RunNotice(const std::string& jobName, const std::string& sessionLine)
{
    // A notice belongs to no command, so its path and result are cut from the log line, and it is
    // never counted as failed.
    NoteReportItem(
        jobName, {storage::ReportAction::Other, false, PathOf(sessionLine), ResultOf(sessionLine)});
}

void RunView::NoteReportItem(const std::string& jobName, storage::ReportItem item)
{
    if (m_reportFolder.empty() || jobName.empty())
        return;
    // Must come before the line that creates the map entry, or the job would never look new. The
    // list keeps the order of the run, which the map loses by sorting: Work then Docs stays so
    // here, while the map has Docs first.
    if (m_reports.find(jobName) == m_reports.end())
        m_reportedJobs.push_back(jobName);
    m_reports[jobName].Add(std::move(item));
}

void RunView::SaveReports()
{
    // Read once, so that all reports of the run carry the same end time.
    const std::string finished = common::GetNowString();
    for (auto& [job, report] : m_reports) {
        report.Finished = finished;
        // A report is a convenience: a failed write leaves the previous one.
        if (!storage::SaveRunReport(
                storage::JobFilePath(m_reportFolder, job, storage::kRunReportExtension), report))
            continue;
        // The job list is searched by caption, and a job without a row there still has its report
        // saved.
        for (int row = 0; row < m_widgets.JobList->RowCount(); ++row) {
            if (m_widgets.JobList->Caption(row) == job)
                m_widgets.JobList->SetReportAvailable(row, true);
        }
    }
}

void RunView::SessionEnded()
{
    // Saved before the end callback, so that the reports are on disk when the run is announced as
    // over.
    SaveReports();
    // The empty text clears the progress shown outside the window.
    if (m_progressShown)
        m_progressShown(QString());
    // This has to stay the last step: RunControl's callback frees this view, so no member may be
    // used after it.
    if (m_ended)
        m_ended();
}

} // namespace tervane::app
