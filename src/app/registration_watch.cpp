/*
 * Polls a condition with a timer until it holds or the ticks run out.
 */
#include "app/registration_watch.h"

namespace tervane::app {

RegistrationWatch::RegistrationWatch(std::function<bool(const system::AutoStartOptions&)> holds,
                                     std::function<void()> succeeded)
    : m_holds(std::move(holds)), m_succeeded(std::move(succeeded))
{
    m_timer.setInterval(kTickMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // With 30000 / 250 = 120 ticks, the 120th failed check brings the count to 0 and ends the
        // watch.
        if (Check() || --m_ticksLeft <= 0)
            m_timer.stop();
    });
}

void RegistrationWatch::Start(const system::AutoStartOptions& wanted)
{
    m_timer.stop();
    m_wanted = wanted;
    m_ticksLeft = kTimeoutMs / kTickMs;
    if (!Check())
        m_timer.start();
}

void RegistrationWatch::Stop()
{
    m_timer.stop();
}

bool RegistrationWatch::Check()
{
    if (!m_holds(m_wanted))
        return false;
    // Stopped before the callback, so Active() is already false inside it.
    m_timer.stop();
    m_succeeded();
    return true;
}

} // namespace tervane::app
