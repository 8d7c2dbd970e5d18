/*
 * Holds logind's delay lock on sleep while a run goes on. SuspendGuard turns the form's runStarted
 * and runEnded signals into Acquire and Release, and the bus signal reaches it through the
 * inhibitor's prepareForSleep. The lock itself is an open file descriptor, and closing it gives
 * the lock back.
 */
#include "app/scheduler_suspend.h"

#include "app/main_form.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>

#include <unistd.h>

namespace tervane::app {

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

class LogindSleepInhibitor final : public SleepInhibitor
{
    Q_OBJECT

public:
    // The slot is named by a string, so its name and bool parameter must match OnPrepareForSleep;
    // the compiler does not check this.
    explicit LogindSleepInhibitor(QObject* parent) : SleepInhibitor(parent)
    {
        // D-Bus signals are connected by signature only.
        QDBusConnection::systemBus().connect(kService, kPath, kManager,
                                             QStringLiteral("PrepareForSleep"), this,
                                             SLOT(OnPrepareForSleep(bool)));
    }
    ~LogindSleepInhibitor() override { Release(); }

    bool Acquire() override
    {
        // A second call keeps the descriptor already held; overwriting it would leave the first
        // one open and the lock taken for good.
        if (m_fd >= 0)
            return true;
        QDBusInterface manager(kService, kPath, kManager, QDBusConnection::systemBus());
        if (!manager.isValid())
            return false;
        const QDBusReply<QDBusUnixFileDescriptor> reply = manager.call(
            QStringLiteral("Inhibit"), QStringLiteral("sleep"), QStringLiteral("Tervane"),
            QStringLiteral("A synchronization is running"), QStringLiteral("delay"));
        if (!reply.isValid() || !reply.value().isValid())
            return false;
        // The lock lasts as long as this duplicate stays open.
        m_fd = ::dup(reply.value().fileDescriptor());
        // A failed dup gives -1, which is also the value for no lock, so Held and a later Acquire
        // stay correct.
        return m_fd >= 0;
    }

    void Release() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
        // Reset so that a second Release does not close a descriptor number that has meanwhile
        // been given to something else.
        m_fd = -1;
    }

    bool Held() const override { return m_fd >= 0; }

private Q_SLOTS:
    void OnPrepareForSleep(bool sleeping) { Q_EMIT prepareForSleep(sleeping); }

private:
    int m_fd = -1;
};

} // namespace

std::unique_ptr<SleepInhibitor> MakeLogindSleepInhibitor(QObject* parent)
{
    return std::make_unique<LogindSleepInhibitor>(parent);
}

// The form owns the guard as its parent; the inhibitor is only referenced and must live as long as
// the guard.
SuspendGuard::SuspendGuard(TMainForm& form, SleepInhibitor& inhibitor)
    : QObject(&form), m_form(form), m_inhibitor(inhibitor)
{
    connect(&form, &TMainForm::runStarted, this, &SuspendGuard::RunStarted);
    connect(&form, &TMainForm::runEnded, this, &SuspendGuard::RunEnded);
    connect(&inhibitor, &SleepInhibitor::prepareForSleep, this, &SuspendGuard::PrepareForSleep);
}

void SuspendGuard::RunStarted()
{
    m_running = true;
    // The result is not used: a run goes ahead without the lock if none could be had.
    m_inhibitor.Acquire();
}

void SuspendGuard::RunEnded()
{
    m_running = false;
    m_inhibitor.Release();
}

void SuspendGuard::PrepareForSleep(bool sleeping)
{
    if (sleeping) {
        // The lock is held exactly while a run goes on; the session manager waits for it.
        if (!m_running)
            m_inhibitor.Release();
        return;
    }
    m_form.update();
    // Does nothing if the lock is still held, and tries again if the run has none.
    if (m_running)
        m_inhibitor.Acquire();
}

} // namespace tervane::app

#include "scheduler_suspend.moc"
