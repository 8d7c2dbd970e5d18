// The connection check: the window's look when no device or a device is connected, the balloon
// hints of a connection change, a device that cannot name itself, switching devices, and the
// restart of the device library after every tenth failed check.
#include "app/connection_monitor.h"
#include "app/status_look.h"
#include "app/tray_pictures.h"
#include "connection_fixture.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace tervane;
using namespace tervane::app;
using namespace tervane::app::test;

namespace {

// Plugs a simulated device in and out, runs the main window's connection check and reads the
// outcome from labels, actions, timers and the recording tray. Before each test, init makes new
// folders, a new window and a simulator that knows Pocket1 but has not plugged it in. A test then
// calls Initialize, which makes the first check itself, and afterwards calls ConnectionCheck
// directly instead of waiting for the connection timer. StopClick ends the countdown that a
// connection starts, so that the steps after it begin from a quiet window.
const QColor kSilver(0xc0, 0xc0, 0xc0);

} // namespace

class ConnectionMonitorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void startsNotConnected();
    void connectionShowsTheDeviceAndItsJobs();
    void disconnectionGreysTheWindow();
    void replugBetweenTwoChecksIsANewConnection();
    void balloonsOnlyWhenEnabled();
    void deviceWithoutANameIsNotConnected();
    void nameWaitsKeepTheWindowDrawn();
    void anotherDeviceShowsItsJobs();
    void everyTenthFailedCheckRestartsTheLibrary();

private:
    // Valid between init and cleanup, for m_fixture is empty outside them.
    TMainForm& Form() { return m_fixture->Form(); }
    void WriteJob(const std::string& device, const std::string& name);

    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<FormFixture> m_fixture;
    std::unique_ptr<SimulatedDevices> m_devices;
    RecordingTray m_tray;
};

void ConnectionMonitorTest::initTestCase()
{
    // A skip in initTestCase skips the whole class, so no test fails for want of the simulator.
    if (!SimulatedDevices::Available())
        QSKIP("the simulated device is not built");
}

void ConnectionMonitorTest::init()
{
    // The simulator holds a reference to the folders, so it has to be gone before they are
    // replaced.
    m_fixture.reset();
    m_devices.reset();
    m_folders = std::make_unique<TestFolders>();
    m_fixture = std::make_unique<FormFixture>(*m_folders);
    m_devices = std::make_unique<SimulatedDevices>(*m_folders);
    // The tray belongs to the test object and outlives each window, so what the previous test
    // recorded is wiped here.
    m_tray = RecordingTray();
    QVERIFY(m_devices->Create("Pocket1", "Pocket1"));
}

void ConnectionMonitorTest::cleanup()
{
    // The window goes first, then the simulator, whose destructor unplugs the device, and last the
    // folders it refers to.
    m_fixture.reset();
    m_devices.reset();
    m_folders.reset();
}

void ConnectionMonitorTest::WriteJob(const std::string& device, const std::string& name)
{
    // An existing folder is no error here, so a test can write jobs for two devices with the same
    // PC folder.
    std::filesystem::create_directories(m_folders->Path("pc"));
    m_folders->WriteJob(device, name, 0, storage::kPathBoth, m_folders->Path("pc"), "\\Docs");
}

void ConnectionMonitorTest::startsNotConnected()
{
    // Set before Initialize, so that what the first check reports is recorded too.
    Form().SetNotificationArea(&m_tray);
    QVERIFY(Form().Initialize());

    QVERIFY(!Form().Connected());
    QCOMPARE(Form().ProgressLabel().text(), QStringLiteral("Not Connected"));
    QCOMPARE(Form().DeviceLabel().text(), QStringLiteral("-"));
    QCOMPARE(LabelColour(Form().DeviceLabel()), kSilver);
    QCOMPARE(m_tray.State(), TrayState::NotConnected);
    // Starting without a device is not a change of connection, so no balloon appears.
    QVERIFY(m_tray.Balloons.empty());
    // The device commands go against the connection: they are enabled while no device is connected
    // and disabled once one is, the reverse of what Run All needs.
    QVERIFY(Form().Actions().DeviceMenu->isEnabled());
    QVERIFY(Form().Actions().DeleteDevice->isEnabled());
    QVERIFY(!Form().Actions().RunAll->isEnabled());
    QVERIFY(!Form().StatusPicture().pixmap().isNull());
    QVERIFY(Form().ConnectionTimer().isActive());
    // The one failed check is the one Initialize made.
    QCOMPARE(Form().Monitor().FailedChecks(), 1);
}

