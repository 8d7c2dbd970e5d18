// A run through the window against the simulated device: the status cells follow the run, the
// window goes back to idle, and the files arrive on both sides.
#include "app/job_list_view.h"
#include "app/termination_signals.h"
#include "app_test_support.h"
#include "controls/stream_bar.h"
#include "engine/run_lock.h"
#include "system/shutdown.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <csignal>

#include <filesystem>
#include <fstream>

using namespace tervane;
using namespace tervane::app;
using namespace tervane::app::test;

namespace {

// Generous: the run itself takes a fraction of a second.
constexpr int kRunTimeoutMs = 60000;

// Runs the simulated device's tool through the shell with its output thrown away, and is true only
// when the tool exits with 0. The arguments go in as they are, so a path among them must bring its
// own quotes, as the root does in init().
bool DevSim(const std::string& arguments)
{
    // The quotes keep a space in the build folder's path from splitting the command.
    const std::string command =
        "'" + BinDir() + "/tervane-devsim' " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Replaces the whole file if it exists. The parent folders are made first because a file stream
// does not create them.
void Write(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream is closed at the end of this statement, so the text is on disk before a
    // run looks for it.
    std::ofstream(path) << text;
}

// The question before a job, answered by the test.
class FakePause final : public PauseQuestion
{
public:
    // Returns at once and keeps only the address of the run's answer, so the run stays at its
    // question until Reply() or a stop. Answer is set last: a test that sees it non-null can read
    // the name and the count too.
    void Open(QWidget*, const std::string& jobName, int itemCount,
              engine::PauseAnswer& answer) override
    {
        JobName = jobName;
        ItemCount = itemCount;
        Answer = &answer;
    }
    void Close() override { ++Closed; }
    // Forgets the answer, which belongs to the run. Reply() may therefore be called only between
    // Open() and Destroy().
    void Destroy() override
    {
        Answer = nullptr;
        ++Destroyed;
    }
    void Reply(bool accept)
    {
        // The answer is stored before the dialog is marked closed, so whoever sees DialogOpen
        // false finds the decision already in Accepted. In the other order an acceptance could be
        // read as a refusal.
        Answer->Accepted.store(accept);
        Answer->DialogOpen.store(false);
    }

    std::string JobName;
    int ItemCount = 0;
    engine::PauseAnswer* Answer = nullptr;
    int Closed = 0;
    int Destroyed = 0;
};

// Counts the power-off requests instead of powering anything off.
class FakePower final : public system::PowerControl
{
public:
    // Permission is never what holds a power-off back here, so Calls depends on the window's
    // decision alone.
    system::PowerOffPermission CanPowerOff() override
    {
        return system::PowerOffPermission::Allowed;
    }
    bool PowerOff(bool) override
    {
        ++Calls;
        return true;
    }
    int Calls = 0;
};

// Ends the countdown that a connection starts, so no automatic run gets in the way of the one a
// test starts by hand. Call it after Initialize(). The check returns only from this helper: on
// failure the test is marked failed, but its body goes on.
void CancelCountdown(TMainForm& form)
{
    if (form.CountdownTimer().isActive())
        form.StopClick();
    QVERIFY(!form.Running());
}

} // namespace

// The tests share one pattern: job files are written first, then the window is initialized and
// reads them, the countdown is cancelled, and a run is started and followed through runEnded. The
// tests that need a run held in the middle use StartAskingRun(), which parks it at a question.
class RunTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function, and again for each data row, so no row sees
    // the files or the device state of another.
    void init();
    void cleanup();
    void runOfTwoJobsEndsIdle();
    void runSelectedWithoutSelectionStartsNothing();
    void nothingStartsWhileDisconnected();
    void anotherRunOnTheSameJobsIsRefused();
    void questionBeforeTheJobDecides_data();
    void questionBeforeTheJobDecides();
    void stopWhileAskingEndsTheRun();
    void endRequestWaitsForTheRun();
    void closingTheWindowDuringARunStopsIt();
    void cutOffRunKeepsItsStatusAfterReconnecting();
    void sessionEndSignalStopsTheRunAndSaves_data();
    void sessionEndSignalStopsTheRunAndSaves();
    void shutDownFollowsTheTickedBoxWhileHidden_data();
    void shutDownFollowsTheTickedBoxWhileHidden();

private:
    // One job "Ask" (PC to device, one file) that asks before it runs; the window is idle and
    // the run is waiting for the answer.
    void StartAskingRun(FormFixture& fixture, FakePause& pause, bool offerShutDown = false);
    // Replaced by each init(). The fixtures are locals of the tests, so a window is gone before
    // the folders it works in.
    std::unique_ptr<TestFolders> m_folders;
    std::string m_deviceRoot;
    // Tells cleanup() whether there is still a device to disconnect. A test that disconnects it
    // for good clears this itself.
    bool m_connected = false;
};

