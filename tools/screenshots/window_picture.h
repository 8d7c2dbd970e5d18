// Saves a window as a PNG: on an X display the screen's pixels of its whole frame, title bar
// included (the window manager draws those), elsewhere the widget's own drawing.
#pragma once

#include <QString>

class QWidget;

namespace tervane::screenshots {

bool SaveWindowPicture(QWidget& window, const QString& path);

} // namespace tervane::screenshots
