#include "dialogs/convert_list_view.h"

#include "dialogs/convert_list.h"
#include "dialogs/message_text.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFontInfo>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextDocument>

namespace tervane::dialogs {

namespace {

constexpr int kBlueRole = Qt::UserRole + 1;
constexpr int kTextGap = 4;

// The stored markup names the list's colour "clblue"; the renderer knows it as blue.
QString RenderableHtml(const QString& markup)
{
    QString html = markup;
    html.replace(QStringLiteral("\"clblue\""), QStringLiteral("\"blue\""));
    return html;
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

        const QRect textRect =
            style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
        QTextDocument document;
        document.setDefaultFont(option.font);
        document.setDocumentMargin(0);
        document.setHtml(RenderableHtml(markup));
        painter->save();
        painter->translate(textRect.left() + kTextGap,
                           textRect.top() + (textRect.height() - document.size().height()) / 2);
        QAbstractTextDocumentLayout::PaintContext context;
        if (option.state & QStyle::State_Selected)
            context.palette.setColor(QPalette::Text,
                                     option.palette.color(QPalette::HighlightedText));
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
        size.setHeight(std::max(icon.height(), static_cast<int>(document.size().height())));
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
