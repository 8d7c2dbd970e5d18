// The auto-start registration against the settings at start (the disagreement message and what
// the run-time values become), and who writes a change made in the options dialog.
#include "app/options_dialog.h"
#include "app_test_support.h"
#include "system/autostart.h"

#include "dialogs/request_admin_form.h"

#include <QCheckBox>
#include <QProcess>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <filesystem>

using namespace tervane;
using namespace tervane::app;
using namespace tervane::app::test;

namespace {

constexpr const char* kProgram = "/opt/tervane/bin/tervane";
// What the row stores under a key: nothing at all, the key without the value, or the value.
constexpr const char* kNoKey = "<no key>";
// Store compares its value with these two markers; the angle brackets keep them apart from real
// commands.
constexpr const char* kNoValue = "<no value>";

// Notes each request and answers that nothing was started, so no registration takes place. A test
// can then look at what was asked for and deliver the result itself.
class CountingAdminRequest final : public AdminRequestLauncher
{
public:
    bool Request(QWidget*, const system::AutoStartOptions& wanted) override
    {
        Requests.push_back(wanted);
        return false;
    }
    std::vector<system::AutoStartOptions> Requests;
};

// The program's own roles as separate processes, where no display can be reached: a
// window-system connection attempt would abort them.
struct RoleRun
{
    // The starting values all describe a failure, so a RoleRun that was never filled in cannot
    // pass for a successful one.
    bool Finished = false;
    QProcess::ExitStatus Status = QProcess::CrashExit;
    int ExitCode = -1;
    QString Errors;
};

// Starts the built program with a changed copy of the test's environment, waits up to 30 s and
// collects how it ended. A process that is still running by then is killed and reported with
// Finished false.
RoleRun RunRole(const QStringList& arguments, const QString& runtimeDir)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Names the X11 platform plugin outright, so that Qt does not fall back on another one that
    // works without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The child gets a directory of the test's own, which keeps it away from whatever lies in the
    // runtime directory of the user's session.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QString::fromStdString(BinDir() + "/tervane"), arguments);
    RoleRun run;
    run.Finished = process.waitForFinished(30000);
    if (!run.Finished)
        process.kill();
    // After a kill, the process needs a moment to end; the exit status and code are final only
    // after this second wait. If it has already finished, the call returns at once.
    process.waitForFinished();
    run.Status = process.exitStatus();
    run.ExitCode = process.exitCode();
    run.Errors = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// Stands in for the login library: runs the registering command line as its own process, the
// way the administrator's login would, and reports that it was started.
class ProcessAdminRequest final : public AdminRequestLauncher
{
public:
    explicit ProcessAdminRequest(QString runtimeDir) : m_runtimeDir(std::move(runtimeDir)) {}
    bool Request(QWidget*, const system::AutoStartOptions& wanted) override
    {
        // The command line is built by the function under test and split again, so its quoting is
        // exercised too. The first word is the program's path, which RunRole supplies itself and
        // which is therefore dropped.
        QStringList words = QProcess::splitCommand(
            dialogs::BuildRegisterCommandLine(QString::fromStdString(BinDir() + "/tervane"),
                                              wanted.AutoStart, wanted.AutoEnd, wanted.WaitSec));
        words.removeFirst();
        // This blocks until the child has ended, so the registration is already in the registry,
        // or has failed, when the caller gets its answer.
        Run = RunRole(words, m_runtimeDir);
        return Run.Finished;
    }
    RoleRun Run;

private:
    QString m_runtimeDir;
};

// Gives the registry one of three states: kNoKey leaves it untouched, kNoValue creates the key
// only, and any other text is also written as the value of that key.
void Store(system::Registry& registry, const char* key, const std::string& value)
{
    if (value == kNoKey)
        return;
    registry.CreateKey(system::RegistryRoot::LocalMachine, key);
    if (value != kNoValue)
        registry.WriteString(system::RegistryRoot::LocalMachine, key, system::kAutoExecValueName,
                             value);
}

// Through the Options dialog: start with the device, waiting 12 s.
void AskForAutoStartWaiting12s(TMainForm& form)
{
    form.LoadSettings();
    form.CreateOptionForm();
    TOptionForm* dialog = form.OptionForm();
    // The clicks toggle, so this expects both boxes to be unticked at first. Auto start has to
    // come first, since the wait box is disabled without it. The function returns after accept has
    // closed the dialog.
    QTimer::singleShot(0, dialog, [dialog] {
        dialog->AutoStartBox().click();
        dialog->ExecWaitBox().click();
        dialog->WaitSecBox().setValue(12);
        dialog->accept();
    });
    form.ShowOptions();
}

} // namespace

// Needed for the two text columns of settingsAgainstRegistry, as QTest stores table cells as
// QVariant values.
Q_DECLARE_METATYPE(std::string)

class RegistrationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void settingsAgainstRegistry_data();
    void settingsAgainstRegistry();
    void administratorTidiesTheConversionFilterEntries();
    void nonAdministratorWithoutChangesIsNotAsked();
    void nonAdministratorsChangeWaitsForTheResult();
    void registeringProcessReportsThroughTheRegistry();
    void registeredWaitLeavesNothingToAskAfterwards();
    void rolesWithoutWindowsNeedNoDisplay_data();
    void rolesWithoutWindowsNeedNoDisplay();

private:
    std::unique_ptr<TestFolders> m_folders;
};

void RegistrationTest::init()
{
    m_folders = std::make_unique<TestFolders>();
}

// Each row gives the registry's state under both keys, then the three settings from the file, then
// whether a disagreement is reported, and last the run-time values. The registry decides whether
// start and end are on; the wait survives only where both sides agree on it.
void RegistrationTest::settingsAgainstRegistry_data()
{
    QTest::addColumn<std::string>("connect");
    QTest::addColumn<std::string>("disconnect");
    QTest::addColumn<bool>("autoStart");
    QTest::addColumn<bool>("autoEnd");
    QTest::addColumn<int>("waitSec");
    QTest::addColumn<bool>("disagrees");
    QTest::addColumn<bool>("runAutoStart");
    QTest::addColumn<bool>("runAutoEnd");
    QTest::addColumn<int>("runWait");

    const std::string with30 = system::ConnectCommand(kProgram, 30);
    const std::string ending = system::DisconnectCommand(kProgram);
    QTest::newRow("value with the wait agrees")
        << with30 << ending << true << true << 30 << false << true << true << 30;
    // Neither side's wait wins: with 30 s registered and 20 s in the settings, auto start stays on
    // and the run-time wait is 0.
    QTest::newRow("another wait disagrees and the wait becomes 0")
        << with30 << std::string(kNoValue) << true << false << 20 << true << true << false << 0;
    // The registered 30 s are not taken over either, so the program starts with the device but
    // without a wait.
    QTest::newRow("a value while auto start is off turns it on without wait")
        << with30 << std::string(kNoValue) << false << false << 0 << true << true << false << 0;
    // Start and end are judged separately: the end value switches on auto end alone, and auto
    // start stays off.
    QTest::newRow("an end value while auto end is off turns it on")
        << std::string(kNoValue) << ending << false << false << 0 << true << false << true << 0;
    // The start command matches in full, including its 30 s, so the wait is kept and only auto end
    // is dropped.
    QTest::newRow("auto end on without the value is off")
        << with30 << std::string(kNoValue) << true << true << 30 << true << true << false << 30;
    QTest::newRow("missing keys switch everything off")
        << std::string(kNoKey) << std::string(kNoKey) << true << true << 30 << true << false
        << false << 0;
    // Missing keys alone are no disagreement; they count as "off", which is what the settings say
    // here.
    QTest::newRow("missing keys agree with everything off")
        << std::string(kNoKey) << std::string(kNoKey) << false << false << 0 << false << false
        << false << 0;
    QTest::newRow("nothing anywhere agrees") << std::string(kNoValue) << std::string(kNoValue)
                                             << false << false << 0 << false << false << false << 0;
}

void RegistrationTest::settingsAgainstRegistry()
{
    QFETCH(std::string, connect);
    QFETCH(std::string, disconnect);
    QFETCH(bool, autoStart);
    QFETCH(bool, autoEnd);
    QFETCH(int, waitSec);
    QFETCH(bool, disagrees);
    QFETCH(bool, runAutoStart);
    QFETCH(bool, runAutoEnd);
    QFETCH(int, runWait);
    {
        storage::IniFile settings(m_folders->Data + "tervane.ini");
        settings.WriteBool("Option", "AutoStart", autoStart);
        settings.WriteBool("Option", "AutoEnd", autoEnd);
        // The switch for the wait has no column of its own: 0 seconds in a row means that it is
        // off.
        settings.WriteBool("Option", "AutoStartWait", waitSec != 0);
        settings.WriteInt("Option", "WaitSec", waitSec);
    }
    // Not an administrator, so that the registry stays as the row left it.
    FormFixture fixture(*m_folders, false);
    // The registry has to be filled before LoadSettings, which is where the comparison with the
    // settings takes place.
    Store(fixture.Registry, system::kAutoStartOnConnectKey, connect);
    Store(fixture.Registry, system::kAutoStartOnDisconnectKey, disconnect);
    CountingAdminRequest admin;
    fixture.Services.AdminRequest = &admin;

    fixture.Form().LoadSettings();

    const ProgramSettings& settings = fixture.Form().Settings();
    QCOMPARE(settings.AutoStart, runAutoStart);
    QCOMPARE(settings.AutoEnd, runAutoEnd);
    QCOMPARE(settings.WaitSec, runWait);
    // In rows that agree, the user sees no message and no administrator is asked for; the checks
    // below are for the other rows.
    if (!disagrees) {
        QVERIFY(fixture.Boxes.Shown.empty());
        QVERIFY(admin.Requests.empty());
        return;
    }
    QCOMPARE(fixture.Boxes.Shown.size(), size_t(1));
    const ShownBox& box = fixture.Boxes.Shown[0];
    QCOMPARE(box.Caption, QStringLiteral("Error"));
    QCOMPARE(box.Icon, BoxIcon::Error);
    QCOMPARE(box.Text,
             QStringLiteral("A disagreement was found between your program's setting and the "
                            "Windows registry. \nIt is the automatic start ( and end ) option. "
                            "\nPlease set the option setting again."));
    // The registration is applied with what the check left.
    QCOMPARE(admin.Requests.size(), size_t(1));
    // The request carries the corrected values, not those from the file. In the row with 30 s
    // against 20 s that is start on, end off, wait 0.
    const system::AutoStartOptions expected{runAutoStart, runAutoEnd, runWait};
    QVERIFY(admin.Requests[0] == expected);
}

