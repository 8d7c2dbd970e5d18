// How the program ends: an end asked for during a run waits for it, closing the window with a
// tray icon only hides it, and the last close releases once and ends the event loop.
#include "app/program_end.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

using namespace tervane::app;

namespace {

class FakeHost final : public ProgramEndHost
{
public:
    bool RunActive() const override { return Running; }
    bool HasTrayIcon() const override { return Tray; }
    void HideWindow() override { ++Hides; }
    void CloseWindow() override { ++Closes; }
    void ReleaseForEnd() override { ++Releases; }

    bool Running = false;
    bool Tray = false;
    int Hides = 0;
    int Closes = 0;
    int Releases = 0;
};

} // namespace

class ProgramEndTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endWaitsForTheRun();
    void closingWithATrayIconOnlyHides();
    void closeDuringARunEndsAfterIt();
    void lastCloseReleasesOnceAndEndsTheLoop();
};

void ProgramEndTest::endWaitsForTheRun()
{
    FakeHost host;
    ProgramEnd end(host);
    host.Running = true;
    end.End();
    QVERIFY(end.Closing());
    QCOMPARE(host.Closes, 0);

    host.Running = false;
    end.RunEnded();
    QCOMPARE(host.Closes, 1);
    // A later run's end closes nothing more.
    end.RunEnded();
    QCOMPARE(host.Closes, 1);
}

void ProgramEndTest::closingWithATrayIconOnlyHides()
{
    FakeHost host;
    host.Tray = true;
    ProgramEnd end(host);
    QVERIFY(!end.CloseRequested());
    QCOMPARE(host.Hides, 1);
    QVERIFY(!end.Closing());
    QCOMPARE(host.Releases, 0);
}

void ProgramEndTest::closeDuringARunEndsAfterIt()
{
    FakeHost host;
    host.Running = true;
    ProgramEnd end(host);
    QVERIFY(!end.CloseRequested());
    QCOMPARE(host.Releases, 0);
    host.Running = false;
    end.RunEnded();
    QCOMPARE(host.Closes, 1);
}

void ProgramEndTest::lastCloseReleasesOnceAndEndsTheLoop()
{
    FakeHost host;
    host.Tray = true;
    ProgramEnd end(host);
    end.End();
    QCOMPARE(host.Closes, 1);
    // The window is hidden in the tray; only quitting the loop ends the program.
    bool accepted = false;
    QTimer::singleShot(0, [&] { accepted = end.CloseRequested(); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    guard.start(60000);
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(accepted);
    QCOMPARE(host.Releases, 1);
    QVERIFY(end.CloseRequested());
    QCOMPARE(host.Releases, 1);
}

QTEST_GUILESS_MAIN(ProgramEndTest)
#include "program_end_test.moc"
