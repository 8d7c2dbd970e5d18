/*
 * Fits window corners to the desktop and moves places and sizes between Qt types and the settings
 * file. Both readers preset their integers to INT_MIN and take a value still there as absent.
 */
#include "dialogs/window_place.h"

#include "storage/ini_file.h"

#include <QGuiApplication>
#include <QScreen>

#include <climits>

namespace tervane::dialogs {

QRect DesktopRect()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The virtual geometry spans the joined screens, so its origin may differ from 0,0; PullInside
    // adds the origin for that reason.
    return screen != nullptr ? screen->virtualGeometry() : QRect(0, 0, 1024, 768);
}

QPoint PullInside(const QRect& window, const QRect& desktop)
{
    // A window at x 900 and 300 wide on a desktop 1024 wide ends at 1200, so x becomes 1024 - 300
    // = 724.
    QPoint place = window.topLeft();
    if (window.x() + window.width() > desktop.x() + desktop.width())
        place.setX(desktop.x() + desktop.width() - window.width());
    if (window.y() + window.height() > desktop.y() + desktop.height())
        place.setY(desktop.y() + desktop.height() - window.height());
    return place;
}

bool ReadPlace(const storage::IniFile& settings, const std::string& name, QPoint& place)
{
    int x = INT_MIN;
    int y = INT_MIN;
    settings.ReadWinPos(kWinInfoSection, name, x, y);
    // One absent coordinate is enough to fail, and place then keeps the caller's value.
    if (x == INT_MIN || y == INT_MIN)
        return false;
    place = QPoint(x, y);
    return true;
}

bool ReadSize(const storage::IniFile& settings, const std::string& name, QSize& size)
{
    int width = INT_MIN;
    int height = INT_MIN;
    settings.ReadWinSize(kWinInfoSection, name, width, height);
    if (width == INT_MIN || height == INT_MIN)
        return false;
    size = QSize(width, height);
    return true;
}

void WritePlace(storage::IniFile& settings, const std::string& name, const QPoint& place)
{
    try {
        settings.WriteWinPos(kWinInfoSection, name, place.x(), place.y());
    } catch (const storage::IniWriteError&) {
    }
}

void WriteSize(storage::IniFile& settings, const std::string& name, const QSize& size)
{
    try {
        settings.WriteWinSize(kWinInfoSection, name, size.width(), size.height());
    } catch (const storage::IniWriteError&) {
    }
}

} // namespace tervane::dialogs