void ConnectionMonitorTest::connectionShowsTheDeviceAndItsJobs()
{
    WriteJob("Pocket1", "Mail");
    Form().SetNotificationArea(&m_tray);
    QVERIFY(Form().Initialize());
    // Plugged in after Initialize, so that the next check sees the change from not connected to
    // connected.
    QVERIFY(m_devices->Connect("Pocket1"));

    QVERIFY(Form().ConnectionCheck());

    QVERIFY(Form().Connected());
    QCOMPARE(Form().DeviceLabel().text(), QStringLiteral("Pocket1"));
    QCOMPARE(LabelColour(Form().DeviceLabel()), QColor(Qt::black));
    QCOMPARE(Form().JobList().Captions(), std::vector<std::string>{"Mail"});
    QVERIFY(!Form().Actions().DeviceMenu->isEnabled());
    QVERIFY(!Form().Actions().DeleteDevice->isEnabled());
    QCOMPARE(m_tray.BalloonTexts().first(), QStringLiteral("Pocket1: Connected"));
    QCOMPARE(m_tray.Balloons.front().Icon, BalloonIcon::Information);
    QCOMPARE(m_tray.LongestBalloon, kBalloonHintSeconds);
    // Searches the whole record instead of the last state, so the test holds even if the window
    // has moved on to another state since.
    QVERIFY(std::find(m_tray.States.begin(), m_tray.States.end(), TrayState::Connected) !=
            m_tray.States.end());
    // The first automatic run follows the connection.
    QVERIFY(Form().CountdownTimer().isActive());
}

void ConnectionMonitorTest::disconnectionGreysTheWindow()
{
    WriteJob("Pocket1", "Mail");
    Form().SetNotificationArea(&m_tray);
    QVERIFY(m_devices->Connect("Pocket1"));
    QVERIFY(Form().Initialize());
    // Stops the countdown of the first connection and drops its balloons, so that what is compared
    // below comes from the disconnection alone.
    Form().StopClick();
    m_tray.Balloons.clear();
    QVERIFY(m_devices->Disconnect());

    QVERIFY(!Form().ConnectionCheck());

    QCOMPARE(m_tray.BalloonTexts(), QStringList{QStringLiteral("Pocket1: Not Connected")});
    QCOMPARE(Form().ProgressLabel().text(), QStringLiteral("Not Connected"));
    // The name stays in the label and just turns silver, whereas a window that has had no device
    // yet shows a dash.
    QCOMPARE(Form().DeviceLabel().text(), QStringLiteral("Pocket1"));
    QCOMPARE(LabelColour(Form().DeviceLabel()), kSilver);
    QCOMPARE(m_tray.State(), TrayState::NotConnected);
    QVERIFY(Form().Actions().DeviceMenu->isEnabled());
    QVERIFY(!Form().Actions().RunAll->isEnabled());
    // Its jobs stay on show, to be edited while it is away.
    QCOMPARE(Form().JobList().RowCount(), 1);

    // A second failed check says nothing more.
    QVERIFY(!Form().ConnectionCheck());
    // Still the one balloon from before: it belongs to the change of connection, not to the failed
    // check.
    QCOMPARE(m_tray.Balloons.size(), size_t(1));
}

void ConnectionMonitorTest::replugBetweenTwoChecksIsANewConnection()
{
    WriteJob("Pocket1", "Mail");
    Form().SetNotificationArea(&m_tray);
    QVERIFY(m_devices->Connect("Pocket1"));
    QVERIFY(Form().Initialize());
    Form().StopClick();
    QVERIFY(!Form().CountdownTimer().isActive());
    // Created after the first connection, so the counts below start from a window that is already
    // connected.
    QSignalSpy changes(&Form(), &TMainForm::connectionChanged);
    m_tray.Balloons.clear();

    // Nothing changed: the check is quiet.
    QVERIFY(Form().ConnectionCheck());
    QCOMPARE(changes.count(), 0);

    // Both checks find Pocket1 plugged in, so comparing the name or the mere presence of a device
    // would miss this change.
    QVERIFY(m_devices->Disconnect());
    QVERIFY(m_devices->Connect("Pocket1"));
    QVERIFY(Form().ConnectionCheck());

    // One check reports both halves, the lost connection and then the new one. Listeners can rely
    // on that order to clear up before they start again.
    QCOMPARE(changes.count(), 2);
    QCOMPARE(changes[0][0].toBool(), false);
    QCOMPARE(changes[1][0].toBool(), true);
    // The first balloon is already that of the new connection; the loss is signalled, but shows no
    // balloon ahead of it.
    QCOMPARE(m_tray.BalloonTexts().first(), QStringLiteral("Pocket1: Connected"));
    // The automatic run of a connection follows again.
    QVERIFY(Form().CountdownTimer().isActive());
}

