// The notification-area icon: its picture follows the connection and the runs (cycling during
// a run), it shows the balloon hints, and its menu brings the window back or ends the program.
// Closing or minimising the main window hides it here; where the desktop has no notification
// area the window is minimised instead, so that it can always be found again.
#pragma once

#include "app/notification_area.h"

#include <QObject>
#include <QTimer>

#include <functional>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace tervane::app {

class TMainForm;

inline constexpr int kRunFrameMs = 300;

class TrayIcon final : public QObject, public NotificationArea
{
    Q_OBJECT

public:
    // available: whether the desktop shows notification-area icons; asked once, when empty.
    explicit TrayIcon(TMainForm& form, std::function<bool()> available = {});
    ~TrayIcon() override;

    void SetTrayState(TrayState state) override;
    void ShowBalloon(const QString& title, const QString& text, BalloonIcon icon,
                     int seconds) override;
    void SetProgressTip(const QString& text) override;

    // At the end request the icon stops reacting to the user.
    void StopReacting();
    // Show Window (V2) and the tray's double click.
    void ShowWindow();

    TrayState State() const { return m_state; }
    int RunFrame() const { return m_frame; }
    // The next picture of a run; the cycling timer calls it every kRunFrameMs.
    void NextRunFrame();
    QTimer& CycleTimer() { return m_cycle; }
    QMenu& Menu() { return *m_menu; }
    QAction& ShowWindowItem() { return *m_showWindow; }
    QAction& ExitItem() { return *m_exit; }
    QSystemTrayIcon& Icon() { return *m_icon; }
    bool Available() const { return m_available; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TMainForm& m_form;
    QMenu* m_menu;
    QAction* m_showWindow;
    QAction* m_exit;
    QSystemTrayIcon* m_icon;
    QTimer m_cycle;
    TrayState m_state = TrayState::NotConnected;
    int m_frame = 0;
    bool m_available;
    bool m_reacting = true;
};

} // namespace tervane::app
