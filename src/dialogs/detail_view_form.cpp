#include "dialogs/detail_view_form.h"

#include "dialogs/dialog_look.h"
#include "dialogs/message_text.h"
#include "dialogs/window_place.h"
#include "storage/ini_file.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tervane::dialogs {

namespace {

// Holds the state as a number beside the icon, because RowState could not read it back from a
// picture.
constexpr int kStateRole = Qt::UserRole + 1;
// The strokes in StatePicture use fixed coordinates within these 13 pixels, so a new size needs
// new coordinates.
constexpr int kPictureSize = 13;
constexpr int kMinWidth = 200;

// Column widths until the user sets his own: in average characters of the list's font, and never
// narrower than the column's title (and, for the action, its longest text).
struct ColumnKey
{
    const char* Key;
    int DefaultChars;
};
// In column order, as the column number is the index. The action column has 0 characters because
// its width comes from its texts alone.
constexpr ColumnKey kColumns[] = {
    {"DetailColumnJobNameWidth", 12},
    {"DetailColumnFileNameWidth", 22},
    {"DetailColumnFolderNameWidth", 36},
    {"DetailColumnActionWidth", 0},
};
// Has to match the entries of kColumns and the header labels, since loops up to it index both.
constexpr int kColumnCount = 4;
constexpr int kActionColumn = 3;
// Room around a cell's text for the header's and the item's margins.
constexpr int kCellRoom = 16;
constexpr int kDefaultRows = 8;

QIcon StatePicture(int state)
{
    QPixmap pixmap(kPictureSize, kPictureSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (state) {
    case kDetailDone:
        painter.setPen(QPen(QColor(0, 128, 0), 2));
        painter.drawLine(2, 7, 5, 10);
        painter.drawLine(5, 10, 11, 3);
        break;
    case kDetailFailed:
        painter.setPen(QPen(QColor(192, 0, 0), 2));
        painter.drawLine(3, 3, 10, 10);
        painter.drawLine(10, 3, 3, 10);
        break;
    case kDetailConflict:
        painter.setPen(QPen(QColor(200, 120, 0), 2));
        painter.drawLine(6, 2, 6, 8);
        painter.drawPoint(6, 11);
        break;
    default:
        painter.setPen(QPen(Qt::gray, 1));
        painter.setBrush(Qt::lightGray);
        painter.drawEllipse(3, 3, 7, 7);
        break;
    }
    return QIcon(pixmap);
}

} // namespace

// Conversions share the text of the plain copy or move, and files that of folders. Other kinds
// give an empty text, which DefaultColumnWidth can measure harmlessly.
QString TDetailViewForm::ActionText(engine::TCommandKind kind)
{
    using namespace engine;
    switch (kind) {
    case ckMakeDirPC:
    case ckMakeDirCE:
        return Msg(1122);
    case ckDeletePC:
    case ckDeleteCE:
        return Msg(1120);
    case ckCopyToPC:
    case ckConvertToPC:
        return Msg(1115);
    case ckCopyToCE:
    case ckConvertToCE:
        return Msg(1116);
    case ckMoveToPC:
    case ckConvertMoveToPC:
    case ckMoveDirToPC:
        return Msg(1117);
    case ckMoveToCE:
    case ckConvertMoveToCE:
    case ckMoveDirToCE:
        return Msg(1119);
    case ckRemoveDirPC:
    case ckRemoveDirCE:
        return Msg(1121);
    default:
        return {};
    }
}

TDetailViewForm::TDetailViewForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(tr("Detail View"));
    KeepDialogLook(*this);
    setMinimumWidth(kMinWidth);

    m_lvTarget = new QTreeWidget(this);
    m_lvTarget->setObjectName(QStringLiteral("lvTarget"));
    m_lvTarget->setAccessibleName(windowTitle());
    m_lvTarget->setColumnCount(kColumnCount);
    m_lvTarget->setHeaderLabels({tr("작업 이름"), tr("파일"), tr("폴더"), tr("적용")});
    m_lvTarget->setRootIsDecorated(false);
    m_lvTarget->setUniformRowHeights(true);
    m_lvTarget->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lvTarget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lvTarget->setIconSize(QSize(kPictureSize, kPictureSize));
    // Paths keep both ends in view; the whole text is in each cell's tooltip.
    m_lvTarget->setTextElideMode(Qt::ElideMiddle);
    m_statusBar = new QStatusBar(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_lvTarget, 1);
    layout->addWidget(m_statusBar);

