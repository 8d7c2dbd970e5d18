/*
 * Sets the timer intervals and pauses two of the timers for a scope. TimersPaused notes which were
 * active, and Restore restarts only those, so nested pauses leave the restart to the outermost
 * one.
 */
#include "app/window_timers.h"

namespace tervane::app {

namespace {

constexpr int kConnectionCheckMs = 4000;
constexpr int kPeriodicMs = 5000;
constexpr int kCountdownMs = 5000;

} // namespace

WindowTimers::WindowTimers()
{
    Connection.setInterval(kConnectionCheckMs);
    Periodic.setInterval(kPeriodicMs);
    Countdown.setInterval(kCountdownMs);
    Countdown.setSingleShot(true);
}

TimersPaused::TimersPaused(WindowTimers& timers, std::function<void()> whenRestored)
    : m_timers(timers), m_whenRestored(std::move(whenRestored)),
      m_periodic(timers.Periodic.isActive()), m_connection(timers.Connection.isActive())
{
    timers.Periodic.stop();
    timers.Connection.stop();
}

void TimersPaused::Restore()
{
    if (m_restored)
        return;
    // Set before the callback runs, so that a Restore from inside it, or from the destructor
    // later, does nothing.
    m_restored = true;
    if (m_periodic)
        m_timers.Periodic.start();
    if (m_connection)
        m_timers.Connection.start();
    if (m_whenRestored)
        m_whenRestored();
}

} // namespace tervane::app
