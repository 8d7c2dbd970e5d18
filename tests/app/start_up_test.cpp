// The entry point's protocol: which role a process plays, what it does with the running
// instance, the relaunch of an auto-start process and its wait, and the device library check.
#include "app/start_up.h"
#include "app_test_support.h"
#include "system/instance.h"

#include <QTest>

using namespace tervane;
using namespace tervane::app;
using namespace tervane::app::test;

namespace {

using Words = std::vector<std::string>;

// Takes the place of a real process start: it keeps the program and arguments of the latest call
// and counts the calls. It reports success every time, so the protocol sees a relaunch as done.
class RecordingLauncher final : public ProcessLauncher
{
public:
    bool StartDetached(const std::string& program, const Words& arguments) override
    {
        Program = program;
        Arguments = arguments;
        ++Starts;
        return true;
    }
    std::string Program;
    Words Arguments;
    int Starts = 0;
};

} // namespace

// addColumn and QFETCH handle Words as a Qt meta type, which needs this declaration. The macro
// specialises a Qt template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Words)

class StartUpTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void roles_data();
    void roles();
    void relaunchAddsReload();
    void registerTellsTheRunningInstance();
    void missingDeviceLibraryStopsEverything();

private:
    // Runs the protocol; the counters below say what happened.
    int Run(const Words& words, bool otherInstance);

    std::unique_ptr<TestFolders> m_folders;
    FakeBoxes m_boxes;
    FakeSleeper m_sleeper;
    RecordingLauncher m_launcher;
    std::string m_libraryPath;
    int m_windows = 0;
    int m_endRequests = 0;
    std::vector<std::string> m_registrations;
    // Meaningful only after a run that raised m_windows: RunWindows writes it, and init() leaves
    // the value of an earlier test in place.
    bool m_instanceHeldDuringWindows = false;
};

// Qt Test calls this before each test function and each data row, so every row counts from zero
// and gets its instance file in a new folder.
void StartUpTest::init()
{
    m_folders = std::make_unique<TestFolders>();
    m_boxes = FakeBoxes();
    m_sleeper = FakeSleeper();
    m_launcher = RecordingLauncher();
    // A test that wants the library check to fail replaces this path after init() and before
    // Run().
    m_libraryPath = BinDir() + "/libtervane-devsim.so";
    m_windows = 0;
    m_endRequests = 0;
    m_registrations.clear();
}

// Returns the protocol's exit code, or -1 when the other instance could not be set up. No row
// expects -1, so a failed set-up cannot pass as a result.
int StartUpTest::Run(const Words& words, bool otherInstance)
{
    const std::string path = m_folders->Path("instance");
    // Both objects use the same path, so once acquired this one stands in the way of the instance
    // under test. It lives until the protocol has returned and so is held for the whole run.
    // Without otherInstance the && stops before Acquire() and the path stays free.
    system::SingleInstance other(path);
    if (otherInstance && other.Acquire() != system::InstanceResult::Acquired)
        return -1;
    system::SingleInstance instance(path);
    StartUpServices services;
    services.Boxes = &m_boxes;
    services.Sleeper = &m_sleeper;
    services.Launcher = &m_launcher;
    services.Instance = &instance;
    services.ProgramPath = "/opt/tervane/bin/tervane";
    services.RapiLibraryPath = m_libraryPath;
    // Each call becomes one string of start, end, a slash and the wait: true, false and 10 give
    // "10/10".
    services.AutoRegister = [this](bool start, bool end, int wait) {
        m_registrations.push_back(std::to_string(start) + std::to_string(end) + "/" +
                                  std::to_string(wait));
        return true;
    };
    services.SendRegistrationResult = [otherInstance](bool) { return otherInstance; };
    services.SendEndRequest = [this] {
        ++m_endRequests;
        return true;
    };
    // IsHeld() has to be sampled here, while the protocol is still inside the windows, because
    // instance is gone once Run() returns.
    services.RunWindows = [this, &instance] {
        ++m_windows;
        m_instanceHeldDuringWindows = instance.IsHeld();
        return 0;
    };
    return RunStartUp(CommandLine(words), services);
}