    for (int i = 0; i < kColumnCount; ++i)
        m_lvTarget->setColumnWidth(i, DefaultColumnWidth(i));
    resize(DefaultSize());
}

// With an average character of 7 pixels the folder column gets 36 * 7 + 16 = 268, unless its title
// is wider than 252.
int TDetailViewForm::DefaultColumnWidth(int column) const
{
    const QFontMetrics metrics = m_lvTarget->fontMetrics();
    QStringList texts{m_lvTarget->headerItem()->text(column)};
    if (column == kActionColumn) {
        // Relies on ckMoveDirToCE having the highest number; the text of a kind added after it
        // would not be measured.
        for (int kind = 0; kind <= engine::ckMoveDirToCE; ++kind)
            texts << ActionText(engine::TCommandKind(kind));
    }
    int width = metrics.averageCharWidth() * kColumns[column].DefaultChars;
    for (const QString& text : texts)
        width = std::max(width, metrics.horizontalAdvance(text));
    // The first column also holds the state picture, with one character's width as a gap.
    if (column == 0)
        width += m_lvTarget->iconSize().width() + metrics.averageCharWidth();
    return width + kCellRoom;
}

QSize TDetailViewForm::DefaultSize() const
{
    int columns = 0;
    for (int i = 0; i < kColumnCount; ++i)
        columns += m_lvTarget->columnWidth(i);
    const int frame = 2 * m_lvTarget->frameWidth();
    const int scrollBar = m_lvTarget->verticalScrollBar()->sizeHint().width();
    // An estimate, as there are no rows to measure yet: a font 15 pixels high gives 19, and eight
    // rows 152.
    const int rows = std::max(m_lvTarget->fontMetrics().height(), kPictureSize) + 4;
    const int height = frame + m_lvTarget->header()->sizeHint().height() + kDefaultRows * rows +
                       m_statusBar->sizeHint().height();
    // At most nine tenths of the desktop, 1728 of 1920 pixels, but the limit itself never drops
    // below the minimum width.
    const int widest = DesktopRect().width() * 9 / 10;
    return QSize(std::min(columns + frame + scrollBar, std::max(widest, kMinWidth)), height);
}

TDetailViewForm::~TDetailViewForm() = default;

void TDetailViewForm::LoadPlace(const storage::IniFile& settings)
{
    QSize size;
    // The size comes before the place, since PullInside needs the final size to keep the window on
    // the desktop. Without a stored value the default size stays.
    if (ReadSize(settings, "DetailWindowSize", size))
        resize(size.expandedTo(QSize(kMinWidth, 1)));
    QPoint place;
    if (ReadPlace(settings, "DetailWindowPos", place))
        move(PullInside(QRect(place, this->size()), DesktopRect()));
    for (int i = 0; i < kColumnCount; ++i) {
        m_lvTarget->setColumnWidth(
            i, settings.ReadInt(kWinInfoSection, kColumns[i].Key, DefaultColumnWidth(i)));
    }
}

void TDetailViewForm::SavePlace(storage::IniFile& settings) const
{
    // pos() includes the frame and size() does not, which is what move() and resize() expect when
    // LoadPlace reads them back.
    WritePlace(settings, "DetailWindowPos", pos());
    WriteSize(settings, "DetailWindowSize", size());
    // A failed write is not passed on: the remaining widths are left unwritten and the caller
    // carries on.
    try {
        for (int i = 0; i < kColumnCount; ++i)
            settings.WriteInt(kWinInfoSection, kColumns[i].Key, m_lvTarget->columnWidth(i));
    } catch (const storage::IniWriteError&) {
    }
}

void TDetailViewForm::ClearRows()
{
    // Deletes the items, so indexes handed out before no longer refer to their rows.
    m_lvTarget->clear();
}

