#include "controls/enable_group_box.h"

#include <QFrame>

namespace tervane::controls {

namespace {

// Controls that hold other controls; the cascade goes into them but not into the inner parts
// of composite controls such as combo boxes or lists.
bool IsContainer(const QWidget& widget)
{
    const QMetaObject* meta = widget.metaObject();
    return qobject_cast<const QGroupBox*>(&widget) != nullptr ||
           meta == &QWidget::staticMetaObject || meta == &QFrame::staticMetaObject;
}

} // namespace

TEnableGroupBox::TEnableGroupBox(QWidget* parent) : QGroupBox(parent) {}

TEnableGroupBox::TEnableGroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent)
{
}

void TEnableGroupBox::SetEnabled(bool on)
{
    setEnabled(on);
    CascadeEnabled(*this, on);
}

void CascadeEnabled(QWidget& parent, bool on)
{
    for (QObject* child : parent.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr || widget->isWindow())
            continue;
        widget->setEnabled(on);
        if (qobject_cast<QGroupBox*>(widget) != nullptr)
            widget->update();
        if (IsContainer(*widget))
            CascadeEnabled(*widget, on);
    }
}

} // namespace tervane::controls
