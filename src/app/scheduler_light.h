// The indicator light at the right end of the toolbar (spLed on pnLed): a green circle while
// the periodic check is on, a red square while it is off. A click toggles the check; the panel
// raises its bevel under the mouse and lowers it while pressed.
#pragma once

#include <QFrame>

namespace tervane::app {

class IndicatorLight final : public QFrame
{
    Q_OBJECT

public:
    explicit IndicatorLight(QWidget* parent = nullptr);

    void SetOn(bool on);
    bool IsOn() const { return m_on; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SetBevel(QFrame::Shadow shadow);
    void ClearBevel();

    bool m_on = false;
};

} // namespace tervane::app
