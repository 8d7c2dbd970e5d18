// Automatic runs: the remaining-time label and its timer, the interval's end, the countdown at a
// connection and Stop during it, which connections start a countdown, and reload requests that
// wait for an idle window. Every timer is driven by calling its tick; the clock is set by hand.
#include "app/connection_monitor.h"
#include "app/status_look.h"
#include "app/scheduler.h"
#include "app/scheduler_light.h"
#include "app/tray_pictures.h"
#include "connection_fixture.h"
#include "engine/job_exec.h"

#include <QAction>
#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace tervane;
using namespace tervane::app;
using namespace tervane::app::test;

namespace {

// The same sentence is expected in the progress label and in the tray balloon.
const QString kSyncSoon =
    QStringLiteral("Synchronization will begin soon. Please do not remove the device.");

} // namespace

// The window's timers are not left to fire: the tests call the tick methods themselves and move
// m_fixture->Clock, so no test waits for real time to pass.
class SchedulerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void remainingTimeText_data();
    void remainingTimeText();
    void remainingTimeLabel_data();
    void remainingTimeLabel();
    void endOfIntervalBeginsTheCountdown();
    void remainingTimeHiddenWithoutPeriodicCheck();
    void connectionStartsTheCountdownAndStopCancelsIt();
    void countdownEndStartsAnAutomaticRun();
    void whichConnectionsStartACountdown_data();
    void whichConnectionsStartACountdown();
    void periodicCheckOffStillRunsAtConnection();
    void lightTogglesThePeriodicCheck();
    void reloadWaitsForAnIdleWindow();

private:
    TMainForm& Form() { return m_fixture->Form(); }
    // A job of device Pocket1 with its own temporary PC folder.
    void WriteJob(const std::string& name, int timing);
    // Starts the window with Pocket1 plugged in, and cancels the countdown of that connection.
    void StartConnectedAndIdle();

    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<FormFixture> m_fixture;
    std::unique_ptr<SimulatedDevices> m_devices;
    // The window is given the address of this object. As the last member it would be destroyed
    // first, so cleanup() has to destroy the window before that.
    RecordingTray m_tray;
};

void SchedulerTest::initTestCase()
{
    // A skip in initTestCase() skips all the tests of the class, so init() does not need to check
    // again.
    if (!SimulatedDevices::Available())
        QSKIP("the simulated device is not built");
}

// The window and the devices are both built on the folders, so leftovers of them go first and the
// folders are replaced after that. The tray is assigned a fresh value to empty its record of
// states and balloons.
void SchedulerTest::init()
{
    m_fixture.reset();
    m_devices.reset();
    m_folders = std::make_unique<TestFolders>();
    m_fixture = std::make_unique<FormFixture>(*m_folders);
    m_devices = std::make_unique<SimulatedDevices>(*m_folders);
    m_tray = RecordingTray();
    QVERIFY(m_devices->Create("Pocket1", "Pocket1"));
    Form().SetNotificationArea(&m_tray);
}

void SchedulerTest::cleanup()
{
    // The window goes first, while the tray, the devices and the folders it works with still
    // exist. The folders go last because the other two were built on them.
    m_fixture.reset();
    m_devices.reset();
    m_folders.reset();
}

// Writes the job to disk only; the window sees it at Initialize() or at a reload. For "Mail" the
// PC folder is pc-Mail and the device folder is \Mail. Existing folders are no error, so several
// jobs can be written one after another.
void SchedulerTest::WriteJob(const std::string& name, int timing)
{
    const std::string folder = m_folders->DeviceFolder("Pocket1");
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(m_folders->Path("pc-" + name));
    storage::IniFile file(storage::JobFilePath(folder, name));
    storage::JobSettings settings;
    settings.PCFolder = m_folders->Path("pc-" + name);
    settings.CeFolder = "\\" + name;
    settings.SyncTiming = timing;
    storage::SaveJobSettings(file, settings);
}

// A job that starts a countdown must have been written before, or the check of the countdown timer
// fails. The device is plugged in first so that Initialize() already finds it. As in any helper, a
// failed check returns from here and not from the calling test.
void SchedulerTest::StartConnectedAndIdle()
{
    QVERIFY(m_devices->Connect("Pocket1"));
    QVERIFY(Form().Initialize());
    QVERIFY(Form().CountdownTimer().isActive());
    Form().StopClick();
    QVERIFY(!Form().Running());
}

