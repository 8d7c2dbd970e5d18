// The main window's hook to the notification-area icon: its picture and its balloon hints.
// The window calls it; the tray icon implements it.
#pragma once

#include <QString>

namespace tervane::app {

enum class TrayState
{
    Connected,    // still, first picture
    NotConnected, // grey
    Countdown,    // yellow
    Running,      // cycling through the pictures
};

enum class BalloonIcon
{
    Information,
    Warning,
};

class NotificationArea
{
public:
    virtual ~NotificationArea() = default;
    virtual void SetTrayState(TrayState state) = 0;
    // Replaces any balloon still shown.
    virtual void ShowBalloon(const QString& title, const QString& text, BalloonIcon icon,
                             int seconds) = 0;
    // The run's progress under the program's name while the pointer rests on the icon; empty:
    // the name alone.
    virtual void SetProgressTip(const QString& text) { (void)text; }
};

} // namespace tervane::app
