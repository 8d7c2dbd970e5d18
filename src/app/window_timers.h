// The main window's three timers: the connection check every 4 s, the periodic timer (5 s, 1 s
// in the last minute) and the countdown of 5 s before an automatic run.
#pragma once

#include <QTimer>

#include <functional>

namespace tervane::app {

struct WindowTimers
{
    WindowTimers();

    QTimer Connection;
    QTimer Periodic;
    QTimer Countdown;
};

// Switches the connection check and periodic timers off while a command works on job files,
// and back on as they were; then calls whenRestored (the command states follow).
class TimersPaused final
{
public:
    TimersPaused(WindowTimers& timers, std::function<void()> whenRestored);
    ~TimersPaused() { Restore(); }
    TimersPaused(const TimersPaused&) = delete;
    TimersPaused& operator=(const TimersPaused&) = delete;

    void Restore();

private:
    WindowTimers& m_timers;
    std::function<void()> m_whenRestored;
    bool m_periodic;
    bool m_connection;
    bool m_restored = false;
};

} // namespace tervane::app