void RunTest::init()
{
    m_folders = std::make_unique<TestFolders>();
    m_deviceRoot = m_folders->Path("device");
    std::filesystem::create_directories(m_deviceRoot);
    // Checked before the tool is first used; otherwise a build without it would fail in the next
    // step instead of being skipped.
    if (!std::filesystem::exists(BinDir() + "/tervane-devsim"))
        QSKIP("the simulated device is not built");
    QVERIFY(DevSim("create Pocket --root '" + m_deviceRoot + "'"));
    QVERIFY(DevSim("connect Pocket"));
    // Reached only when both commands worked, since a failed QVERIFY returns from init().
    m_connected = true;
}

void RunTest::cleanup()
{
    if (m_connected)
        DevSim("disconnect");
    m_connected = false;
}

void RunTest::runOfTwoJobsEndsIdle()
{
    const std::string pcMail = m_folders->Path("pc/mail");
    const std::string pcNotes = m_folders->Path("pc/notes");
    // Each file starts on one side only. Mail goes from the PC to the device, so a.txt must turn
    // up there; Notes goes both ways with an empty PC folder, so b.txt can only have come from the
    // device.
    Write(pcMail + "/a.txt", "from the PC");
    Write(m_deviceRoot + "/Notes/b.txt", "from the device");
    std::filesystem::create_directories(m_deviceRoot + "/Mail");
    std::filesystem::create_directories(pcNotes);
    m_folders->WriteJob("Pocket", "Mail", 0, storage::kPathPcToCe, pcMail, "\\Mail");
    m_folders->WriteJob("Pocket", "Notes", 1, storage::kPathBoth, pcNotes, "\\Notes");

    FormFixture fixture(*m_folders);
    fixture.RegistryWithoutValues();
    TMainForm& form = fixture.Form();
    QVERIFY(form.Initialize());
    QVERIFY(form.Connected());
    QCOMPARE(form.CurrentDevice(), std::string("Pocket"));
    QCOMPARE(form.JobList().RowCount(), 2);
    // The connection starts the countdown before the first automatic run; this test runs by
    // hand instead.
    CancelCountdown(form);

    // The spies are in place before the click because runStarted is sent during it: the count is
    // already 1 before the event loop turns again.
    QSignalSpy started(&form, &TMainForm::runStarted);
    QSignalSpy ended(&form, &TMainForm::runEnded);
    form.Actions().RunAllButton->click();
    QCOMPARE(started.count(), 1);
    QVERIFY(form.Running());
    // While the run plans, the bar streams.
    QVERIFY(form.RunProgress().StreamMode());
    QVERIFY(form.Actions().StopButton->isEnabled());
    QVERIFY(!form.JobList().isEnabled());
    QVERIFY(!form.Actions().JobMenu->isEnabled());
    QVERIFY(ended.wait(kRunTimeoutMs));

    // Only the start of the cell is compared, as other text may follow the word, such as a date
    // and time.
    const QString complete = QString::fromStdString(common::GetStr(1029));
    for (int row = 0; row < 2; ++row)
        QVERIFY2(form.JobList().CellText(row, kColumnStatus).startsWith(complete),
                 qPrintable(form.JobList().CellText(row, kColumnStatus)));
    QVERIFY(!form.RunActive());
    QVERIFY(!form.Running());
    QVERIFY(!form.FirstAutomaticRun());
    QVERIFY(form.JobList().isEnabled());
    QVERIFY(!form.Actions().StopButton->isEnabled());
    QVERIFY(form.Actions().RunAllButton->isEnabled());
    QVERIFY(form.RunProgress().isHidden());
    QVERIFY(!form.RunProgress().StreamMode());
    QCOMPARE(form.ProgressLabel().text(), QString::fromStdString(common::GetStr(1053)));
    // A run that goes well asks and reports nothing in a message box; if one was shown, its text
    // is printed with the failure.
    QVERIFY2(fixture.Boxes.Shown.empty(), qPrintable(fixture.Boxes.Texts().join(u'|')));

    QVERIFY(std::filesystem::exists(m_deviceRoot + "/Mail/a.txt"));
    QVERIFY(std::filesystem::exists(pcNotes + "/b.txt"));
    // The statuses were stored with the jobs.
    const storage::IniFile mail(m_folders->DeviceFolder("Pocket") + "/Mail.jobdat");
    QVERIFY(QString::fromStdString(mail.ReadStr("JobData", "LastStatus", "")).startsWith(complete));
}

