// Automatic runs: the five-second countdown before each one, the periodic timer with the
// remaining time until the next check, and the requests that must wait for an idle window
// (a job-list reload asked for from outside).
#pragma once

#include <QColor>
#include <QObject>
#include <QString>

namespace tervane::app {

class IndicatorLight;
class TMainForm;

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

class Scheduler final : public QObject
{
    Q_OBJECT

public:
    explicit Scheduler(TMainForm& form);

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

private:
    TMainForm& m_form;
    IndicatorLight* m_light;
    QString m_savedProgressText;
    QColor m_savedProgressColour;
    bool m_reloadPending = false;
};

} // namespace tervane::app
