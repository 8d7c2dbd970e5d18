/*
 * Keeps the job list's whole state in its tree items: cell texts, the timing icon and two data
 * roles, with no second copy to hold in step. SetJobs builds rows through AddEmptyRow, FillRow and
 * SetStatus. Row turns a position into an item or null, so methods that go through it ignore a bad
 * position or answer with a default. The direction and status cells hold HTML, which the delegate
 * shows; its link clicks come back to the constructor's handler, which turns them into one of the
 * two signals.
 */
#include "app/job_list_view.h"

#include "app/html_item_delegate.h"
#include "app/list_pictures.h"
#include "app/message_text.h"

#include <QGuiApplication>
#include <QHeaderView>

#include <algorithm>

namespace tervane::app {

namespace {

// The two roles sit on different cells: the timing on the name cell, the report flag on the status
// cell. A reader must use the same column as the writer.
constexpr int kTimingRole = Qt::UserRole;
constexpr int kReportRole = Qt::UserRole + 1;
const QString kReportHref = QStringLiteral("tervane:report");
constexpr int kRowHeight = 19;

} // namespace

// The names in the HTML must match those in kArrowNames, under which the constructor registers the
// pictures. A path that is neither of the one-way values gets the two-headed arrow.
QString DirectionHtml(int path)
{
    switch (path) {
    case storage::kPathPcToCe:
        return QStringLiteral("<IMG src=\"ARROW_R\"></>");
    case storage::kPathCeToPc:
        return QStringLiteral("<IMG src=\"ARROW_L\"></>");
    default:
        return QStringLiteral("<IMG src=\"ARROW_RL\"></>");
    }
}

QString ModeText(int path, int onewayMode)
{
    // The direction is tested first, so a mode still stored with a two-way job is not shown. An
    // unset mode such as -1 ends in "-" as well.
    if (path == storage::kPathBoth)
        return QStringLiteral("-");
    switch (onewayMode) {
    case storage::kOnewaySync:
        return QStringLiteral("Sync");
    case storage::kOnewayCopy:
        return QStringLiteral("Copy");
    case storage::kOnewayMove:
        return QStringLiteral("Move");
    default:
        return QStringLiteral("-");
    }
}

// The delegate is made as a child of the list, which therefore deletes it; setItemDelegate would
// not take ownership.
JobListView::JobListView(QWidget* parent)
    : QTreeWidget(parent), m_delegate(new HtmlItemDelegate(this))
{
    setObjectName(QStringLiteral("ListView1"));
    setAccessibleName(tr("Jobs"));
    setColumnCount(kColumnCount);
    setHeaderLabels({tr("Job Name"), tr("Path"), tr("Mode"), tr("Status")});
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The status column takes the room the window gives: no empty strip at the right.
    header()->setStretchLastSection(true);
    header()->setSectionsMovable(false);

    m_delegate->SetHtmlColumns({kColumnPath, kColumnStatus});
    m_delegate->SetRowHeight(kRowHeight);
    for (const char* name : kArrowNames) {
        const QString pictureName = QString::fromLatin1(name);
        // QGuiApplication's ratio is the highest among the screens, so the arrows are drawn once
        // with enough pixels for the sharpest one.
        m_delegate->AddPicture(pictureName, ArrowPicture(pictureName, qApp->devicePixelRatio()));
    }
    setItemDelegate(m_delegate);
    m_delegate->SetTrailingLink(kReportRole, kReportHref, tr("Report"));
    connect(m_delegate, &HtmlItemDelegate::linkClicked, this,
            [this](const QModelIndex& index, const QString& href) {
                // Only the report link has a fixed href. Whatever else is clicked in a cell counts
                // as the error link, so a further kind of link needs its own test here.
                if (href == kReportHref)
                    Q_EMIT reportLinkClicked(index.row());
                else
                    Q_EMIT errorLinkClicked(index.row());
            });
    SetColumnWidths({200, 50, 50, 250});
}

QTreeWidgetItem* JobListView::Row(int row) const
{
    return row >= 0 && row < topLevelItemCount() ? topLevelItem(row) : nullptr;
}

void JobListView::SetJobs(const std::vector<storage::JobData>& jobs)
{
    // Clearing destroys the items, and with them the selection and the report flags; none of these
    // is restored below.
    clear();
    for (const storage::JobData& job : jobs) {
        const int row = AddEmptyRow();
        FillRow(row, {job.Name, job.SyncTiming, job.Path, job.OnewayMode});
        // The status is set apart because FillRow leaves that cell untouched, which lets a job be
        // refilled without losing its last result.
        SetStatus(row, ToQ(job.LastStatus));
    }
}

int JobListView::RowCount() const
{
    return topLevelItemCount();
}

int JobListView::AddEmptyRow()
{
    auto* item = new QTreeWidgetItem(this);
    item->setTextAlignment(kColumnPath, Qt::AlignCenter);
    item->setTextAlignment(kColumnMode, Qt::AlignCenter);
    // Until FillRow stores the real value, the row answers Timing with 0, not with the -1 of a
    // missing row.
    item->setData(kColumnName, kTimingRole, 0);
    return indexOfTopLevelItem(item);
}

void JobListView::RemoveRow(int row)
{
    // Taking the item out passes its ownership here, hence the delete. For a position outside the
    // list Qt hands back null, and deleting null does nothing.
    delete takeTopLevelItem(row);
}

void JobListView::FillRow(int row, const JobRowData& data)
{
    QTreeWidgetItem* item = Row(row);
    if (item == nullptr)
        return;
    item->setText(kColumnName, ToQ(data.Name));
    // The number is kept beside the icon because Timing and AnyPeriodicJob read it back; an icon
    // cannot be turned into a timing again.
    item->setData(kColumnName, kTimingRole, data.SyncTiming);
    item->setIcon(kColumnName, TimingIcon(data.SyncTiming, qApp->devicePixelRatio()));
    item->setText(kColumnPath, DirectionHtml(data.Path));
    item->setText(kColumnMode, ModeText(data.Path, data.OnewayMode));
}

std::string JobListView::Caption(int row) const
{
    const QTreeWidgetItem* item = Row(row);
    return item != nullptr ? ToStd(item->text(kColumnName)) : std::string();
}

std::vector<std::string> JobListView::Captions() const
{
    std::vector<std::string> captions;
    for (int row = 0; row < RowCount(); ++row)
        captions.push_back(Caption(row));
    return captions;
}

QString JobListView::CellText(int row, int column) const
{
    const QTreeWidgetItem* item = Row(row);
    return item != nullptr ? item->text(column) : QString();
}

void JobListView::SetReportAvailable(int row, bool available)
{
    // The flag has a role of its own, so a new status text from SetStatus does not take the link
    // away.
    if (QTreeWidgetItem* item = Row(row))
        item->setData(kColumnStatus, kReportRole, available);
}

bool JobListView::ReportAvailable(int row) const
{
    const QTreeWidgetItem* item = Row(row);
    return item != nullptr && item->data(kColumnStatus, kReportRole).toBool();
}

void JobListView::SetStatus(int row, const QString& status)
{
    if (QTreeWidgetItem* item = Row(row))
        item->setText(kColumnStatus, status);
}

int JobListView::Timing(int row) const
{
    const QTreeWidgetItem* item = Row(row);
    // -1 marks a missing row and differs from the timings 0, 1 and 2, so it cannot pass for a
    // job's setting.
    return item != nullptr ? item->data(kColumnName, kTimingRole).toInt() : -1;
}

bool JobListView::AnyPeriodicJob() const
{
    for (int row = 0; row < RowCount(); ++row) {
        if (Timing(row) == storage::kTimingEveryCheck)
            return true;
    }
    return false;
}

std::vector<int> JobListView::SelectedRows() const
{
    // Walking the positions gives ascending rows whatever order the user clicked them in: clicking
    // 4 and then 1 yields 1, 4. Qt's selectedItems() promises no such order.
    std::vector<int> rows;
    for (int row = 0; row < RowCount(); ++row) {
        if (topLevelItem(row)->isSelected())
            rows.push_back(row);
    }
    return rows;
}

int JobListView::SelectedCount() const
{
    return static_cast<int>(SelectedRows().size());
}

void JobListView::SelectOnly(int row)
{
    QTreeWidgetItem* item = Row(row);
    if (item == nullptr)
        return;
    // The Select flag below only adds to a selection, so the old one has to go first.
    clearSelection();
    setCurrentItem(item, 0, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    scrollToItem(item);
}

void JobListView::SetRowSelected(int row, bool selected)
{
    if (QTreeWidgetItem* item = Row(row))
        item->setSelected(selected);
}

void JobListView::FocusRow(int row)
{
    QTreeWidgetItem* item = Row(row);
    if (item == nullptr)
        return;
    // NoUpdate moves the current row without touching the selection, unlike SelectOnly.
    setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    scrollToItem(item);
}

void JobListView::SwapRows(int first, int second)
{
    QTreeWidgetItem* a = Row(first);
    QTreeWidgetItem* b = Row(second);
    if (a == nullptr || b == nullptr || a == b)
        return;
    // The items stay where they are and trade contents, so selection and current row remain with
    // the position, not with the job.
    for (int column = 0; column < kColumnCount; ++column) {
        const QString text = a->text(column);
        a->setText(column, b->text(column));
        b->setText(column, text);
    }
    const QVariant timing = a->data(kColumnName, kTimingRole);
    a->setData(kColumnName, kTimingRole, b->data(kColumnName, kTimingRole));
    b->setData(kColumnName, kTimingRole, timing);
    const QIcon icon = a->icon(kColumnName);
    a->setIcon(kColumnName, b->icon(kColumnName));
    b->setIcon(kColumnName, icon);
}

std::array<int, kColumnCount> JobListView::ColumnWidths() const
{
    std::array<int, kColumnCount> widths{};
    for (int column = 0; column < kColumnCount; ++column)
        widths[static_cast<size_t>(column)] = columnWidth(column);
    return widths;
}

void JobListView::SetColumnWidths(const std::array<int, kColumnCount>& widths)
{
    // A negative width is raised to 0 before it reaches the header: -5 becomes 0. The order is
    // that of JobColumn, the same as ColumnWidths returns.
    for (int column = 0; column < kColumnCount; ++column)
        setColumnWidth(column, std::max(0, widths[static_cast<size_t>(column)]));
}

} // namespace tervane::app
