// Automatic runs: the five-second countdown before each one, the periodic timer with the
// remaining time until the next check, and the requests that must wait for an idle window
// (a job-list reload asked for from outside).
#pragma once

#include "app/status_look.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <cstdint>

class QWidget;

namespace tervane::app {

class IndicatorLight;
class NotificationArea;
class ShownDevice;
class TickClock;
struct MainFormWidgets;
struct ProgramSettings;
struct WindowTimers;

inline constexpr int kPeriodicIntervalMs = 5000;
// During the last minute before a periodic check the remaining time counts every second.
inline constexpr int kLastMinuteIntervalMs = 1000;
inline constexpr int kLastMinuteSec = 60;
// Seconds are shown only when less than this remains.
inline constexpr int kShowSecondsBelowSec = 300;

// "1h 1m ", "4m 10s ": whole hours, then minutes, then (under five minutes) seconds, each only
// when not zero.
QString RemainingTimeText(int remainingSec);
// The remaining-time label's HTML: the clock picture, two blanks and RemainingTimeText.
QString RemainingTimeHtml(int remainingSec);
// The periodic timer's interval for the remaining time.
int PeriodicTimerInterval(int remainingSec);

// What automatic runs ask of the window.
class SchedulerHost
{
public:
    virtual bool Connected() const = 0;
    // A run, or the countdown before one, is going on.
    virtual bool Running() const = 0;
    virtual void SetRunningState(bool running) = 0;
    virtual bool RunActive() const = 0;
    virtual bool StartRun(int kind) = 0;
    virtual bool ConnectionCheck() = 0;
    // A connection check is waiting for the device's name.
    virtual bool CheckingConnection() const = 0;
    virtual bool Closing() const = 0;
    virtual void EndProgram() = 0;
    virtual void ShowBalloon(int message, bool warning) = 0;
    virtual void SetPeriodicCheck(bool on) = 0;
    // Periodic check on and a device connected with a periodic job: the remaining time shows.
    virtual bool RemainingTimeWanted() const = 0;
    virtual bool FirstAutomaticRun() const = 0;
    virtual NotificationArea* Tray() const = 0;

protected:
    ~SchedulerHost() = default;
};

struct SchedulerSetup
{
    // The main window: its pop-up menus close when the countdown begins.
    QWidget* Window = nullptr;
    const ProgramSettings* Settings = nullptr;
    const MainFormWidgets* Widgets = nullptr;
    WindowTimers* Timers = nullptr;
    ShownDevice* Device = nullptr;
    TickClock* Clock = nullptr;
};

class Scheduler final : public QObject
{
    Q_OBJECT

public:
    Scheduler(SchedulerHost& host, const SchedulerSetup& setup, QObject* parent);

    // A connection change or the end of a periodic interval: warn, then run after five
    // seconds unless Stop is pressed. Only restarts the interval when no job runs by itself.
    void BeginCountdown();
    // The countdown has ended (or Stop cancelled it): run, or go back to idle.
    void CountdownTick();
    // Shows the remaining time, and begins the countdown once the interval has passed.
    void PeriodicTick();
    // No checks during a run; a reload asked for meanwhile follows the next check.
    void ConnectionTick();

    // Reload of the current device's job list asked for by another program: at once when the
    // window is idle, else after the next connection check.
    void ReloadRequest();
    bool ReloadPending() const { return m_reloadPending; }

    // The indicator light: a click switches the periodic check.
    IndicatorLight& Light() { return *m_light; }
    void ToggleCheck();

    // The start of the current periodic interval.
    void RestartCountdownBase();
    int64_t CountdownBase() const { return m_countdownBase; }
    bool CountdownCancelled() const { return m_countdownCancelled; }
    void SetCountdownCancelled(bool cancelled) { m_countdownCancelled = cancelled; }

private:
    SchedulerHost& m_host;
    SchedulerSetup m_setup;
    IndicatorLight* m_light;
    int64_t m_countdownBase = 0;
    bool m_countdownCancelled = false;
    QString m_savedProgressText;
    TextLook m_savedProgressLook = TextLook::Normal;
    bool m_reloadPending = false;
};

} // namespace tervane::app
