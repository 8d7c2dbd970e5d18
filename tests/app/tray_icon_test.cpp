// The tray icon: its picture per state and the cycling during a run, the window's states
// driving it, Exit waiting like every menu during a run, closing and minimising into the tray,
// and the fallback to a minimised window where the desktop has no notification area.
#include "app/tray_icon.h"
#include "app/tray_pictures.h"
#include "connection_fixture.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

using namespace tervane;
using namespace tervane::app;
using namespace tervane::app::test;

class TrayIconTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void menuAndHint();
    void statesAndRunFrames();
    void countdownAndRunDriveTheIcon();
    void exitWaitsForTheIdleState();
    void closingHidesIntoTheTray();
    void withoutANotificationAreaTheWindowIsMinimised();
    void minimisingHidesIntoTheTray();
    void endingStopsTheIcon();
    void endingFromTheTrayEndsTheLoop_data();
    void endingFromTheTrayEndsTheLoop();

private:
    TMainForm& Form() { return m_fixture->Form(); }
    // A tray over the fixture's window; available says whether the desktop has a tray.
    TrayIcon& Tray(bool available = true);

    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<FormFixture> m_fixture;
    std::unique_ptr<TrayIcon> m_tray;
};

void TrayIconTest::init()
{
    m_folders = std::make_unique<TestFolders>();
    m_fixture = std::make_unique<FormFixture>(*m_folders);
}

// The tray works on the fixture's window and the fixture on the folders, so they are taken down in
// the reverse order of their creation.
void TrayIconTest::cleanup()
{
    m_tray.reset();
    m_fixture.reset();
    m_folders.reset();
}

// Hands the tray to the window as well, because the window's own states and its closing reach the
// icon through SetNotificationArea(). The reference is valid until m_tray is reset or Tray() is
// called again.
TrayIcon& TrayIconTest::Tray(bool available)
{
    m_tray = std::make_unique<TrayIcon>(Form(), [available] { return available; });
    Form().SetNotificationArea(m_tray.get());
    return *m_tray;
}

void TrayIconTest::menuAndHint()
{
    TrayIcon& tray = Tray();
    QCOMPARE(tray.Icon().toolTip(), QStringLiteral("Tervane"));
    const QList<QAction*> items = tray.Menu().actions();
    QCOMPARE(items.first()->text(), QStringLiteral("&Show Window"));
    QCOMPARE(items.first()->objectName(), QStringLiteral("V2"));
    QCOMPARE(items.last()->objectName(), QStringLiteral("Exit2"));
    QVERIFY(!tray.Icon().icon().isNull());
}

void TrayIconTest::statesAndRunFrames()
{
    TrayIcon& tray = Tray();
    tray.SetTrayState(TrayState::Running);
    QVERIFY(tray.CycleTimer().isActive());
    QCOMPARE(tray.CycleTimer().interval(), kRunFrameMs);
    QCOMPARE(tray.RunFrame(), 0);
    // The cache key identifies the icon's contents, so a different key after the step shows that
    // the picture was really exchanged and not just the frame number.
    const qint64 first = tray.Icon().icon().cacheKey();
    tray.NextRunFrame();
    QCOMPARE(tray.RunFrame(), 1);
    QVERIFY(tray.Icon().icon().cacheKey() != first);
    // One step has been made already, so the loop starts at 1 and makes kRunFrameCount - 1 more.
    // That completes one cycle, and the frame number has to wrap to 0.
    for (int i = 1; i < kRunFrameCount; ++i)
        tray.NextRunFrame();
    QCOMPARE(tray.RunFrame(), 0);

    // A second "running" while cycling keeps the cycle going where it is.
    tray.NextRunFrame();
    // Restarting the cycle would put the frame back to 0; the expected 1 tells the two apart.
    tray.SetTrayState(TrayState::Running);
    QCOMPARE(tray.RunFrame(), 1);

    // Each of these states is entered with its own check that the timer is off. Only the first
    // pass starts from a running cycle.
    for (TrayState still : {TrayState::Connected, TrayState::Countdown, TrayState::NotConnected}) {
        tray.SetTrayState(still);
        QVERIFY(!tray.CycleTimer().isActive());
        QCOMPARE(tray.State(), still);
    }
}