void SchedulerTest::remainingTimeText_data()
{
    QTest::addColumn<int>("remaining");
    QTest::addColumn<QString>("text");
    // 3690 s is 1 h and 90 s, so 1 h 1 min and 30 s, and the seconds are dropped. Units that are
    // zero are left out, and each unit shown is followed by a space, the last one too.
    QTest::newRow("hours and minutes, no seconds above five minutes") << 3690 << "1h 1m ";
    QTest::newRow("a whole hour shows the hour alone") << 3600 << "1h ";
    QTest::newRow("minutes and seconds below five minutes") << 250 << "4m 10s ";
    // The limit belongs to the upper side: 300 s has no seconds to show in any case, while 299 s
    // just below it gives 4 min 59 s.
    QTest::newRow("five minutes exactly hide the seconds") << 300 << "5m ";
    QTest::newRow("just below five minutes") << 299 << "4m 59s ";
    QTest::newRow("a whole minute shows no seconds") << 60 << "1m ";
    QTest::newRow("seconds alone in the last minute") << 59 << "59s ";
    // 90061 s is 25 times 3600 plus 61, so 25 h and 1 min; the last second is dropped.
    QTest::newRow("days are counted in hours") << 90061 << "25h 1m ";
}

void SchedulerTest::remainingTimeText()
{
    QFETCH(int, remaining);
    QFETCH(QString, text);
    QCOMPARE(RemainingTimeText(remaining), text);
}

void SchedulerTest::remainingTimeLabel_data()
{
    QTest::addColumn<int>("elapsed");
    QTest::addColumn<QString>("text");
    // The expected period of the timer in milliseconds, not the time between runs.
    QTest::addColumn<int>("interval");
    // The interval is 1 hour 2 minutes.
    QTest::newRow("30 s in: hours and minutes, ticks every 5 s") << 30 << "1h 1m " << 5000;
    // 3720 minus 3470 leaves 250 s, which is 4 min 10 s.
    QTest::newRow("250 s before the end: minutes and seconds") << 3470 << "4m 10s " << 5000;
    QTest::newRow("61 s before the end: still every 5 s") << 3659 << "1m 1s " << 5000;
    // The limit is inclusive: 3720 minus 3660 leaves 60 s and already ticks every second, while
    // the row before, with 61 s left, does not.
    QTest::newRow("60 s before the end: every second") << 3660 << "1m " << 1000;
    QTest::newRow("last seconds: every second") << 3715 << "5s " << 1000;
}

void SchedulerTest::remainingTimeLabel()
{
    QFETCH(int, elapsed);
    QFETCH(QString, text);
    QFETCH(int, interval);
    WriteJob("Mail", storage::kTimingEveryCheck);
    StartConnectedAndIdle();
    Form().Settings().IntervalSec = 3720;
    // The interval is set after the start, so the base is restarted to measure it from the present
    // clock.
    Form().RestartCountdownBase();
    // The clock counts milliseconds and the table seconds, so 30 becomes 30000. The LL suffix
    // makes the product 64 bits wide.
    m_fixture->Clock.Now += elapsed * 1000LL;

    Form().PeriodicTimerTick();

    const QLabel& label = Form().RemainingTimeLabel();
    QVERIFY(!label.isHidden());
    // The label holds rich text with the picture before the time, and the text has to match
    // exactly, including the two spaces between them.
    QCOMPARE(label.text(), QStringLiteral("<P align=\"right\"><IMG src=\"") +
                               RemainingPictureSource() + QStringLiteral("\" align=\"bottom\">  ") +
                               text);
    QCOMPARE(Form().PeriodicTimer().interval(), interval);
    QVERIFY(!Form().CountdownTimer().isActive());
}

// With 120 s between runs, the three ticks see 120 s, 60 s and 0 s left. They give a period of
// 5000 ms, then 1000 ms, and at last the countdown.
void SchedulerTest::endOfIntervalBeginsTheCountdown()
{
    WriteJob("Mail", storage::kTimingEveryCheck);
    StartConnectedAndIdle();
    Form().Settings().IntervalSec = 120;
    Form().RestartCountdownBase();
    Form().PeriodicTimerTick();
    QCOMPARE(Form().PeriodicTimer().interval(), 5000);
    m_fixture->Clock.Now += 60'000;
    Form().PeriodicTimerTick();
    QCOMPARE(Form().PeriodicTimer().interval(), 1000);
    m_fixture->Clock.Now += 60'000;

    Form().PeriodicTimerTick();

    QVERIFY(Form().CountdownTimer().isActive());
    // Running() is already true during the countdown, before a run has started.
    QVERIFY(Form().Running());
    // The base moves to the moment the interval ended, so the next interval is measured from
    // there.
    QCOMPARE(Form().CountdownBase(), m_fixture->Clock.Now);
    QCOMPARE(Form().ProgressLabel().text(), kSyncSoon);
    QCOMPARE(LabelColour(Form().ProgressLabel()), QColor(Qt::red));
    QVERIFY(Form().RemainingTimeLabel().isHidden());
    QCOMPARE(m_tray.State(), TrayState::Countdown);
}

