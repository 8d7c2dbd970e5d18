/*
 * Paints the list's pictures in code, so no image files are needed. Both public functions begin
 * with a transparent Canvas and draw in device-independent coordinates, while the canvas holds as
 * many real pixels as the ratio asks for.
 */
#include "app/list_pictures.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace tervane::app {

namespace {

constexpr int kArrowWidth = 32;
constexpr int kArrowHeight = 13;
constexpr int kIconSize = 16;

// The direction is 1 for a head pointing right and -1 for left; the base lies 6 behind the tip.
// With tipX 30 and direction 1 the base is at x 24, from y 1.5 to 11.5.
void DrawHead(QPainter& painter, double tipX, double direction)
{
    const double mid = kArrowHeight / 2.0;
    const QPolygonF head({QPointF(tipX, mid), QPointF(tipX - direction * 6, mid - 5),
                          QPointF(tipX - direction * 6, mid + 5)});
    painter.drawPolygon(head);
}

} // namespace

// A transparent canvas of the given size in device-independent pixels, sharp at ratio.
QPixmap Canvas(int width, int height, qreal ratio)
{
    // A 32 by 13 canvas at ratio 2 holds 64 by 26 pixels but is still painted as 32 by 13. The
    // fill is needed because a new pixmap's contents are undefined.
    QPixmap pixmap(QSize(width, height) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap ArrowPicture(const QString& name, qreal ratio)
{
    QPixmap pixmap = Canvas(kArrowWidth, kArrowHeight, ratio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = name == QLatin1String("ARROW_RL") ? QColor(0x20, 0x80, 0x20)
                                                            : QColor(0x20, 0x50, 0xb0);
    painter.setPen(QPen(colour, 2));
    painter.setBrush(colour);
    const double mid = kArrowHeight / 2.0;
    painter.drawLine(QPointF(3, mid), QPointF(kArrowWidth - 3, mid));
    // Each test rules out the opposite single arrow, so "ARROW_RL" passes both and gets two heads.
    // So does an unknown name, though in the blue of the single arrows.
    if (name != QLatin1String("ARROW_L"))
        DrawHead(painter, kArrowWidth - 2, 1);
    if (name != QLatin1String("ARROW_R"))
        DrawHead(painter, 2, -1);
    return pixmap;
}

QIcon TimingIcon(int timing, qreal ratio)
{
    QPixmap pixmap = Canvas(kIconSize, kIconSize, ratio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::darkGray, 1));
    // Values other than 0 and 1 share the grey square, so an unexpected timing still gives a
    // picture.
    switch (timing) {
    case 0: // a clock face: every periodic check
        painter.setBrush(QColor(0x60, 0xc0, 0x60));
        painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        painter.setPen(QPen(Qt::black, 1.5));
        painter.drawLine(QPointF(8, 8), QPointF(8, 4));
        painter.drawLine(QPointF(8, 8), QPointF(11, 8));
        break;
    case 1: // a single mark: the first run only
        painter.setBrush(QColor(0xf0, 0xc0, 0x40));
        painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        painter.setPen(QPen(Qt::black, 1.5));
        painter.drawLine(QPointF(8, 4), QPointF(8, 12));
        break;
    default: // a hand: by hand only
        painter.setBrush(QColor(0xc0, 0xc0, 0xc0));
        painter.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
        break;
    }
    return QIcon(pixmap);
}

} // namespace tervane::app
