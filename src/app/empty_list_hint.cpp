/*
 * Lays a text and a button over the viewport of a job list. Row changes, resizes of the viewport
 * and changes of the add action's enabled state all lead to Update, which works out afresh whether
 * the widget shows and where it sits.
 */
#include "app/empty_list_hint.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tervane::app {

EmptyListHint::EmptyListHint(QTreeWidget& list, QAction& add)
    : QWidget(list.viewport()), m_list(list), m_add(add)
{
    setObjectName(QStringLiteral("pnEmptyHint"));
    m_text = new QLabel(tr("This device has no jobs yet."));
    m_text->setAlignment(Qt::AlignCenter);
    m_button = new QPushButton(tr("&Add a Job..."));
    m_button->setObjectName(QStringLiteral("btAddFirstJob"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
    connect(m_button, &QPushButton::clicked, &m_add, &QAction::trigger);
    connect(&m_add, &QAction::enabledChanged, this, &EmptyListHint::Update);
    QAbstractItemModel* model = m_list.model();
    connect(model, &QAbstractItemModel::rowsInserted, this, &EmptyListHint::Update);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &EmptyListHint::Update);
    connect(model, &QAbstractItemModel::modelReset, this, &EmptyListHint::Update);
    // No layout of the viewport holds this widget, so it must watch for resizes itself to stay
    // centred.
    m_list.viewport()->installEventFilter(this);
    Update();
}

bool EmptyListHint::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list.viewport() && event->type() == QEvent::Resize)
        Update();
    return QWidget::eventFilter(watched, event);
}

void EmptyListHint::Update()
{
    const bool wanted = m_list.topLevelItemCount() == 0 && m_add.isEnabled();
    setVisible(wanted);
    if (!wanted)
        return;
    adjustSize();
    // Sized to its contents and centred: a hint of 200 x 60 in a viewport of 400 x 300 lands at
    // (100, 120).
    QRect place(QPoint(), sizeHint());
    place.moveCenter(m_list.viewport()->rect().center());
    setGeometry(place);
}

} // namespace tervane::app
