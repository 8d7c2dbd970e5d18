/*
 * Carries out the job list's commands: adding, editing, deleting, copying, pasting and moving
 * jobs. Connect ties actions and list signals to the methods, which check their own conditions
 * again, since a double click or a signal can arrive without an enabled action. Changes go to the
 * list view, the job files or the shown device, and UpdateStates then derives the actions' enabled
 * states from the selection, clipboard, device and host. Add, Edit and Delete hold the window's
 * timers paused while their dialogs are open.
 */
#include "app/job_commands.h"

#include "app/dialog_launchers.h"
#include "app/job_list_view.h"
#include "app/main_form_actions.h"
#include "app/message_boxes.h"
#include "app/message_text.h"
#include "app/shown_device.h"
#include "app/window_timers.h"
#include "storage/job_folder.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QToolButton>

#include <filesystem>
#include <system_error>

namespace tervane::app {

namespace {

constexpr int kMsgErrorLogMissing = 1039;
constexpr int kMsgDeleteOne = 1041;
constexpr int kMsgCannotUndo = 1042;
constexpr int kMsgDeleteSeveral = 1043;

// The overload with an error code does not throw; a path that cannot be examined counts as
// missing.
bool FileExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

} // namespace

JobCommands::JobCommands(JobCommandsHost& host, const JobCommandsSetup& setup, QWidget& window)
    : QObject(&window), m_host(host), m_setup(setup), m_window(window)
{
    Connect();
}

void JobCommands::Connect()
{
    const MainFormActions& a = *m_setup.Actions;
    JobListView* list = m_setup.JobList;
    connect(a.Add, &QAction::triggered, this, &JobCommands::Add);
    for (QAction* edit : {a.Edit, a.JobEdit})
        connect(edit, &QAction::triggered, this, &JobCommands::Edit);
    for (QAction* remove : {a.Delete, a.JobDelete})
        connect(remove, &QAction::triggered, this, &JobCommands::Delete);
    for (QAction* copy : {a.Copy, a.JobCopy})
        connect(copy, &QAction::triggered, this, &JobCommands::Copy);
    for (QAction* paste : {a.Paste, a.JobPaste})
        connect(paste, &QAction::triggered, this, &JobCommands::Paste);
    connect(a.ItemUp, &QAction::triggered, this, &JobCommands::MoveUp);
    connect(a.ItemDown, &QAction::triggered, this, &JobCommands::MoveDown);
    connect(list, &QTreeWidget::itemSelectionChanged, this, &JobCommands::UpdateStates);
    // A double click goes through no action, so the job menu's enabled state is asked instead.
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_setup.Actions->JobMenu->isEnabled())
            Edit();
    });
    // A scroll area reports the position relative to its viewport, so the viewport must do the
    // mapping.
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint& pos) { ShowPopup(list->viewport()->mapToGlobal(pos)); });
    connect(list, &JobListView::errorLinkClicked, this,
            [this](int row) { OpenErrorLog(row, QCursor::pos()); });
}

void JobCommands::Add()
{
    if (m_setup.JobEditor == nullptr || !m_setup.Device->Has() || m_host.Running())
        return;
    TimersPaused pause(*m_setup.Timers, [this] { UpdateStates(); });
    // The row comes first because the editor is given its index; if the user cancels, it is taken
    // out again.
    const int row = m_setup.JobList->AddEmptyRow();
    EditedJob job;
    if (m_setup.JobEditor->AddJob(&m_window, m_setup.Device->Folder(), row, job)) {
        m_setup.JobList->FillRow(row, {job.Name, job.SyncTiming, job.Path, job.OnewayMode});
        // The pause ends before the host hears of the change; Delete keeps the same order.
        pause.Restore();
        m_host.JobsChanged();
    } else {
        m_setup.JobList->RemoveRow(row);
    }
}

