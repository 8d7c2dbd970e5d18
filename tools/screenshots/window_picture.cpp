/*
 * Takes a window's picture from the screen or, failing that, from the widget, and reports on
 * stderr whether the file was written.
 */
#include "screenshots/window_picture.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cstdio>

namespace tervane::screenshots {

bool SaveWindowPicture(QWidget& window, const QString& path)
{
    QPixmap picture;
    QWidget* top = window.window();
    if (QGuiApplication::platformName() == QLatin1String("xcb") && top->isVisible()) {
        const QRect frame = top->frameGeometry();
        if (QScreen* screen = top->screen())
            picture = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    }
    // Still null when the platform is not xcb, the window is hidden or the grab gave nothing.
    if (picture.isNull())
        picture = window.grab();
    const bool saved = picture.save(path, "PNG");
    std::fprintf(stderr, "%s %s\n", saved ? "Saved" : "Could not save", qPrintable(path));
    return saved;
}

} // namespace tervane::screenshots
