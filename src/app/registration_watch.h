// Waits for an administrator's registering process: it runs under another account and cannot
// reach this user's window, so the registry is read again until it holds what was asked for.
#pragma once

#include "system/autostart.h"

#include <QTimer>

#include <functional>

namespace tervane::app {

class RegistrationWatch final
{
public:
    // holds: does the registry hold these options now. succeeded: called once when it does.
    RegistrationWatch(std::function<bool(const system::AutoStartOptions&)> holds,
                      std::function<void()> succeeded);

    // Reads at once, then every TickMs until TimeoutMs have passed; a new start replaces the
    // one going on. Gives up quietly: the run-time values then stay as they were.
    void Start(const system::AutoStartOptions& wanted);
    void Stop();
    bool Active() const { return m_timer.isActive(); }
    QTimer& Timer() { return m_timer; }

    static constexpr int kTickMs = 250;
    static constexpr int kTimeoutMs = 30000;

private:
    bool Check();

    std::function<bool(const system::AutoStartOptions&)> m_holds;
    std::function<void()> m_succeeded;
    system::AutoStartOptions m_wanted;
    int m_ticksLeft = 0;
    QTimer m_timer;
};

} // namespace tervane::app
