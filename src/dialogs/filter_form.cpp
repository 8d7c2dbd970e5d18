/*
 * Offers a list of filters in a small frameless window and tells its owner when it closes.
 * OpenChoices keeps the offered choices in m_choices and puts their lines in the list; the current
 * row then serves as the index into those choices. A double click, the release of Enter and the
 * loss of activation all end in CloseChoices, which hides the window and emits Closed. That signal
 * carries no result: the owner asks SelectedChoice, whichever way the window closed.
 */
#include "dialogs/filter_form.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace tervane::dialogs {

namespace {

constexpr int kTextLeft = 3;

// Each line is "first|second": the two parts on two lines, the pair centred in the row.
class ChoiceDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const QString line = index.data(Qt::DisplayRole).toString();
        // Split at the first bar: "A|B|C" gives "A" and "B|C". Without a bar the whole line is
        // drawn first and the second part stays empty.
        const qsizetype bar = line.indexOf(u'|');
        const QString first = bar < 0 ? line : line.left(bar);
        const QString second = bar < 0 ? QString() : line.mid(bar + 1);
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        painter->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight
                                                                     : QPalette::Base));
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText
                                                      : QPalette::Text));
        const int textHeight = option.fontMetrics.height();
        // In a row 40 high with text 15 high, the pair starts 5 below the row's top and the second
        // part 20 below it.
        const int top = option.rect.top() + (option.rect.height() - 2 * textHeight) / 2;
        const int left = option.rect.left() + kTextLeft;
        const int width = option.rect.width() - kTextLeft;
        painter->drawText(QRect(left, top, width, textHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          first);
        painter->drawText(QRect(left, top + textHeight, width, textHeight),
                          Qt::AlignLeft | Qt::AlignVCenter, second);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A line height given by the caller wins; otherwise two lines of text.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (!index.data(Qt::SizeHintRole).isValid())
            size.setHeight(2 * option.fontMetrics.height() + 2);
        return size;
    }
};

} // namespace

TFilterForm::TFilterForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FilterForm"));
    m_list = new QListWidget(this);
    m_list->setAccessibleName(tr("Conversion filters"));
    m_list->setUniformItemSizes(true);
    m_list->setItemDelegate(new ChoiceDelegate(m_list));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    // The list has the keyboard, so its key events are watched from here.
    m_list->installEventFilter(this);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &TFilterForm::CloseChoices);
    resize(260, 160);
}

void TFilterForm::SetLineHeight(int height)
{
    // Kept for the lines OpenChoices adds later; the loop handles those already in the list.
    m_lineHeight = height;
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setSizeHint(QSize(-1, height));
}

void TFilterForm::OpenChoices(engine::TVarnockControl& control, const TConvertInfo& current,
                              int32_t direction)
{
    m_list->clear();
    m_choices = dialogs::OpenChoices(control, current, direction);
    for (const QString& line : m_choices.Lines) {
        auto* item = new QListWidgetItem(line, m_list);
        if (m_lineHeight > 0)
            item->setSizeHint(QSize(-1, m_lineHeight));
    }
    m_list->setCurrentRow(m_choices.Preselected);
}

int TFilterForm::SelectedLine() const
{
    return m_list->currentRow();
}

const TConvertInfo* TFilterForm::SelectedChoice() const
{
    const int line = SelectedLine();
    if (line < 0 || line >= static_cast<int>(m_choices.Choices.size()))
        return nullptr;
    // Points into m_choices, so it holds only until the next OpenChoices replaces them.
    return &m_choices.Choices[static_cast<std::size_t>(line)];
}

void TFilterForm::CloseChoices()
{
    if (m_closing || !isVisible())
        return;
    // Hiding takes the activation away, which can call this method again through changeEvent; the
    // flag keeps Closed from being emitted twice. It is cleared after the signal, so a slot on
    // Closed must not delete this form directly.
    m_closing = true;
    hide();
    Q_EMIT Closed();
    m_closing = false;
}

void TFilterForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        CloseChoices();
}

bool TFilterForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            CloseChoices();
    }
    // Enter is only observed: the event still goes on to the list.
    return QWidget::eventFilter(watched, event);
}

} // namespace tervane::dialogs
