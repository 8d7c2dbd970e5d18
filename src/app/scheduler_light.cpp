/*
 * Draws a small two-state light and reports left clicks on it. A click only emits the signal and
 * leaves m_on alone; the receiver has to call SetOn for the picture to change. The bevel has no
 * field of its own: the mouse handlers store it in the frame style and read it back from there.
 */
#include "app/scheduler_light.h"

#include <QMouseEvent>
#include <QPainter>

namespace tervane::app {

namespace {

constexpr int kLightSize = 12;
const QColor kOnColour(0x1e, 0xc8, 0x3c);
const QColor kOffColour(0xd8, 0x28, 0x28);

} // namespace

IndicatorLight::IndicatorLight(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("spLed"));
    setFocusPolicy(Qt::ClickFocus);
    setMinimumSize(kLightSize + 8, kLightSize + 8);
    setLineWidth(1);
    ClearBevel();
}

void IndicatorLight::SetOn(bool on)
{
    m_on = on;
    update();
}

void IndicatorLight::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape(QPointF(0, 0), QSizeF(kLightSize, kLightSize));
    // Centres the shape: in a 20 by 20 widget the 12 by 12 square moves by 4 each way.
    const QRectF placed = shape.translated(QRectF(rect()).center() - shape.center());
    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    if (m_on) {
        painter.setBrush(kOnColour);
        // The pen straddles the outline, so half a pixel of inset keeps its whole width inside the
        // shape.
        painter.drawEllipse(placed.adjusted(0.5, 0.5, -0.5, -0.5));
    } else {
        painter.setBrush(kOffColour);
        painter.drawRect(placed.adjusted(1.5, 1.5, -1.5, -1.5));
    }
}

void IndicatorLight::enterEvent(QEnterEvent* event)
{
    if (frameShape() == QFrame::NoFrame)
        SetBevel(QFrame::Raised);
    QFrame::enterEvent(event);
}

void IndicatorLight::leaveEvent(QEvent* event)
{
    // Only a raised bevel goes; a sunken one stays until the button is released or the focus is
    // lost.
    if (frameShadow() == QFrame::Raised)
        ClearBevel();
    QFrame::leaveEvent(event);
}

void IndicatorLight::focusOutEvent(QFocusEvent* event)
{
    ClearBevel();
    QFrame::focusOutEvent(event);
}

void IndicatorLight::mousePressEvent(QMouseEvent* event)
{
    SetBevel(QFrame::Sunken);
    event->accept();
}

void IndicatorLight::mouseReleaseEvent(QMouseEvent* event)
{
    SetBevel(QFrame::Raised);
    // Any button sinks the bevel, but only a left release inside the widget counts as a click, so
    // dragging off cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    event->accept();
}

void IndicatorLight::SetBevel(QFrame::Shadow shadow)
{
    setFrameStyle(QFrame::Panel | shadow);
}

void IndicatorLight::ClearBevel()
{
    setFrameStyle(QFrame::NoFrame);
}

} // namespace tervane::app
