#include "app/run_view.h"

#include "app/dialog_launchers.h"
#include "app/job_list_view.h"
#include "app/message_boxes.h"
#include "app/message_text.h"
#include "controls/stream_bar.h"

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

void AddPaths(QStringList& lines, const engine::MassDeleteSide& side)
{
    for (const std::string& path : side.FirstPaths)
        lines << QStringLiteral("    ") + ToQ(path);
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

void RunView::InitProgress(int maximum)
{
    // Planning is over: the bar leaves its stream and counts.
    m_widgets.RunProgress->SetStreamMode(false);
    m_widgets.RunProgress->SetMax(maximum);
    m_widgets.RunProgress->SetPosition(0);
}

void RunView::SetProgressLabel(const std::string& text)
{
    m_widgets.ProgressLabel->setText(ToQ(text));
}

void RunView::StepProgress(const std::string& label)
{
    controls::TStreamBar& bar = *m_widgets.RunProgress;
    if (bar.Position() < bar.Max())
        bar.SetPosition(bar.Position() + 1);
    m_widgets.ProgressLabel->setText(ToQ(label));
}

void RunView::SetProgressPosition(int position)
{
    m_widgets.RunProgress->SetPosition(position);
}

void RunView::SetFileProgress(int percent)
{
    controls::TStreamBar& bar = *m_widgets.FileProgress;
    bar.SetPosition(percent);
    if (percent == 0)
        bar.show();
    else if (percent == 100)
        bar.hide();
}

void RunView::SetFileLabel(const std::string& text)
{
    m_widgets.FileLabel->setText(ToQ(text));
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
    if (m_automatic) {
        // Nobody asked for this run: skip the job and say so where the user will see it.
        if (m_massDeleteSkipped)
            m_massDeleteSkipped(
                FormatMsg(kMsgSkippedManyDeletions,
                          {ToQ(finding.JobName), QString::number(finding.Deletions())}));
        return false;
    }
    return m_boxes.Show(m_widgets.MainWindow, Msg(kMsgManyDeletionsCaption),
                        MassDeleteQuestion(finding), BoxIcon::Warning,
                        BoxButtons::YesNoDefaultNo) == BoxAnswer::Yes;
}

void RunView::StartConversion(engine::ConversionHandOff& handOff)
{
    if (m_windows.Conversion == nullptr) {
        handOff.Succeeded.store(false);
        handOff.Done.store(true);
        return;
    }
    m_windows.Conversion->Convert(m_widgets.MainWindow, handOff);
}

void RunView::SessionEnded()
{
    if (m_ended)
        m_ended();
}

} // namespace tervane::app