void RegistrationTest::administratorTidiesTheConversionFilterEntries()
{
    using system::RegistryRoot;
    FormFixture fixture(*m_folders);
    fixture.RegistryWithoutValues();
    const std::string filters = "\\SOFTWARE\\Microsoft\\Windows CE Services\\Filters";
    // Both keys get the same two values, so the only difference between them is the name: ".txt"
    // is a file extension and "Settings" is not.
    for (const std::string& key :
         {filters + "\\.txt\\InstalledFilters", filters + "\\Settings\\InstalledFilters"}) {
        fixture.Registry.WriteString(RegistryRoot::LocalMachine, key, "", "{guid}");
        fixture.Registry.WriteString(RegistryRoot::LocalMachine, key, "Other", "kept");
    }
    fixture.Form().LoadSettings();

    const std::string txt = filters + "\\.txt\\InstalledFilters";
    QVERIFY(!fixture.Registry.ValueExists(RegistryRoot::LocalMachine, txt, ""));
    // Only one value is removed from the extension's key; the key and its other value stay.
    QVERIFY(fixture.Registry.ValueExists(RegistryRoot::LocalMachine, txt, "Other"));
    // Only file-extension keys are touched.
    QVERIFY(fixture.Registry.ValueExists(RegistryRoot::LocalMachine,
                                         filters + "\\Settings\\InstalledFilters", ""));
}

void RegistrationTest::nonAdministratorWithoutChangesIsNotAsked()
{
    FormFixture fixture(*m_folders, false);
    // Both keys exist without values, which agrees with the default settings. LoadSettings
    // therefore reports no disagreement, and a request could come only from pressing OK.
    Store(fixture.Registry, system::kAutoStartOnConnectKey, kNoValue);
    Store(fixture.Registry, system::kAutoStartOnDisconnectKey, kNoValue);
    CountingAdminRequest admin;
    fixture.Services.AdminRequest = &admin;
    TMainForm& form = fixture.Form();
    form.LoadSettings();
    form.CreateOptionForm();
    QTimer::singleShot(0, form.OptionForm(), [&] { form.OptionForm()->accept(); });
    form.ShowOptions();
    QVERIFY(admin.Requests.empty());
}

// Without administrator rights the wish is only passed on. The run-time settings keep their old
// values until a result reports success.
void RegistrationTest::nonAdministratorsChangeWaitsForTheResult()
{
    FormFixture fixture(*m_folders, false);
    Store(fixture.Registry, system::kAutoStartOnConnectKey, kNoValue);
    Store(fixture.Registry, system::kAutoStartOnDisconnectKey, kNoValue);
    CountingAdminRequest admin;
    fixture.Services.AdminRequest = &admin;
    TMainForm& form = fixture.Form();
    AskForAutoStartWaiting12s(form);

    QCOMPARE(admin.Requests.size(), size_t(1));
    // Auto end is false because the helper does not touch that box.
    const system::AutoStartOptions wanted{true, false, 12};
    QVERIFY(admin.Requests[0] == wanted);
    QVERIFY(!form.Settings().AutoStart);

    // A result of 0 changes nothing, but it does not discard the wish either: the 1 that follows
    // still switches auto start on with its 12 s.
    form.RegistrationResult(0);
    QVERIFY(!form.Settings().AutoStart);
    form.RegistrationResult(1);
    QVERIFY(form.Settings().AutoStart);
    QCOMPARE(form.Settings().WaitSec, 12);
}