void JobCommands::Edit()
{
    const std::vector<int> rows = m_setup.JobList->SelectedRows();
    if (m_setup.JobEditor == nullptr || rows.empty() || m_host.Running())
        return;
    // A double click can come with several rows selected. The current row is taken if it belongs
    // to the selection, otherwise the first: with rows 2 and 5 selected and 5 current, row 5 is
    // edited.
    int row = rows.front();
    if (QTreeWidgetItem* current = m_setup.JobList->currentItem();
        current != nullptr && current->isSelected())
        row = m_setup.JobList->indexOfTopLevelItem(current);
    TimersPaused pause(*m_setup.Timers, [this] { UpdateStates(); });
    EditedJob job;
    if (m_setup.JobEditor->EditJob(&m_window, m_setup.Device->Folder(),
                                   m_setup.JobList->Caption(row), row, job))
        m_setup.JobList->FillRow(row, {job.Name, job.SyncTiming, job.Path, job.OnewayMode});
    // Done after a cancelled edit as well.
    m_setup.Device->RecomputeAnyPeriodicJob();
}

void JobCommands::Delete()
{
    const std::vector<int> rows = m_setup.JobList->SelectedRows();
    if (rows.empty() || m_host.Running())
        return;
    TimersPaused pause(*m_setup.Timers, [this] { UpdateStates(); });
    // One job is asked about by name, several only in general.
    const QString question =
        rows.size() == 1 ? FormatMsg(kMsgDeleteOne, {ToQ(m_setup.JobList->Caption(rows.front()))}) +
                               Msg(kMsgCannotUndo)
                         : Msg(kMsgDeleteSeveral) + Msg(kMsgCannotUndo);
    if (m_setup.Boxes->Show(&m_window, WarningCaption(), question, BoxIcon::Warning,
                            BoxButtons::OkCancel) == BoxAnswer::Ok) {
        QStringList failed;
        // Goes from the last row to the first, since removing a row moves up those below it: with
        // rows 1 and 3, removing 1 first would make the other one row 2. This relies on
        // SelectedRows giving ascending rows. Names that fail are prepended, so that the message
        // lists them in list order.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            const std::string name = m_setup.JobList->Caption(*it);
            // A job whose files stay on disk keeps its row, so that the list tells the truth.
            if (storage::DeleteJobFiles(m_setup.Device->Folder(), name))
                m_setup.JobList->RemoveRow(*it);
            else
                failed.prepend(ToQ(name));
        }
        if (!failed.isEmpty())
            m_setup.Boxes->Show(&m_window, ErrorCaption(),
                                tr("The files of these jobs could not be deleted:\n%1")
                                    .arg(failed.join(QLatin1Char('\n'))),
                                BoxIcon::Error, BoxButtons::Ok);
    }
    // Reached after a refusal too, so the host is told even when nothing was deleted.
    pause.Restore();
    m_host.JobsChanged();
}

void JobCommands::Copy()
{
    const std::vector<int> rows = m_setup.JobList->SelectedRows();
    if (rows.empty())
        return;
    // Holds paths and not contents. Each path includes the folder of the device shown now, so that
    // the jobs can be pasted after another device has been chosen.
    m_clipboard.clear();
    for (int row : rows)
        m_clipboard.push_back(
            storage::JobFilePath(m_setup.Device->Folder(), m_setup.JobList->Caption(row)));
    // The paste actions depend on the clipboard, whose change sends no signal.
    UpdateStates();
}

void JobCommands::Paste()
{
    if (m_clipboard.empty() || !m_setup.Device->Has() || m_host.Running())
        return;
    const std::string folder = m_setup.Device->Folder();
    for (const std::string& source : m_clipboard) {
        std::string pastedName;
        storage::PasteJobFile(source, folder, pastedName);
    }
    // No rows are added here; one reload follows the last file.
    m_setup.Device->Reload();
}

