// Draws list cells that hold simple HTML (pictures by name, links in red) with a
// QTextDocument, and reports a click on a link.
#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

#include <map>

class QTextDocument;

namespace tervane::app {

class HtmlItemDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit HtmlItemDelegate(QObject* parent = nullptr);

    // Cells of these columns are HTML; the others are drawn as plain text.
    void SetHtmlColumns(std::initializer_list<int> columns);
    // A picture that the HTML names by src.
    void AddPicture(const QString& name, const QPixmap& picture);
    void SetRowHeight(int height) { m_rowHeight = height; }
    // A link drawn after the cell's own HTML, in the palette's link colour, in cells whose data
    // for role is true.
    void SetTrailingLink(int role, const QString& href, const QString& text);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The link under point (viewport coordinates) in the cell, or the empty text.
    QString AnchorAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                     const QPoint& point) const;

Q_SIGNALS:
    void linkClicked(const QModelIndex& index, const QString& href);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model,
                     const QStyleOptionViewItem& option, const QModelIndex& index) override;

private:
    bool IsHtml(const QModelIndex& index) const;
    void Prepare(QTextDocument& document, const QStyleOptionViewItem& option,
                 const QString& html) const;
    QRect TextRect(const QStyleOptionViewItem& option) const;

    // The cell's HTML with its trailing link.
    QString SourceOf(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    QList<int> m_htmlColumns;
    int m_trailingRole = -1;
    QString m_trailingHref;
    QString m_trailingText;
    std::map<QString, QPixmap> m_pictures;
    int m_rowHeight = 19;
};

// The HTML of a cell as the document reads it: the empty end tags "</>" that the stored texts
// carry are dropped.
QString CellHtml(const QString& stored);

} // namespace tervane::app
