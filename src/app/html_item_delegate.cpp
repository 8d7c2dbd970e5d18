/*
 * Paints and hit-tests the cells of the HTML columns and leaves the other columns to the base
 * class. paint and AnchorAt each build a new document from SourceOf and Prepare and place it with
 * the same rectangle and centring, so that a click meets the link where it is drawn; a change to
 * the placement in one must be made in the other. editorEvent uses AnchorAt to turn a left click
 * into linkClicked.
 */
#include "app/html_item_delegate.h"

#include "app/status_look.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QUrl>

namespace tervane::app {

namespace {

constexpr int kTextMargin = 3;
// Lightness runs from 0 to 255, so a base in the lower half counts as dark.
constexpr int kDarkBaseBelowLightness = 128;
// Below this a link reads badly on a dark base.
constexpr int kReadableLinkLightness = 170;
const QColor kLightLink(0x6c, 0xb4, 0xff);

} // namespace

QString CellHtml(const QString& stored)
{
    // Only the exact text "</>" goes: "<b>x</b></>" becomes "<b>x</b>".
    QString html = stored;
    html.remove(QStringLiteral("</>"));
    return html;
}

HtmlItemDelegate::HtmlItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void HtmlItemDelegate::SetHtmlColumns(std::initializer_list<int> columns)
{
    m_htmlColumns = QList<int>(columns);
}

void HtmlItemDelegate::AddPicture(const QString& name, const QPixmap& picture)
{
    m_pictures[name] = picture;
}

bool HtmlItemDelegate::IsHtml(const QModelIndex& index) const
{
    return m_htmlColumns.contains(index.column());
}

QRect HtmlItemDelegate::TextRect(const QStyleOptionViewItem& option) const
{
    return option.rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
}

void HtmlItemDelegate::Prepare(QTextDocument& document, const QStyleOptionViewItem& option,
                               const QString& html) const
{
    document.setDocumentMargin(0);
    document.setDefaultFont(option.font);
    // The specified red, lighter where the list's base is dark.
    document.setDefaultStyleSheet(
        QStringLiteral("a { color: %1; }").arg(ReadableRed(option.palette).name()));
    // The key is the very text of the src attribute, as the document looks its pictures up by that
    // URL.
    for (const auto& [name, picture] : m_pictures)
        document.addResource(QTextDocument::ImageResource, QUrl(name), picture);
    QTextOption textOption = document.defaultTextOption();
    textOption.setWrapMode(QTextOption::NoWrap);
    if (option.displayAlignment & Qt::AlignHCenter)
        textOption.setAlignment(Qt::AlignHCenter);
    document.setDefaultTextOption(textOption);
    // Must follow the style sheet, which QTextDocument applies only to HTML set after it.
    document.setHtml(CellHtml(html));
    // Gives centred text a width to be centred in. As nothing wraps, a longer line runs past it
    // and paint clips it.
    document.setTextWidth(TextRect(option).width());
}

void HtmlItemDelegate::SetTrailingLink(int role, const QString& href, const QString& text)
{
    m_trailingRole = role;
    m_trailingHref = href;
    m_trailingText = text;
}

QString HtmlItemDelegate::SourceOf(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    // The role is -1 until SetTrailingLink is called, and a cell without data for the role reads
    // as false; both leave the text as it is.
    if (m_trailingRole < 0 || !index.data(m_trailingRole).toBool())
        return option.text;
    // On the selection's colour, or the theme's link colour, lighter where it would be dark on
    // a dark base.
    QColor colour = option.palette.color(QPalette::Link);
    // The selection is tested first, as its background replaces the base. Unselected, a base of
    // lightness 30 with a link of 100 gives kLightLink, while a link of 180 keeps its own colour.
    if ((option.state & QStyle::State_Selected) != 0)
        colour = option.palette.color(QPalette::HighlightedText);
    else if (option.palette.color(QPalette::Base).lightness() < kDarkBaseBelowLightness &&
             colour.lightness() < kReadableLinkLightness)
        colour = kLightLink;
    // The inline colour overrides the red that Prepare's style sheet gives to links. The text is
    // escaped here but href is not, so it must already be fit for an attribute.
    return option.text + QStringLiteral("&nbsp;&nbsp;<a href=\"%1\" style=\"color: %2\">%3</a>")
                             .arg(m_trailingHref, colour.name(), m_trailingText.toHtmlEscaped());
}

void HtmlItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    if (!IsHtml(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString html = SourceOf(opt, index);
    // The style still draws background, selection and icon, but would also print the raw HTML as
    // text. SourceOf reads opt.text, so it has to run before this.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    QTextDocument document;
    Prepare(document, opt, html);
    const QRect rect = TextRect(opt);
    // A document 15 high in a row of 19 starts 2 below the row's top; a taller one starts above it
    // and is cut at both ends by the clip.
    const qreal top = rect.top() + (rect.height() - document.size().height()) / 2;
    // The view goes on using this painter for other cells, so the shift and the clip must be
    // undone afterwards.
    painter->save();
    painter->translate(rect.left(), top);
    painter->setClipRect(QRectF(0, 0, rect.width(), rect.height()));
    QAbstractTextDocumentLayout::PaintContext context;
    const bool selected = (opt.state & QStyle::State_Selected) != 0;
    context.palette = opt.palette;
    // The document's layout knows nothing of the item's selection and draws plain text in the Text
    // colour, so that colour is swapped here.
    context.palette.setColor(QPalette::Text, selected ? opt.palette.color(QPalette::HighlightedText)
                                                      : opt.palette.color(QPalette::Text));
    document.documentLayout()->draw(painter, context);
    painter->restore();
}

QSize HtmlItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Fixes the height whatever the HTML holds; only the width of the base class's hint is kept.
    size.setHeight(m_rowHeight);
    return size;
}

QString HtmlItemDelegate::AnchorAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                                   const QPoint& point) const
{
    if (!IsHtml(index))
        return {};
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QTextDocument document;
    Prepare(document, opt, SourceOf(opt, index));
    const QRect rect = TextRect(opt);
    const qreal top = rect.top() + (rect.height() - document.size().height()) / 2;
    // Undoes the shift that paint applies, turning viewport coordinates into the document's own.
    return document.documentLayout()->anchorAt(QPointF(point.x() - rect.left(), point.y() - top));
}

bool HtmlItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                   const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            const QString href = AnchorAt(option, index, mouse->position().toPoint());
            if (!href.isEmpty()) {
                Q_EMIT linkClicked(index, href);
                // Tells the view that the click is used up, so that the base class does not handle
                // it too.
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace tervane::app