void JobCommands::SwapSelected(int offset)
{
    const std::vector<int> rows = m_setup.JobList->SelectedRows();
    if (rows.size() != 1 || m_host.Running())
        return;
    const int row = rows.front();
    // The offset is -1 for up and 1 for down. Row 0 moved up gives -1, and the last row moved down
    // gives RowCount(), and both are turned away below.
    const int other = row + offset;
    if (other < 0 || other >= m_setup.JobList->RowCount())
        return;
    m_setup.JobList->SwapRows(row, other);
    // The selection has to follow the job to its new row, so that a further move takes the same
    // job.
    m_setup.JobList->SetRowSelected(row, false);
    m_setup.JobList->SelectOnly(other);
    UpdateStates();
    // UpdateStates leaves the two move actions alone, so they are set here for the new row: in a
    // list of 4, a job that reaches row 3 can only go up.
    m_setup.Actions->ItemUp->setEnabled(other > 0);
    m_setup.Actions->ItemDown->setEnabled(other < m_setup.JobList->RowCount() - 1);
    // Opens the menu again where ShowPopup last put it, so that the job can be moved several steps
    // in a row.
    m_setup.Actions->JobPopup->popup(m_popupPos);
}

void JobCommands::MoveUp()
{
    SwapSelected(-1);
}

void JobCommands::MoveDown()
{
    SwapSelected(1);
}

// Works everything out from the present state and remembers nothing, so it may be called at any
// time. Only a change of selection calls it by signal; after a change of the clipboard, device,
// connection or run, someone has to call it.
void JobCommands::UpdateStates()
{
    const MainFormActions& a = *m_setup.Actions;
    const int selected = m_setup.JobList->SelectedCount();
    const bool runSelected = m_host.Connected() && selected > 0 && !m_host.Running();
    a.RunSelected->setEnabled(runSelected);
    a.RunSelectedButton->setEnabled(runSelected);
    for (QAction* single : {a.Edit, a.JobEdit, a.OpenPCFolder, a.OpenCEFolder, a.OpenPCFolderPopup,
                            a.OpenCEFolderPopup, a.RunReport})
        single->setEnabled(selected == 1);
    a.ShortcutMenu->setEnabled(selected == 1);
    for (QAction* some : {a.Delete, a.JobDelete, a.Copy, a.JobCopy})
        some->setEnabled(selected > 0);
    a.JobPaste->setEnabled(!m_clipboard.empty());
    a.Paste->setEnabled(!m_clipboard.empty() && m_setup.Device->Has());
    a.Add->setEnabled(m_setup.Device->Has() && !m_host.Running());
}

void JobCommands::ShowPopup(const QPoint& globalPos)
{
    const int selected = m_setup.JobList->SelectedCount();
    // No menu without a selection, during a run or while the countdown is active. The first check
    // also ensures that rows.front() below has a row to read.
    if (selected == 0 || m_host.Running() || m_setup.Timers->Countdown.isActive())
        return;
    UpdateStates();
    const std::vector<int> rows = m_setup.JobList->SelectedRows();
    m_setup.Actions->ItemUp->setVisible(selected == 1);
    m_setup.Actions->ItemDown->setVisible(selected == 1);
    // In a list of one job both moves are off, as row 0 is the first and the last.
    m_setup.Actions->ItemUp->setEnabled(selected == 1 && rows.front() > 0);
    m_setup.Actions->ItemDown->setEnabled(selected == 1 &&
                                          rows.front() < m_setup.JobList->RowCount() - 1);
    // Kept for SwapSelected, which opens the menu again at this point.
    m_popupPos = globalPos;
    m_setup.Actions->JobPopup->popup(globalPos);
}

void JobCommands::OpenErrorLog(int row, const QPoint& at)
{
    m_setup.Boxes->Beep();
    const std::string name = m_setup.JobList->Caption(row);
    const std::string path =
        storage::JobFilePath(m_setup.Device->Folder(), name, storage::kErrorLogExtension);
    // Checked here because a viewer such as PlainErrorLogViewer would show an empty window for a
    // missing file and not say why.
    if (FileExists(path)) {
        m_setup.ErrorLog->Show(&m_window, at, name, path);
        return;
    }
    m_setup.Boxes->Show(&m_window, ErrorCaption(),
                        Msg(kMsgErrorLogMissing) + QStringLiteral(" : ") + ToQ(path),
                        BoxIcon::Error, BoxButtons::Ok);
}

} // namespace tervane::app
