// TEnableGroupBox: a group box whose enabled state is set explicitly on every control inside it,
// at any depth, so that re-enabling the box also re-enables what it holds.
#pragma once

#include <QGroupBox>

namespace tervane::controls {

class TEnableGroupBox final : public QGroupBox
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled WRITE SetEnabled)

public:
    explicit TEnableGroupBox(QWidget* parent = nullptr);
    explicit TEnableGroupBox(const QString& title, QWidget* parent = nullptr);

    void SetEnabled(bool on);
};

// Sets the enabled state of every child control of parent in order; group boxes are repainted,
// and containers pass it on to their own children.
void CascadeEnabled(QWidget& parent, bool on);

} // namespace tervane::controls