void RunTest::runSelectedWithoutSelectionStartsNothing()
{
    m_folders->WriteJob("Pocket", "Mail", 0, storage::kPathPcToCe, m_folders->Path("pc"), "\\");
    FormFixture fixture(*m_folders);
    TMainForm& form = fixture.Form();
    QVERIFY(form.Initialize());
    CancelCountdown(form);
    // Cleared explicitly, so the result does not depend on what Initialize() left selected.
    form.JobList().clearSelection();
    QSignalSpy started(&form, &TMainForm::runStarted);
    form.RunSelectedClick();
    QCOMPARE(started.count(), 0);
    QVERIFY(!form.Running());
}

void RunTest::nothingStartsWhileDisconnected()
{
    m_folders->WriteJob("Pocket", "Mail", 0, storage::kPathPcToCe, m_folders->Path("pc"), "\\");
    FormFixture fixture(*m_folders);
    TMainForm& form = fixture.Form();
    QVERIFY(form.Initialize());
    // The device goes away only after the window has found it, so StartRun() has to deal with the
    // loss. The event loop does not turn before the checks below.
    QVERIFY(DevSim("disconnect"));
    m_connected = false;
    QVERIFY(!form.StartRun(1));
    QVERIFY(!form.Running());
    QVERIFY(!form.Connected());
    QCOMPARE(form.ProgressLabel().text(), QString::fromStdString(common::GetStr(1000)));
    QVERIFY(!form.Actions().RunAllButton->isEnabled());
}

void RunTest::anotherRunOnTheSameJobsIsRefused()
{
    m_folders->WriteJob("Pocket", "Mail", 0, storage::kPathPcToCe, m_folders->Path("pc"), "\\");
    FormFixture fixture(*m_folders);
    fixture.RegistryWithoutValues();
    TMainForm& form = fixture.Form();
    QVERIFY(form.Initialize());
    CancelCountdown(form);
    // Plays another program that holds the lock. The lock is taken on the data folder, so the
    // window is refused even though this holder runs no job at all.
    engine::RunLock launcher;
    QCOMPARE(launcher.Acquire(m_folders->Data), engine::RunLockResult::Acquired);

    QVERIFY(!form.StartRun(1));
    QVERIFY(!form.Running());
    QVERIFY(!form.RunActive());
    QCOMPARE(fixture.Boxes.Shown.size(), size_t(1));
    QCOMPARE(fixture.Boxes.Shown[0].Caption, QStringLiteral("Error"));
    // A refused run must not leave an offer to shut down on screen.
    QVERIFY(form.ShutDownPanel().isHidden());
}

// Failed checks in here return only to the caller, which then carries on with its own steps.
// Services are filled in before the first Form() call, as the power-off test also does for its
// own.
void RunTest::StartAskingRun(FormFixture& fixture, FakePause& pause, bool offerShutDown)
{
    const std::string pc = m_folders->Path("pc/ask");
    Write(pc + "/a.txt", "asked");
    std::filesystem::create_directories(m_deviceRoot + "/Ask");
    m_folders->WriteJob("Pocket", "Ask", 0, storage::kPathPcToCe, pc, "\\Ask");
    storage::IniFile job(m_folders->DeviceFolder("Pocket") + "/Ask.jobdat");
    // Added to the file WriteJob() made, and before Initialize() reads the jobs. This flag is what
    // makes the run stop and ask.
    job.WriteBool("JobData", "DialogImmediatelyBefore", true);

    fixture.RegistryWithoutValues();
    fixture.Services.Pause = &pause;
    TMainForm& form = fixture.Form();
    QVERIFY(form.Initialize());
    CancelCountdown(form);
    // Set on the live settings after Initialize() and before the run starts, so it holds for this
    // run whatever was loaded.
    form.Settings().ShowShutDownPanel = offerShutDown;
    QVERIFY(form.StartRun(1));
    // Keeps the event loop turning until the question is opened, which happens some time after
    // StartRun() has returned.
    QTRY_VERIFY_WITH_TIMEOUT(pause.Answer != nullptr, kRunTimeoutMs);
    QCOMPARE(pause.JobName, std::string("Ask"));
    QCOMPARE(pause.ItemCount, 1);
}

void RunTest::questionBeforeTheJobDecides_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("going on runs the job") << true;
    QTest::newRow("declining skips the job and keeps its planning status") << false;
}

