#include "dialogs/convert_list_view.h"

#include "dialogs/convert_list.h"
#include "dialogs/message_text.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace tervane::dialogs {

namespace {

constexpr int kBlueRole = Qt::UserRole + 1;
constexpr int kTextGap = 4;
constexpr int kRowPadding = 3;

// The stored markup names the list's colour "clblue"; the renderer knows it as blue. Its
// paragraph keeps no margins, which would add an empty line inside the row.
// Without colour (selected or disabled rows) the text takes the palette's.
QString RenderableHtml(const QString& markup, bool withColour = true)
{
    QString html = markup;
    html.replace(QStringLiteral("<p>"),
                 QStringLiteral("<p style=\"margin-top:0; margin-bottom:0\">"));
    html.replace(QStringLiteral("\"clblue\""), withColour ? QStringLiteral("\"blue\"") : QString());
    html.replace(QStringLiteral("<FONT color=>"), QStringLiteral("<FONT>"));
    return html;
}

// Shortens every line of the cell that is wider than the cell, keeping its colour, so that a long
// type name ends in "..." instead of running into the next column.
void ElideLines(QTextDocument& document, const QFontMetrics& metrics, int width)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        const QString elided = metrics.elidedText(text, Qt::ElideRight, std::max(width, 0));
        if (elided == text)
            continue;
        const QTextCharFormat format = block.begin() != block.end()
                                           ? block.begin().fragment().charFormat()
                                           : block.charFormat();
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(elided, format);
    }
}

class HtmlCellDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString markup = item.text;
        item.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

        // Beside the icon's place whether or not the type has an icon, so that the names stay in
        // line; the style's own text rectangle would shrink to the (cleared) text.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect textRect = QStyle::visualRect(
            option.direction, option.rect,
            option.rect.adjusted(2 * margin + option.decorationSize.width(), 0, 0, 0));
        QTextDocument document;
        document.setDefaultFont(option.font);
        document.setDocumentMargin(0);
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        const bool enabled = (option.state & QStyle::State_Enabled) != 0;
        document.setHtml(RenderableHtml(markup, enabled && !selected));
        ElideLines(document, QFontMetrics(option.font), textRect.width() - kTextGap);
        painter->save();
        painter->setClipRect(textRect);
        painter->translate(textRect.left() + kTextGap,
                           textRect.top() + (textRect.height() - document.size().height()) / 2);
        QAbstractTextDocumentLayout::PaintContext context;
        if (selected)
            context.palette.setColor(QPalette::Text,
                                     option.palette.color(QPalette::HighlightedText));
        else if (!enabled)
            context.palette.setColor(QPalette::Text,
                                     option.palette.color(QPalette::Disabled, QPalette::Text));
        document.documentLayout()->draw(painter, context);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QSize icon = option.decorationSize;
        QTextDocument document;
        document.setDefaultFont(option.font);
        document.setDocumentMargin(0);
        document.setHtml(RenderableHtml(index.data(Qt::DisplayRole).toString()));
        // Air between the rows, so that each type's two lines read as one entry.
        size.setHeight(std::max(icon.height(), static_cast<int>(document.size().height())) +
                       2 * kRowPadding);
        size.setWidth(icon.width() + kTextGap + static_cast<int>(document.idealWidth()) + 8);
        return size;
    }
};

} // namespace

ConvertListView::ConvertListView(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("FilterView1"));
    setColumnCount(2);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new HtmlCellDelegate(this));
    setIconSize(QSize(IconSide(), IconSide()));
    // The first column takes the room the second leaves; the second fits its names but never
    // takes more than half, so both stay readable at any width.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
}

int ConvertListView::sizeHintForColumn(int column) const
{
    const int contents = QTreeWidget::sizeHintForColumn(column);
    return column == 1 ? std::min(contents, viewport()->width() / 2) : contents;
}

int ConvertListView::IconSide() const
{
    return 3 * QFontInfo(font()).pixelSize();
}

void ConvertListView::SetRow(QTreeWidgetItem* row, const TConvertInfo& info, int32_t direction,
                             bool blue)
{
    const bool deviceFirst = direction == 2;
    const QString pcText = ConvertCellText(info.PCTypeName, info.PCExt, blue);
    const QString ceText = ConvertCellText(info.CeTypeName, info.CeExt, blue);
    const QIcon pcIcon = ShellIcon(info.PCExt);
    const QIcon ceIcon = ShellIcon(info.CeExt);
    row->setText(0, deviceFirst ? ceText : pcText);
    row->setIcon(0, deviceFirst ? ceIcon : pcIcon);
    row->setText(1, deviceFirst ? pcText : ceText);
    row->setIcon(1, deviceFirst ? pcIcon : ceIcon);
    for (int column = 0; column < 2; ++column)
        row->setData(column, kBlueRole, blue);
    FitIconSpace();
}

void ConvertListView::FitIconSpace()
{
    bool anyIcon = false;
    for (int index = 0; index < topLevelItemCount() && !anyIcon; ++index) {
        const QTreeWidgetItem* row = topLevelItem(index);
        anyIcon = !row->icon(0).isNull() || !row->icon(1).isNull();
    }
    const int side = anyIcon ? IconSide() : 0;
    if (iconSize() != QSize(side, side))
        setIconSize(QSize(side, side));
}

QString ConvertListView::CellMarkup(const QTreeWidgetItem* row, int column)
{
    return row->text(column);
}

bool ConvertListView::CellIsBlue(const QTreeWidgetItem* row, int column)
{
    return row->data(column, kBlueRole).toBool();
}

} // namespace tervane::dialogs
