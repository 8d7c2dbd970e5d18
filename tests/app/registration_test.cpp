// The auto-start registration against the settings at start (the disagreement message and what
// the run-time values become), and who writes a change made in the options dialog.
#include "app/options_dialog.h"
#include "app_test_support.h"
#include "system/autostart.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

using namespace tervane;
using namespace tervane::app;
using namespace tervane::app::test;

namespace {

constexpr const char* kProgram = "/opt/tervane/bin/tervane";
// What the row stores under a key: nothing at all, the key without the value, or the value.
constexpr const char* kNoKey = "<no key>";
constexpr const char* kNoValue = "<no value>";

class CountingAdminRequest final : public AdminRequestLauncher
{
public:
    void Request(QWidget*, const system::AutoStartOptions& wanted) override
    {
        Requests.push_back(wanted);
    }
    std::vector<system::AutoStartOptions> Requests;
};

void Store(system::Registry& registry, const char* key, const std::string& value)
{
    if (value == kNoKey)
        return;
    registry.CreateKey(system::RegistryRoot::LocalMachine, key);
    if (value != kNoValue)
        registry.WriteString(system::RegistryRoot::LocalMachine, key, system::kAutoExecValueName,
                             value);
}

} // namespace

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

private:
    std::unique_ptr<TestFolders> m_folders;
};

void RegistrationTest::init()
{
    m_folders = std::make_unique<TestFolders>();
}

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
    QTest::newRow("another wait disagrees and the wait becomes 0")
        << with30 << std::string(kNoValue) << true << false << 20 << true << true << false << 0;
    QTest::newRow("a value while auto start is off turns it on without wait")
        << with30 << std::string(kNoValue) << false << false << 0 << true << true << false << 0;
    QTest::newRow("an end value while auto end is off turns it on")
        << std::string(kNoValue) << ending << false << false << 0 << true << false << true << 0;
    QTest::newRow("auto end on without the value is off")
        << with30 << std::string(kNoValue) << true << true << 30 << true << true << false << 30;
    QTest::newRow("missing keys switch everything off")
        << std::string(kNoKey) << std::string(kNoKey) << true << true << 30 << true << false
        << false << 0;
    QTest::newRow("missing keys agree with everything off")
        << std::string(kNoKey) << std::string(kNoKey) << false << false << 0 << false << false
        << false << 0;
    QTest::newRow("nothing anywhere agrees")
        << std::string(kNoValue) << std::string(kNoValue) << false << false << 0 << false
        << false << false << 0;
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
        settings.WriteBool("Option", "AutoStartWait", waitSec != 0);
        settings.WriteInt("Option", "WaitSec", waitSec);
    }
    // Not an administrator, so that the registry stays as the row left it.
    FormFixture fixture(*m_folders, false);
    Store(fixture.Registry, system::kAutoStartOnConnectKey, connect);
    Store(fixture.Registry, system::kAutoStartOnDisconnectKey, disconnect);
    CountingAdminRequest admin;
    fixture.Services.AdminRequest = &admin;

    fixture.Form().LoadSettings();

    const ProgramSettings& settings = fixture.Form().Settings();
    QCOMPARE(settings.AutoStart, runAutoStart);
    QCOMPARE(settings.AutoEnd, runAutoEnd);
    QCOMPARE(settings.WaitSec, runWait);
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
    const system::AutoStartOptions expected{runAutoStart, runAutoEnd, runWait};
    QVERIFY(admin.Requests[0] == expected);
}

void RegistrationTest::administratorTidiesTheConversionFilterEntries()
{
    using system::RegistryRoot;
    FormFixture fixture(*m_folders);
    fixture.RegistryWithoutValues();
    const std::string filters = "\\SOFTWARE\\Microsoft\\Windows CE Services\\Filters";
    for (const std::string& key : {filters + "\\.txt\\InstalledFilters",
                                   filters + "\\Settings\\InstalledFilters"}) {
        fixture.Registry.WriteString(RegistryRoot::LocalMachine, key, "", "{guid}");
        fixture.Registry.WriteString(RegistryRoot::LocalMachine, key, "Other", "kept");
    }
    fixture.Form().LoadSettings();

    const std::string txt = filters + "\\.txt\\InstalledFilters";
    QVERIFY(!fixture.Registry.ValueExists(RegistryRoot::LocalMachine, txt, ""));
    QVERIFY(fixture.Registry.ValueExists(RegistryRoot::LocalMachine, txt, "Other"));
    // Only file-extension keys are touched.
    QVERIFY(fixture.Registry.ValueExists(RegistryRoot::LocalMachine,
                                         filters + "\\Settings\\InstalledFilters", ""));
}

void RegistrationTest::nonAdministratorWithoutChangesIsNotAsked()
{
    FormFixture fixture(*m_folders, false);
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

void RegistrationTest::nonAdministratorsChangeWaitsForTheResult()
{
    FormFixture fixture(*m_folders, false);
    Store(fixture.Registry, system::kAutoStartOnConnectKey, kNoValue);
    Store(fixture.Registry, system::kAutoStartOnDisconnectKey, kNoValue);
    CountingAdminRequest admin;
    fixture.Services.AdminRequest = &admin;
    TMainForm& form = fixture.Form();
    form.LoadSettings();
    form.CreateOptionForm();
    TOptionForm* dialog = form.OptionForm();
    QTimer::singleShot(0, dialog, [&] {
        dialog->AutoStartBox().click();
        dialog->ExecWaitBox().click();
        dialog->WaitSecBox().setValue(12);
        dialog->accept();
    });
    form.ShowOptions();

    QCOMPARE(admin.Requests.size(), size_t(1));
    const system::AutoStartOptions wanted{true, false, 12};
    QVERIFY(admin.Requests[0] == wanted);
    QVERIFY(!form.Settings().AutoStart);

    form.RegistrationResult(0);
    QVERIFY(!form.Settings().AutoStart);
    form.RegistrationResult(1);
    QVERIFY(form.Settings().AutoStart);
    QCOMPARE(form.Settings().WaitSec, 12);
}

QTEST_MAIN(RegistrationTest)
#include "registration_test.moc"