void RegistrationTest::registeredWaitLeavesNothingToAskAfterwards()
{
    // The settings wait 20 s, the registry 30 s: the start-up check drops the wait.
    storage::IniFile ini(m_folders->Data + "tervane.ini");
    ini.WriteBool("Option", "AutoStart", true);
    ini.WriteBool("Option", "AutoStartWait", true);
    ini.WriteInt("Option", "WaitSec", 20);
    FormFixture fixture(*m_folders, false);
    Store(fixture.Registry, system::kAutoStartOnConnectKey,
          system::ConnectCommand(fixture.Paths.ProgramPath, 30));
    Store(fixture.Registry, system::kAutoStartOnDisconnectKey, kNoValue);
    CountingAdminRequest admin;
    fixture.Services.AdminRequest = &admin;
    TMainForm& form = fixture.Form();
    form.LoadSettings();
    QVERIFY(form.Settings().AutoStart);
    // The seconds and the switch for the wait both have to be reset. The dialog is filled from the
    // settings afterwards, and OK without a change must not look like a new wish.
    QCOMPARE(form.Settings().WaitSec, 0);
    QVERIFY(!form.Settings().AutoStartWait);
    // The start-up check has already asked for a registration because of the disagreement;
    // clearing the list leaves only what OK would add.
    admin.Requests.clear();
    // OK without a change asks nobody.
    form.CreateOptionForm();
    QTimer::singleShot(0, form.OptionForm(), [&] { form.OptionForm()->accept(); });
    form.ShowOptions();
    QVERIFY(admin.Requests.empty());
}

// Runs the whole path with a real second process: the dialog's wish becomes a command line, the
// child registers it, and the window picks up the outcome.
void RegistrationTest::registeringProcessReportsThroughTheRegistry()
{
    if (!std::filesystem::exists(BinDir() + "/tervane"))
        QSKIP("the program is not built");
    FormFixture fixture(*m_folders, false);
    // The registered command contains the program's path, so the window has to use the same path
    // as the child process for the two to agree.
    fixture.Paths.ProgramPath = BinDir() + "/tervane";
    fixture.RegistryWithoutValues();
    ProcessAdminRequest admin(QString::fromStdString(m_folders->Path("runtime")));
    // The directory has to exist before the dialog is confirmed, because the child is started
    // during that step.
    std::filesystem::create_directories(m_folders->Path("runtime"));
    fixture.Services.AdminRequest = &admin;
    TMainForm& form = fixture.Form();
    AskForAutoStartWaiting12s(form);

    QVERIFY2(admin.Run.Finished, qPrintable(admin.Run.Errors));
    QCOMPARE(admin.Run.Status, QProcess::NormalExit);
    QCOMPARE(admin.Run.ExitCode, 0);
    std::string stored;
    // The value was written by the child process and is read here through the fixture's registry,
    // which shows that both work on the same stored data.
    QVERIFY(fixture.Registry.ReadString(system::RegistryRoot::LocalMachine,
                                        system::kAutoStartOnConnectKey, system::kAutoExecValueName,
                                        stored) == system::RegistryResult::Ok);
    QCOMPARE(stored, system::ConnectCommand(BinDir() + "/tervane", 12));
    // The run-time values follow as the result message would make them.
    QVERIFY(form.Settings().AutoStart);
    QVERIFY(!form.Settings().AutoEnd);
    // No result is delivered by hand in this test, so the 12 s must have reached the settings by
    // way of the registration itself.
    QCOMPARE(form.Settings().WaitSec, 12);
}

void RegistrationTest::rolesWithoutWindowsNeedNoDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("end with nothing running") << QStringList{QStringLiteral("/end")};
    // Both options are registered as off, so the role has something to carry out but sets up no
    // automatic start.
    QTest::newRow("register, then end") << QStringList{
        QStringLiteral("/reg"), QStringLiteral("/autostart_off"), QStringLiteral("/autoend_off")};
}

void RegistrationTest::rolesWithoutWindowsNeedNoDisplay()
{
    QFETCH(QStringList, arguments);
    if (!std::filesystem::exists(BinDir() + "/tervane"))
        QSKIP("the program is not built");
    std::filesystem::create_directories(m_folders->Path("runtime"));
    const RoleRun run = RunRole(arguments, QString::fromStdString(m_folders->Path("runtime")));
    // A role that was not recognised would carry on as the normal program and still be running
    // after 30 s, which RunRole reports as not finished.
    QVERIFY2(run.Finished, "the role went on as the program");
    // An abort while connecting to a display would appear here as CrashExit, before the exit code
    // is looked at.
    QCOMPARE(run.Status, QProcess::NormalExit);
    QVERIFY2(run.ExitCode == 0, qPrintable(run.Errors));
}

QTEST_MAIN(RegistrationTest)
#include "registration_test.moc"