void ConnectionMonitorTest::balloonsOnlyWhenEnabled()
{
    Form().SetNotificationArea(&m_tray);
    QVERIFY(Form().Initialize());
    // Changed on the running window after Initialize, so the setting has to be looked at when a
    // balloon is due.
    Form().Settings().ShowBalloonHint = false;
    QVERIFY(m_devices->Connect("Pocket1"));
    QVERIFY(Form().ConnectionCheck());
    Form().StopClick();
    QVERIFY(m_devices->Disconnect());
    QVERIFY(!Form().ConnectionCheck());
    QVERIFY(m_tray.Balloons.empty());
}

void ConnectionMonitorTest::deviceWithoutANameIsNotConnected()
{
    QVERIFY(m_devices->Create("Nameless", ""));
    QVERIFY(m_devices->Connect("Nameless"));
    QVERIFY(Form().Initialize());
    // Being plugged in is not enough: without a name of its own the device does not count as
    // connected, and the timer keeps running for later checks.
    QVERIFY(!Form().Connected());
    QCOMPARE(Form().ProgressLabel().text(), QStringLiteral("Not Connected"));
    QVERIFY(Form().ConnectionTimer().isActive());
}

void ConnectionMonitorTest::nameWaitsKeepTheWindowDrawn()
{
    QVERIFY(Form().Initialize());
    QVERIFY(m_devices->Create("Nameless", ""));
    QVERIFY(m_devices->Connect("Nameless"));
    // A timer that fires during the waits checks again, as the connection timer would.
    bool handled = false;
    // Starts at 1 so that the comparison with 0 below can pass only with a value measured inside
    // the timer's call.
    uint64_t nestedWait = 1;
    // A zero timer fires when events are processed, and nothing here does that but the outer
    // check. That handled becomes true therefore proves that its waits let the window draw. The
    // nested check must come back without waits of its own, or waits would pile up inside waits.
    QTimer::singleShot(0, &Form(), [&] {
        handled = true;
        const uint64_t before = m_fixture->Sleeper.Total;
        Form().ConnectionCheck();
        nestedWait = m_fixture->Sleeper.Total - before;
    });
    const uint64_t before = m_fixture->Sleeper.Total;

    QVERIFY(!Form().ConnectionCheck());

    QVERIFY(handled);
    QCOMPARE(nestedWait, uint64_t{0});
    // The outer check really waited: at least 1500 was added to the total, none of it by the
    // nested check.
    QVERIFY(m_fixture->Sleeper.Total - before >= 1500);
}

void ConnectionMonitorTest::anotherDeviceShowsItsJobs()
{
    WriteJob("Pocket1", "Mail");
    WriteJob("Pocket2", "Photos");
    QVERIFY(m_devices->Create("Pocket2", "Pocket2"));
    QVERIFY(m_devices->Connect("Pocket1"));
    QVERIFY(Form().Initialize());
    Form().StopClick();
    QVERIFY(m_devices->Disconnect());
    // Exchanged between two checks, so the window meets Pocket2 without having been told that
    // Pocket1 left.
    QVERIFY(m_devices->Connect("Pocket2"));

    QVERIFY(Form().ConnectionCheck());

    QCOMPARE(Form().DeviceLabel().text(), QStringLiteral("Pocket2"));
    QCOMPARE(Form().JobList().Captions(), std::vector<std::string>{"Photos"});
    QVERIFY(Form().CountdownTimer().isActive());
}

void ConnectionMonitorTest::everyTenthFailedCheckRestartsTheLibrary()
{
    QVERIFY(Form().Initialize()); // the first failed check
    // Initialize counted 1 and these five make 6. The three after the reconnection make 9, and the
    // tenth failure restarts the library and puts the count back to 0.
    for (int i = 0; i < 5; ++i)
        QVERIFY(!Form().ConnectionCheck());
    QCOMPARE(Form().Monitor().FailedChecks(), 6);
    // A connection in between does not start the count again.
    QVERIFY(m_devices->Connect("Pocket1"));
    QVERIFY(Form().ConnectionCheck());
    Form().StopClick();
    QCOMPARE(Form().Monitor().FailedChecks(), 6);
    QVERIFY(m_devices->Disconnect());
    for (int i = 0; i < 3; ++i)
        QVERIFY(!Form().ConnectionCheck());
    QCOMPARE(Form().Monitor().FailedChecks(), 9);

    QVERIFY(!Form().ConnectionCheck());

    QCOMPARE(Form().Monitor().FailedChecks(), 0);
    QVERIFY(!Form().Closing());
    // The restarted library still sees the device come back.
    QVERIFY(m_devices->Connect("Pocket1"));
    QVERIFY(Form().ConnectionCheck());
}

// The class with Q_OBJECT stands in a .cpp file, so the output of moc has to be included after it;
// without that its meta-object code would be missing at link time.
QTEST_MAIN(ConnectionMonitorTest)
#include "connection_monitor_test.moc"
