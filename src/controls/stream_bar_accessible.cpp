/*
 * Presents a TStreamBar to assistive technology through Qt's accessibility interfaces. Factory
 * wraps a matching widget, interface_cast hands out the value interface, and the text and value
 * methods read the bar afresh on each call, so no state is kept here that could go stale.
 */
#include "controls/stream_bar_accessible.h"

#include "controls/stream_bar.h"

namespace tervane::controls {

StreamBarAccessible::StreamBarAccessible(TStreamBar* bar)
    : QAccessibleWidget(bar, QAccessible::ProgressBar)
{
}

const TStreamBar& StreamBarAccessible::Bar() const
{
    return *static_cast<const TStreamBar*>(widget());
}

void* StreamBarAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The value interface is a second base class, so the cast has to adjust the pointer before it
    // turns into void*.
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString StreamBarAccessible::text(QAccessible::Text kind) const
{
    if (kind != QAccessible::Value)
        return QAccessibleWidget::text(kind);
    const TStreamBar& bar = Bar();
    if (bar.StreamMode())
        return TStreamBar::tr("busy");
    // Guards the division below, since the maximum may be set to zero or less.
    if (bar.Max() <= 0)
        return QString();
    // Widened before multiplying, as position times 100 can exceed 32 bits. Position 1 of 3 reads
    // "33%".
    return QStringLiteral("%1%").arg(static_cast<int64_t>(bar.Position()) * 100 / bar.Max());
}

QVariant StreamBarAccessible::currentValue() const
{
    return Bar().Position();
}

QVariant StreamBarAccessible::maximumValue() const
{
    return Bar().Max();
}

QVariant StreamBarAccessible::minimumValue() const
{
    return 0;
}

QVariant StreamBarAccessible::minimumStepSize() const
{
    return 1;
}

QAccessibleInterface* StreamBarAccessible::Factory(const QString& className, QObject* object)
{
    // Returning null for other classes lets Qt go on to the next factory.
    if (className == QLatin1String("tervane::controls::TStreamBar") && object != nullptr &&
        object->isWidgetType())
        return new StreamBarAccessible(static_cast<TStreamBar*>(object));
    return nullptr;
}

} // namespace tervane::controls