void SchedulerTest::remainingTimeHiddenWithoutPeriodicCheck()
{
    WriteJob("Mail", storage::kTimingEveryCheck);
    StartConnectedAndIdle();
    Form().SetPeriodicCheck(false);
    // Lets 1000 s pass with the check switched off. The tick then has to move the base up to the
    // present, so that this time does not count towards a later interval.
    m_fixture->Clock.Now += 1'000'000;

    Form().PeriodicTimerTick();

    QVERIFY(Form().RemainingTimeLabel().isHidden());
    QVERIFY(!Form().PeriodicTimer().isActive());
    QCOMPARE(Form().CountdownBase(), m_fixture->Clock.Now);
    QVERIFY(!Form().CountdownTimer().isActive());
}

void SchedulerTest::connectionStartsTheCountdownAndStopCancelsIt()
{
    WriteJob("Mail", storage::kTimingEveryCheck);
    // The window starts before the device is plugged in, so the connection is found by the tick
    // and not by Initialize().
    QVERIFY(Form().Initialize());
    QCOMPARE(Form().ProgressLabel().text(), QStringLiteral("Not Connected"));
    QVERIFY(m_devices->Connect("Pocket1"));

    Form().ConnectionTimerTick();

    QVERIFY(Form().CountdownTimer().isActive());
    QVERIFY(Form().Running());
    QVERIFY(Form().Actions().StopButton->isEnabled());
    QCOMPARE(Form().ProgressLabel().text(), kSyncSoon);
    QCOMPARE(m_tray.State(), TrayState::Countdown);
    QCOMPARE(m_tray.Balloons.back().Text, kSyncSoon);
    QCOMPARE(m_tray.Balloons.back().Icon, BalloonIcon::Warning);

    // The next connection check, 4 s later, leaves the 5-s countdown running where it is.
    const size_t balloons = m_tray.Balloons.size();
    // The tray records what it is sent, so unchanged counts of balloons and states show that the
    // second check sent nothing.
    const size_t states = m_tray.States.size();
    Form().ConnectionTimerTick();
    QCOMPARE(m_tray.Balloons.size(), balloons);
    QCOMPARE(m_tray.States.size(), states);
    QCOMPARE(Form().ProgressLabel().text(), kSyncSoon);

    Form().StopClick();

    QVERIFY(!Form().CountdownTimer().isActive());
    QVERIFY(!Form().Running());
    // Stopping the countdown leaves no run behind, and the label and the tray go back to their
    // connected look, since the device is still plugged in.
    QVERIFY(!Form().RunActive());
    QVERIFY(!Form().Actions().StopButton->isEnabled());
    QCOMPARE(Form().ProgressLabel().text(), QStringLiteral("Connected"));
    QCOMPARE(LabelColour(Form().ProgressLabel()), QColor(Qt::black));
    QCOMPARE(m_tray.Balloons.back().Text, QStringLiteral("Sync Stopped"));
    QCOMPARE(m_tray.Balloons.back().Title, QStringLiteral("Pocket1"));
    QCOMPARE(m_tray.State(), TrayState::Connected);

    // The next check sees no change: no new countdown.
    Form().ConnectionTimerTick();
    // The device was already known at this check. A countdown belongs to a new connection, so Stop
    // is not undone a few seconds later.
    QVERIFY(!Form().CountdownTimer().isActive());
}

void SchedulerTest::countdownEndStartsAnAutomaticRun()
{
    WriteJob("Mail", storage::kTimingEveryCheck);
    QVERIFY(m_devices->Connect("Pocket1"));
    QVERIFY(Form().Initialize());
    QVERIFY(Form().CountdownTimer().isActive());

    // This single tick has to do both: end the countdown and start the run.
    Form().CountdownTimerTick();

    QVERIFY(!Form().CountdownTimer().isActive());
    QVERIFY(Form().RunActive());
    QCOMPARE(m_tray.State(), TrayState::Running);
    // While the run lasts the connection check stays away from the device.
    const size_t states = m_tray.States.size();
    Form().ConnectionTimerTick();
    // The run may still be going when the test returns. cleanup() then destroys the window before
    // the devices and the folders disappear.
    QCOMPARE(m_tray.States.size(), states);
}