int TDetailViewForm::AddRow(const engine::TProgressReport& report, QWidget* mainWindow,
                            StickAt stickAt)
{
    // A window already on screen is not moved again, so it stays where the user has dragged it
    // during the run.
    if (!isVisible()) {
        if (mainWindow != nullptr)
            StickTo(*mainWindow, stickAt);
        // Opened by the run even while the main window waits in the tray: it shows when the
        // main window comes back.
        m_shownByRun = true;
        if (mainWindow != nullptr && mainWindow->isVisible())
            showNormal();
    }
    auto* row = new QTreeWidgetItem;
    row->setText(0, FromUtf8(report.JobName));
    row->setText(1, FromUtf8(report.FileName));
    row->setText(2, FromUtf8(report.Folder));
    row->setText(3, ActionText(report.Kind));
    for (int column = 0; column < kColumnCount; ++column)
        row->setToolTip(column, row->text(column));
    // The tree owns the row from here on. It has to be in the list before SetState, which finds it
    // by index.
    m_lvTarget->addTopLevelItem(row);
    SetState(m_lvTarget->topLevelItemCount() - 1, kDetailPending);
    return m_lvTarget->topLevelItemCount() - 1;
}

bool TDetailViewForm::ValidRow(int index) const
{
    // Also while hidden with the main window in the tray: the rows show when it comes back.
    return (isVisible() || m_shownByRun) && index >= 0 &&
           index < m_lvTarget->topLevelItemCount();
}

void TDetailViewForm::SetState(int index, int state)
{
    // Null for an index outside the list, which makes the call do nothing.
    QTreeWidgetItem* row = m_lvTarget->topLevelItem(index);
    if (row == nullptr)
        return;
    row->setIcon(0, StatePicture(state));
    row->setData(0, kStateRole, state);
}

void TDetailViewForm::SelectRow(int index)
{
    // Once CloseByRun has cleared the flag and the window is hidden, late calls with an old index
    // are ignored.
    if (!ValidRow(index))
        return;
    QTreeWidgetItem* row = m_lvTarget->topLevelItem(index);
    m_lvTarget->setCurrentItem(row);
    m_lvTarget->scrollToItem(row);
}

void TDetailViewForm::MarkDone(int index)
{
    if (ValidRow(index))
        SetState(index, kDetailDone);
}

void TDetailViewForm::MarkFailed(int index)
{
    if (ValidRow(index))
        SetState(index, kDetailFailed);
}

void TDetailViewForm::MarkConflict(int index)
{
    if (ValidRow(index))
        SetState(index, kDetailConflict);
}

void TDetailViewForm::CloseByRun()
{
    // Without this UpdateShown would open the window again, as closing leaves the rows in the
    // list.
    m_shownByRun = false;
    close();
}

int TDetailViewForm::RowCount() const
{
    return m_lvTarget->topLevelItemCount();
}

int TDetailViewForm::RowState(int index) const
{
    const QTreeWidgetItem* row = m_lvTarget->topLevelItem(index);
    // -1 means there is no such row.
    return row != nullptr ? row->data(0, kStateRole).toInt() : -1;
}

void TDetailViewForm::StickTo(const QWidget& mainWindow, StickAt stickAt)
{
    // Frame rectangles on both sides, so that the title bars line up as well.
    const QRect main = mainWindow.frameGeometry();
    // The thickness of the window's own frame on each side, taken off at the end because
    // setGeometry expects the area inside it.
    const QMargins frame(geometry().left() - frameGeometry().left(),
                         geometry().top() - frameGeometry().top(),
                         frameGeometry().right() - geometry().right(),
                         frameGeometry().bottom() - geometry().bottom());
    QRect outer = frameGeometry();
    switch (stickAt) {
    case StickAt::Top:
        // Above or below, the window takes the main window's width and keeps its height; at the
        // sides it is the other way round.
        outer = QRect(main.left(), main.top() - outer.height(), main.width(), outer.height());
        break;
    case StickAt::Left:
        outer = QRect(main.left() - outer.width(), main.top(), outer.width(), main.height());
        break;
    case StickAt::Bottom:
        // Top plus height, not bottom(), which in a QRect is one less: a main window at 100 with
        // height 300 puts this one at 400, not 399.
        outer = QRect(main.left(), main.top() + main.height(), main.width(), outer.height());
        break;
    case StickAt::Right:
        outer = QRect(main.left() + main.width(), main.top(), outer.width(), main.height());
        break;
    case StickAt::None:
        return;
    }
    setGeometry(outer.marginsRemoved(frame));
}

void TDetailViewForm::UpdateShown()
{
    setVisible(m_shownByRun && RowCount() > 0);
}

} // namespace tervane::dialogs
