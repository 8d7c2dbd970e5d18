#include "app/responsive_sleeper.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace tervane::app {

namespace {

// Short enough that the window is redrawn as smoothly as a busy window can be.
constexpr uint32_t kSliceMs = 20;

void HandleWindowEvents()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                    QEventLoop::ExcludeSocketNotifiers);
}

} // namespace

void ResponsiveSleeper::SleepMs(uint32_t milliseconds)
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() != application->thread()) {
        m_base.SleepMs(milliseconds);
        return;
    }
    uint32_t left = milliseconds;
    while (left > 0) {
        HandleWindowEvents();
        const uint32_t slice = std::min(left, kSliceMs);
        m_base.SleepMs(slice);
        left -= slice;
    }
    HandleWindowEvents();
}

} // namespace tervane::app
