// Sleep waits for a run: the lock is taken when a run starts and let go when it ends; a sleep
// announced while idle finds no lock held.
#include "app/scheduler_suspend.h"
#include "connection_fixture.h"

#include <QTest>

using namespace tervane;
using namespace tervane::app;
using namespace tervane::app::test;

namespace {

class FakeInhibitor final : public SleepInhibitor
{
public:
    bool Acquire() override
    {
        ++Acquired;
        m_held = true;
        return true;
    }
    void Release() override { m_held = false; }
    bool Held() const override { return m_held; }
    void Announce(bool sleeping) { Q_EMIT prepareForSleep(sleeping); }

    int Acquired = 0;

private:
    bool m_held = false;
};

} // namespace

class SchedulerSuspendTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lockFollowsTheRun();
    void idleSleepHoldsNothing();
};

void SchedulerSuspendTest::lockFollowsTheRun()
{
    TestFolders folders;
    FormFixture fixture(folders);
    FakeInhibitor inhibitor;
    SuspendGuard guard(fixture.Form(), inhibitor);

    Q_EMIT fixture.Form().runStarted();
    QVERIFY(inhibitor.Held());
    // The system announces sleep during the run: the lock stays until the run's end.
    inhibitor.Announce(true);
    QVERIFY(inhibitor.Held());
    Q_EMIT fixture.Form().runEnded();
    QVERIFY(!inhibitor.Held());
}

void SchedulerSuspendTest::idleSleepHoldsNothing()
{
    TestFolders folders;
    FormFixture fixture(folders);
    FakeInhibitor inhibitor;
    SuspendGuard guard(fixture.Form(), inhibitor);

    inhibitor.Announce(true);
    inhibitor.Announce(false);
    QVERIFY(!inhibitor.Held());
    QCOMPARE(inhibitor.Acquired, 0);
}

QTEST_MAIN(SchedulerSuspendTest)
#include "scheduler_suspend_test.moc"