void StartUpTest::roles_data()
{
    QTest::addColumn<Words>("words");
    QTest::addColumn<bool>("otherInstance");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("windows");
    QTest::addColumn<int>("endRequests");
    QTest::addColumn<int>("relaunches");
    QTest::addColumn<int>("sleptMs");

    // After the words and the flag, the values follow the column order: exit code, windows, end
    // requests, relaunches, slept milliseconds.
    QTest::newRow("normal start shows the windows") << Words{} << false << 0 << 1 << 0 << 0 << 0;
    QTest::newRow("a second instance leaves at once")
        << Words{} << true << 1 << 0 << 0 << 0 << 0;
    QTest::newRow("end with nothing running shows nothing")
        << Words{"/end"} << false << 0 << 0 << 0 << 0 << 0;
    // The upper-case word has to work too, and ending takes precedence over auto-start: one end
    // request and no relaunch.
    QTest::newRow("end asks the running instance")
        << Words{"/END", "/autoexec"} << true << 1 << 0 << 1 << 0 << 0;
    QTest::newRow("autoexec beside a running instance leaves it alone")
        << Words{"/autoexec"} << true << 1 << 0 << 0 << 0 << 0;
    QTest::newRow("autoexec relaunches itself")
        << Words{"/autoexec", "/30"} << false << 0 << 0 << 0 << 1 << 0;
    // The wait is given in seconds and the sleeper counts milliseconds, so /30 becomes 30000. In
    // the row before, the first process sleeps 0 and leaves the wait to the one it starts.
    QTest::newRow("the relaunched process waits, then starts")
        << Words{"/autoexec", "/30", "/reload"} << false << 0 << 1 << 0 << 0 << 30000;
    QTest::newRow("the relaunched process without a wait starts at once")
        << Words{"/autoexec", "/reload"} << false << 0 << 1 << 0 << 0 << 0;
    QTest::newRow("register with nobody to tell ends after writing")
        << Words{"/reg"} << false << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("decimal starts normally")
        << Words{"/decimal"} << false << 0 << 1 << 0 << 0 << 0;
}

void StartUpTest::roles()
{
    QFETCH(Words, words);
    QFETCH(bool, otherInstance);
    QFETCH(int, exitCode);
    QFETCH(int, windows);
    QFETCH(int, endRequests);
    QFETCH(int, relaunches);
    QFETCH(int, sleptMs);
    QCOMPARE(Run(words, otherInstance), exitCode);
    QCOMPARE(m_windows, windows);
    QCOMPARE(m_endRequests, endRequests);
    QCOMPARE(m_launcher.Starts, relaunches);
    QCOMPARE(m_sleeper.Total, uint64_t(sleptMs));
    QVERIFY(m_boxes.Shown.empty());
    if (windows > 0)
        QVERIFY(m_instanceHeldDuringWindows);
}

void StartUpTest::relaunchAddsReload()
{
    QCOMPARE(Run({"/autoexec", "/30"}, false), 0);
    QCOMPARE(m_launcher.Program, std::string("/opt/tervane/bin/tervane"));
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    QCOMPARE(m_launcher.Arguments, (Words{"/autoexec", "/30", "/reload"}));
}

void StartUpTest::registerTellsTheRunningInstance()
{
    QCOMPARE(Run({"/reg", "/autostart_on", "/10"}, true), 0);
    QCOMPARE(m_registrations, std::vector<std::string>{"10/10"});
    QCOMPARE(m_windows, 0);
}

void StartUpTest::missingDeviceLibraryStopsEverything()
{
    m_libraryPath = m_folders->Path("missing.so");
    QCOMPARE(Run({"/autoexec"}, false), 0);
    QCOMPARE(m_boxes.Shown.size(), size_t(1));
    QCOMPARE(m_boxes.Shown[0].Caption, QStringLiteral("RapiLoadError"));
    QVERIFY(m_boxes.Shown[0].Text.endsWith(QStringLiteral(" (2)\nThis application can not continue.")));
    QCOMPARE(m_windows, 0);
    // /autoexec alone would relaunch, so zero starts shows that the library check comes before
    // that step.
    QCOMPARE(m_launcher.Starts, 0);
}

QTEST_MAIN(StartUpTest)
#include "start_up_test.moc"
