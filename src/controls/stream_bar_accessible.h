// What a screen reader hears of a TStreamBar: a progress bar with its position, maximum and
// percentage, or "busy" while it streams.
#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

namespace tervane::controls {

class TStreamBar;

class StreamBarAccessible final : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit StreamBarAccessible(TStreamBar* bar);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text kind) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant&) override {} // read-only
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

    // The factory Qt asks for a widget's interface: TStreamBar gets this one.
    static QAccessibleInterface* Factory(const QString& className, QObject* object);

private:
    const TStreamBar& Bar() const;
};

} // namespace tervane::controls