// With the first-run mark set, the rows for timings 1 and 2 both expect a countdown. Without it
// only timing 0 does.
void SchedulerTest::whichConnectionsStartACountdown_data()
{
    QTest::addColumn<int>("timing");
    QTest::addColumn<bool>("firstRun");
    QTest::addColumn<bool>("countdown");
    QTest::newRow("a periodic job always") << 0 << false << true;
    QTest::newRow("a first-run job only before the first run") << 1 << false << false;
    QTest::newRow("a first-run job at start") << 1 << true << true;
    QTest::newRow("a job run by hand at start, for the first-run mark") << 2 << true << true;
    QTest::newRow("a job run by hand after a run") << 2 << false << false;
}

void SchedulerTest::whichConnectionsStartACountdown()
{
    QFETCH(int, timing);
    QFETCH(bool, firstRun);
    QFETCH(bool, countdown);
    WriteJob("Mail", timing);
    QVERIFY(Form().Initialize());
    // The mark is set after Initialize() and before the device is plugged in, so the connection
    // check works with the value from the table.
    Form().SetFirstAutomaticRun(firstRun);
    QVERIFY(m_devices->Connect("Pocket1"));
    // Moving the clock by 7000 ms separates the moment of connection from the start. The base can
    // equal the present time below only if the tick has reset it.
    m_fixture->Clock.Now += 7000;

    Form().ConnectionTimerTick();

    QCOMPARE(Form().DeviceLabel().text(), QStringLiteral("Pocket1"));
    QCOMPARE(Form().CountdownTimer().isActive(), countdown);
    QCOMPARE(Form().Running(), countdown);
    // The base is reset at each of these connections, also where no countdown begins.
    QCOMPARE(Form().CountdownBase(), m_fixture->Clock.Now);
}

// Switching the periodic check off stops only the interval. A new connection still begins a
// countdown, and stopping that one must not bring the periodic timer back.
void SchedulerTest::periodicCheckOffStillRunsAtConnection()
{
    WriteJob("Mail", storage::kTimingEveryCheck);
    QVERIFY(Form().Initialize());
    Form().SetPeriodicCheck(false);
    QVERIFY(m_devices->Connect("Pocket1"));

    Form().ConnectionTimerTick();
    QVERIFY(Form().CountdownTimer().isActive());
    Form().StopClick();

    QVERIFY(!Form().PeriodicTimer().isActive());
    QVERIFY(Form().RemainingTimeLabel().isHidden());
}

void SchedulerTest::lightTogglesThePeriodicCheck()
{
    WriteJob("Mail", storage::kTimingEveryCheck);
    StartConnectedAndIdle();
    IndicatorLight& light = Form().Schedule().Light();
    QVERIFY(light.IsOn());

    // mouseClick() delivers the events to the light directly, so the setting, the light, the timer
    // and the label can be checked right after it. All four have to change together in both
    // directions.
    QTest::mouseClick(&light, Qt::LeftButton);
    QVERIFY(!Form().Settings().PeriodicalCheck);
    QVERIFY(!light.IsOn());
    QVERIFY(!Form().PeriodicTimer().isActive());
    QVERIFY(Form().RemainingTimeLabel().isHidden());

    QTest::mouseClick(&light, Qt::LeftButton);
    QVERIFY(Form().Settings().PeriodicalCheck);
    QVERIFY(light.IsOn());
    QVERIFY(Form().PeriodicTimer().isActive());
    QVERIFY(!Form().RemainingTimeLabel().isHidden());
}

void SchedulerTest::reloadWaitsForAnIdleWindow()
{
    WriteJob("Mail", storage::kTimingEveryCheck);
    QVERIFY(m_devices->Connect("Pocket1"));
    QVERIFY(Form().Initialize());
    QVERIFY(Form().CountdownTimer().isActive());
    WriteJob("Notes", storage::kTimingEveryCheck);

    // The request arrives during the countdown, so it is only remembered. Notes is already on
    // disk, but the list still shows one job.
    Form().ReloadRequest();
    QVERIFY(Form().Schedule().ReloadPending());
    QCOMPARE(Form().JobList().RowCount(), 1);

    Form().StopClick();
    // The connection check after Stop finds the window idle and the reload no longer pending, and
    // the list has grown to two jobs.
    Form().ConnectionTimerTick();
    QVERIFY(!Form().Schedule().ReloadPending());
    QCOMPARE(Form().JobList().RowCount(), 2);

    // Idle: at once.
    WriteJob("Tasks", storage::kTimingEveryCheck);
    // With no countdown or run in the way, the reload is done within the call and no tick is
    // needed.
    Form().ReloadRequest();
    QVERIFY(!Form().Schedule().ReloadPending());
    QCOMPARE(Form().JobList().RowCount(), 3);
}

QTEST_MAIN(SchedulerTest)
#include "scheduler_test.moc"