void TrayIconTest::countdownAndRunDriveTheIcon()
{
    if (!SimulatedDevices::Available())
        QSKIP("the simulated device is not built");
    SimulatedDevices devices(*m_folders);
    QVERIFY(devices.Create("Pocket1", "Pocket1"));
    std::filesystem::create_directories(m_folders->Path("pc"));
    m_folders->WriteJob("Pocket1", "Mail", 0, storage::kPathBoth, m_folders->Path("pc"));
    // The tray is attached before Initialize(), so it is in place for every state the window goes
    // through from there on.
    TrayIcon& tray = Tray();
    QVERIFY(Form().Initialize());
    QCOMPARE(tray.State(), TrayState::NotConnected);
    QVERIFY(devices.Connect("Pocket1"));

    // The timer handlers are called directly, so the path from not connected through countdown to
    // running does not depend on real time. With the job written above, a single countdown tick is
    // enough to start the run.
    Form().ConnectionTimerTick();
    QCOMPARE(tray.State(), TrayState::Countdown);
    QVERIFY(!tray.CycleTimer().isActive());

    Form().CountdownTimerTick();
    QVERIFY(Form().RunActive());
    QCOMPARE(tray.State(), TrayState::Running);
    QVERIFY(tray.CycleTimer().isActive());
    // The tray goes while the run is still active and before devices leaves scope. The local
    // reference must not be used after this.
    m_tray.reset();
}

void TrayIconTest::exitWaitsForTheIdleState()
{
    TrayIcon& tray = Tray();
    Form().SetRunningState(true);
    QVERIFY(!tray.ExitItem().isEnabled());
    Form().SetRunningState(false);
    QVERIFY(tray.ExitItem().isEnabled());

    tray.ExitItem().trigger();
    QVERIFY(Form().Closing());
}

void TrayIconTest::closingHidesIntoTheTray()
{
    Tray();
    Form().show();
    // close() returns false when the window refuses the close event. Closing() staying false then
    // separates hiding from the real end of the program.
    QVERIFY(!Form().close());
    QVERIFY(Form().isHidden());
    QVERIFY(!Form().Closing());

    m_tray->ShowWindow();
    QVERIFY(Form().isVisible());
}

void TrayIconTest::withoutANotificationAreaTheWindowIsMinimised()
{
    Tray(false);
    Form().show();
    QVERIFY(!Form().close());
    // Qt counts a minimised window as visible, so both checks hold together; a window hidden here
    // could not be brought back from a tray.
    QVERIFY(Form().isVisible());
    QVERIFY(Form().isMinimized());
    QVERIFY(!Form().Closing());
}

void TrayIconTest::minimisingHidesIntoTheTray()
{
    Tray();
    Form().show();
    Form().showMinimized();
    // The change of window state is handled through events, so the queue is emptied before the
    // result is read.
    QCoreApplication::processEvents();
    QVERIFY(Form().isHidden());
}

void TrayIconTest::endingStopsTheIcon()
{
    TrayIcon& tray = Tray();
    tray.StopReacting();
    QVERIFY(!tray.ShowWindowItem().isEnabled());
    QVERIFY(!tray.ExitItem().isEnabled());
    // This pair of calls enables Exit again in exitWaitsForTheIdleState(). After StopReacting()
    // the same pair must leave it disabled.
    Form().SetRunningState(true);
    Form().SetRunningState(false);
    QVERIFY(!tray.ExitItem().isEnabled());
    // The window was never shown in this test, so it stays hidden only if ShowWindow() does
    // nothing any more.
    tray.ShowWindow();
    QVERIFY(Form().isHidden());
}

void TrayIconTest::endingFromTheTrayEndsTheLoop_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("File Exit") << QStringLiteral("file");
    QTest::newRow("the tray's Exit") << QStringLiteral("tray");
    QTest::newRow("an end request") << QStringLiteral("request");
    QTest::newRow("a fatal error closing the window") << QStringLiteral("fatal");
}

void TrayIconTest::endingFromTheTrayEndsTheLoop()
{
    QFETCH(QString, how);
    TrayIcon& tray = Tray();
    Form().show();
    // The window is hidden first, so each way of ending has to stop the event loop with no window
    // on the screen.
    QVERIFY(!Form().close());
    QVERIFY(Form().isHidden());

    // A zero timer fires only once exec() is running; a quit requested before that would have no
    // effect on the loop. The captured locals stay valid because exec() returns before the
    // function does.
    QTimer::singleShot(0, &Form(), [this, &tray, how] {
        if (how == QLatin1String("file"))
            Form().Actions().Exit->trigger();
        else if (how == QLatin1String("tray"))
            tray.ExitItem().trigger();
        else if (how == QLatin1String("request"))
            Form().EndProgram();
        else {
            // The flag has to be set before close(); without it the close would only hide the
            // window again, as it did above.
            Form().SetClosing(true);
            Form().close();
        }
    });
    bool timedOut = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // If nothing ends the loop within 10 seconds, exit code 1 replaces the expected 0, so a hang
    // becomes a failed comparison and the test program goes on.
    connect(&watchdog, &QTimer::timeout, [&timedOut] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    watchdog.start(10000);
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!timedOut);
    QVERIFY(Form().Closing());
}

QTEST_MAIN(TrayIconTest)
#include "tray_icon_test.moc"