void RunTest::questionBeforeTheJobDecides()
{
    QFETCH(bool, accept);
    FormFixture fixture(*m_folders);
    FakePause pause;
    StartAskingRun(fixture, pause);
    TMainForm& form = fixture.Form();
    // Attaching the spy this late loses nothing: the run cannot end before it is answered.
    QSignalSpy ended(&form, &TMainForm::runEnded);
    pause.Reply(accept);
    QVERIFY(ended.wait(kRunTimeoutMs));

    QCOMPARE(pause.Destroyed, 1);
    // The answer decides both results. With true the file is on the device and the status says
    // complete; with false there is no file and the status still gives the number of items found.
    QCOMPARE(std::filesystem::exists(m_deviceRoot + "/Ask/a.txt"), accept);
    const QString status = form.JobList().CellText(0, kColumnStatus);
    const QString expected =
        QString::fromStdString(common::GetStr(accept ? 1029 : 1027)); // Complete / item(s) found.
    QVERIFY2(status.contains(expected), qPrintable(status));
}

void RunTest::stopWhileAskingEndsTheRun()
{
    FormFixture fixture(*m_folders);
    FakePause pause;
    StartAskingRun(fixture, pause);
    TMainForm& form = fixture.Form();
    QSignalSpy ended(&form, &TMainForm::runEnded);
    // No reply is ever given here, so the stop itself has to release the waiting run.
    form.Actions().StopButton->click();
    QVERIFY(ended.wait(kRunTimeoutMs));
    QVERIFY(!std::filesystem::exists(m_deviceRoot + "/Ask/a.txt"));
    const QString status = form.JobList().CellText(0, kColumnStatus);
    QVERIFY2(status.startsWith(QString::fromStdString(common::GetStr(1025))), qPrintable(status));
    QVERIFY(!form.Running());
}

void RunTest::endRequestWaitsForTheRun()
{
    FormFixture fixture(*m_folders);
    FakePause pause;
    StartAskingRun(fixture, pause);
    TMainForm& form = fixture.Form();
    QSignalSpy ended(&form, &TMainForm::runEnded);
    const std::string settingsPath = m_folders->Data + "tervane.ini";
    // Removed so that a settings file found later can only have been written by the end of the
    // program, not during startup.
    std::filesystem::remove(settingsPath);

    form.EndProgram();
    // EndProgram() has returned while the run is still at its question: the request is only noted,
    // and nothing is saved yet.
    QVERIFY(form.RunActive());
    QVERIFY(!std::filesystem::exists(settingsPath));

    pause.Reply(true);
    QVERIFY(ended.wait(kRunTimeoutMs));
    // The run was not cut short; the settings were written on the way out.
    QVERIFY(std::filesystem::exists(m_deviceRoot + "/Ask/a.txt"));
    const storage::IniFile settings(settingsPath);
    QCOMPARE(settings.ReadInt("Option", "ProgramVersion", 0), 120);
    QCOMPARE(settings.ReadStr("LastRecord", "LastDeviceName", ""), std::string("Pocket"));
}

void RunTest::closingTheWindowDuringARunStopsIt()
{
    FormFixture fixture(*m_folders);
    // Declared after the fixture, so it would be destroyed first at the end of the test.
    // Destroying the window explicitly keeps the question alive while the run is being stopped.
    FakePause pause;
    StartAskingRun(fixture, pause);
    // The worker is waiting for the answer; the window must not wait for it forever.
    fixture.DestroyForm();
    // Getting here at all is half of the test, since a window that waited for an answer would hang
    // above. The missing file shows that the job was dropped, not finished.
    QVERIFY(!std::filesystem::exists(m_deviceRoot + "/Ask/a.txt"));
}

