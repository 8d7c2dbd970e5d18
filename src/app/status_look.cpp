/*
 * Reads and sets a label's text colour through its palette, and draws the status picture at the
 * label's own pixel ratio.
 */
#include "app/status_look.h"

#include "app/tray_pictures.h"

#include <QLabel>
#include <QPalette>

namespace tervane::app {

QColor LabelColour(const QLabel& label)
{
    return label.palette().color(QPalette::WindowText);
}

void SetLabelColour(QLabel& label, const QColor& colour)
{
    // Changing a copy keeps the label's other colours.
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, colour);
    label.setPalette(palette);
}

void ShowStatusPicture(QLabel& picture, int index)
{
    picture.setPixmap(StatusPicture(index, picture.devicePixelRatioF()));
}

} // namespace tervane::app