void RunTest::cutOffRunKeepsItsStatusAfterReconnecting()
{
    const std::string pc = m_folders->Path("pc/big");
    // The file has 65536 bytes and the connection is cut after 10000, so the copy breaks off
    // inside this file.
    Write(pc + "/a.bin", std::string(64 * 1024, 'a'));
    std::filesystem::create_directories(m_deviceRoot + "/Big");
    m_folders->WriteJob("Pocket", "Big", 0, storage::kPathPcToCe, pc, "\\Big");
    // An older success is stored first. If the cut-off run failed to save its own status, reading
    // the list again would bring this one back and the last status check would fail.
    storage::IniFile(m_folders->DeviceFolder("Pocket") + "/Big.jobdat")
        .WriteStr("JobData", "LastStatus", "Complete 01/01/27 10:00:00");
    // The simulated device reads its faults when the window binds it.
    struct Fault
    {
        // Set and removed by an object, so an early return from a failed check cannot leave the
        // fault on for later tests in this process. It is declared before the fixture and so
        // outlasts the window.
        Fault() { ::setenv("TERVANE_DEVSIM_DISCONNECT_AFTER_BYTES", "10000", 1); }
        ~Fault() { ::unsetenv("TERVANE_DEVSIM_DISCONNECT_AFTER_BYTES"); }
    } fault;
    FormFixture fixture(*m_folders);
    fixture.RegistryWithoutValues();
    TMainForm& form = fixture.Form();
    QVERIFY(form.Initialize());
    CancelCountdown(form);

    QSignalSpy ended(&form, &TMainForm::runEnded);
    QVERIFY(form.StartRun(1));
    QVERIFY(ended.wait(kRunTimeoutMs));
    const QString stopped = QString::fromStdString(common::GetStr(1025));
    QVERIFY(form.JobList().CellText(0, kColumnStatus).startsWith(stopped));

    // Plugged in again, the list is read from the files: it still says what the user saw.
    QVERIFY(DevSim("connect Pocket"));
    form.ReloadCurrentDevice();
    QVERIFY2(form.JobList().CellText(0, kColumnStatus).startsWith(stopped),
             qPrintable(form.JobList().CellText(0, kColumnStatus)));
    std::ifstream errorLog(m_folders->DeviceFolder("Pocket") + "/Big.errorlog");
    // Reads the whole log. A log that could not be opened gives an empty string, which fails the
    // search for the file's name.
    const std::string lines((std::istreambuf_iterator<char>(errorLog)), {});
    QVERIFY2(lines.find("a.bin") != std::string::npos, lines.c_str());
}

void RunTest::sessionEndSignalStopsTheRunAndSaves_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("logout or shutdown") << SIGTERM;
    QTest::newRow("terminal closed") << SIGHUP;
}

void RunTest::sessionEndSignalStopsTheRunAndSaves()
{
    QFETCH(int, signalNumber);
    FormFixture fixture(*m_folders);
    FakePause pause;
    StartAskingRun(fixture, pause);
    TMainForm& form = fixture.Form();
    TerminationSignals endSignals;
    // Must hold before the signal is raised: without a handler, either signal would by default end
    // the test process itself.
    QVERIFY(endSignals.Installed());
    // Unlike EndProgram(), which lets a run finish, this slot stops it, so the file must not
    // arrive.
    QObject::connect(&endSignals, &TerminationSignals::received, &form, &TMainForm::EndForSignal);
    QSignalSpy ended(&form, &TMainForm::runEnded);
    const std::string settingsPath = m_folders->Data + "tervane.ini";
    std::filesystem::remove(settingsPath);

    QCOMPARE(::raise(signalNumber), 0);
    // The run stops at its question instead of copying; then the program saves and closes.
    QVERIFY(ended.wait(kRunTimeoutMs));
    QVERIFY(!std::filesystem::exists(m_deviceRoot + "/Ask/a.txt"));
    QVERIFY(form.Closing());
    const storage::IniFile settings(settingsPath);
    QCOMPARE(settings.ReadStr("LastRecord", "LastDeviceName", ""), std::string("Pocket"));
}

void RunTest::shutDownFollowsTheTickedBoxWhileHidden_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<int>("calls");
    QTest::newRow("ticked powers off once") << true << 1;
    QTest::newRow("not ticked powers nothing off") << false << 0;
}

void RunTest::shutDownFollowsTheTickedBoxWhileHidden()
{
    QFETCH(bool, ticked);
    QFETCH(int, calls);
    FormFixture fixture(*m_folders);
    FakePower power;
    // Put in before the window is first used, so that no power-off request can reach the real
    // machine.
    fixture.Services.Power = &power;
    FakePause pause;
    StartAskingRun(fixture, pause, true);
    TMainForm& form = fixture.Form();
    // The user ticks the box and leaves the window in the tray until the run ends.
    form.ShutDownCheck().setChecked(ticked);
    form.hide();
    QSignalSpy ended(&form, &TMainForm::runEnded);
    pause.Reply(true);
    QVERIFY(ended.wait(kRunTimeoutMs));
    // Exactly one call for the ticked box, so a second request would fail as well. The count is
    // read as soon as the wait returns, so the request must not come later than the run's end.
    QCOMPARE(power.Calls, calls);
    // isHidden() tells whether the panel itself was hidden. Asking for visibility would prove
    // nothing, since the whole window is hidden here.
    QVERIFY(form.ShutDownPanel().isHidden());
}

// The window and its widgets need a full QApplication, which this macro creates; the variant
// without a GUI would not do.
QTEST_MAIN(RunTest)
#include "run_test.moc"
