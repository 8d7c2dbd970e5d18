// The program settings as the options dialog shows and takes them: the interval in hours and
// minutes, the wait limit, the enabling rules and the administrator warning.
#include "app/job_list_view.h"
#include "app/options_dialog.h"
#include "app_test_support.h"
#include "system/autostart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

using namespace tervane;
using namespace tervane::app;
using namespace tervane::app::test;

// Follows the program settings from the settings file into the window, on into the options dialog,
// and back. Most tests write entries first, then build a FormFixture and call LoadSettings, since
// the window knows only what it has loaded. WithOptions opens the dialog through the window and
// ends it with OK or Cancel, while the tests of the enabling rules and the warning build a
// TOptionForm directly and call Fill. What was saved is read back through a new IniFile, with a
// default that a correct entry would not have.
class OptionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void intervalShownAsHoursAndMinutes();
    void waitKeptWithinItsLimit_data();
    void waitKeptWithinItsLimit();
    void hoursAndMinutesNeverBothZero();
    void autoStartEnablesItsCompanions();
    void nonAdministratorIsWarnedOncePerShowing();
    void okTakesOverTheDialog();
    void everyRunLeavesVersion120();
    void firstShowingOpensBesideTheWindow();
    void dialogNeverShownKeepsItsStoredPlace();
    void lastDeviceWithAMappedFolderNameIsShownAgain();
    void massDeleteGuardShownFromTheFile_data();
    void massDeleteGuardShownFromTheFile();
    void massDeleteGuardTakenOverAndSaved();
    void okWritesTheSettingsAtOnce();

private:
    // Opens the options dialog through the window, lets check look at it, and closes it with
    // OK or Cancel.
    void WithOptions(FormFixture& fixture, bool ok, const std::function<void(TOptionForm&)>& check);
    std::unique_ptr<TestFolders> m_folders;
};

void OptionsTest::init()
{
    // New folders for each test, so no settings carry over. The fixtures are locals of the tests
    // and are gone before the folders are replaced.
    m_folders = std::make_unique<TestFolders>();
}

void OptionsTest::WithOptions(FormFixture& fixture, bool ok,
                              const std::function<void(TOptionForm&)>& check)
{
    TMainForm& form = fixture.Form();
    form.CreateOptionForm();
    TOptionForm* dialog = form.OptionForm();
    bool checked = false;
    // ShowOptions returns only once the dialog is closed, so the check is queued beforehand and
    // runs from the dialog's event loop. A failed QCOMPARE inside check leaves just that function,
    // so the dialog is still closed and the test cannot hang.
    QTimer::singleShot(0, dialog, [&] {
        check(*dialog);
        checked = true;
        ok ? dialog->accept() : dialog->reject();
    });
    form.ShowOptions();
    // Guards against a dialog that never ran its event loop, in which case the comparisons in
    // check would have been passed over in silence. A failure here is recorded, but returns only
    // from this helper.
    QVERIFY(checked);
}

void OptionsTest::intervalShownAsHoursAndMinutes()
{
    storage::IniFile settings(m_folders->Data + "tervane.ini");
    // 3720 seconds are 3600 + 2 * 60, so the dialog has to show 1 hour and 2 minutes.
    settings.WriteInt("Option", "IntervalSec", 3720);
    FormFixture fixture(*m_folders);
    fixture.Form().LoadSettings();
    WithOptions(fixture, false, [](TOptionForm& dialog) {
        QCOMPARE(dialog.HourBox().value(), 1);
        QCOMPARE(dialog.MinuteBox().value(), 2);
        QVERIFY(dialog.PeriodicalBox().isChecked());
        // This entry was not written above, so 5000 is the default.
        QCOMPARE(dialog.LogLinesBox().value(), 5000);
    });
}

void OptionsTest::waitKeptWithinItsLimit_data()
{
    QTest::addColumn<bool>("waitOn");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("saved");

    QTest::newRow("900 seconds show and save as 600") << true << 900 << 600 << 600;
    QTest::newRow("a wait within the limit stays") << true << 30 << 30 << 30;
    // A shown value of -1 means that the box is not compared, as it is disabled while the wait is
    // off. The stored 30 is then saved as 0.
    QTest::newRow("a wait that is off counts as 0") << false << 30 << -1 << 0;
}

void OptionsTest::waitKeptWithinItsLimit()
{
    QFETCH(bool, waitOn);
    QFETCH(int, stored);
    QFETCH(int, shown);
    QFETCH(int, saved);
    const std::string programPath = "/opt/tervane/bin/tervane";
    {
        // The block closes this IniFile before the window reads the same file.
        storage::IniFile settings(m_folders->Data + "tervane.ini");
        settings.WriteBool("Option", "AutoStart", true);
        settings.WriteBool("Option", "AutoStartWait", waitOn);
        settings.WriteInt("Option", "WaitSec", stored);
    }
    FormFixture fixture(*m_folders);
    // The registry agrees, so the settings stand as stored.
    fixture.Registry.WriteString(system::RegistryRoot::LocalMachine,
                                 system::kAutoStartOnConnectKey, system::kAutoExecValueName,
                                 system::ConnectCommand(programPath, waitOn ? stored : 0));
    // The key is made without a command in it, as the settings above ask for nothing on
    // disconnection.
    fixture.Registry.CreateKey(system::RegistryRoot::LocalMachine,
                               system::kAutoStartOnDisconnectKey);
    fixture.Form().LoadSettings();
    // No message appeared, so loading found the settings and the registry in agreement.
    QCOMPARE(fixture.Boxes.Shown.size(), size_t(0));

    // Closed with Cancel, so nothing is taken over from the dialog. The 600 saved for a stored 900
    // therefore does not depend on the user pressing OK.
    WithOptions(fixture, false, [&](TOptionForm& dialog) {
        QVERIFY(dialog.AutoStartBox().isChecked());
        QCOMPARE(dialog.ExecWaitBox().isChecked(), waitOn);
        QCOMPARE(dialog.WaitSecBox().isEnabled(), waitOn);
        if (shown >= 0)
            QCOMPARE(dialog.WaitSecBox().value(), shown);
    });
    QVERIFY(fixture.Form().SaveSettings());
    const storage::IniFile settings(m_folders->Data + "tervane.ini");
    // The default of -1 tells a missing entry from a saved 0.
    QCOMPARE(settings.ReadInt("Option", "WaitSec", -1), saved);
}

void OptionsTest::hoursAndMinutesNeverBothZero()
{
    FormFixture fixture(*m_folders);
    TOptionForm dialog(fixture.Boxes);
    ProgramSettings settings;
    settings.IntervalSec = 3600;
    // 3600 seconds fill the boxes with 1 hour and 0 minutes, so setting the hours to 0 next would
    // leave both at zero.
    dialog.Fill(settings, true);
    QCOMPARE(dialog.MinuteBox().value(), 0);
    dialog.HourBox().setValue(0);
    // The minutes step up to 1 by themselves, which makes 60 seconds the shortest interval reached
    // here.
    QCOMPARE(dialog.MinuteBox().value(), 1);
    QCOMPARE(dialog.IntervalSec(), 60);
    dialog.MinuteBox().setValue(0);
    QCOMPARE(dialog.MinuteBox().value(), 1);
    // Two corrections were made, first through the hours and then through the minutes, but they
    // add up to a single beep.
    QCOMPARE(fixture.Boxes.Beeps, 1);
}

void OptionsTest::autoStartEnablesItsCompanions()
{
    FormFixture fixture(*m_folders);
    TOptionForm dialog(fixture.Boxes);
    ProgramSettings settings;
    dialog.Fill(settings, true);
    QVERIFY(!dialog.AutoEndBox().isEnabled());
    QVERIFY(!dialog.ExecWaitBox().isEnabled());
    QVERIFY(!dialog.WaitSecBox().isEnabled());

    dialog.AutoStartBox().click();
    QVERIFY(dialog.AutoEndBox().isEnabled());
    QVERIFY(dialog.ExecWaitBox().isEnabled());
    // The wait depends on two boxes: it stays disabled until the box for waiting is checked as
    // well as the one for starting.
    QVERIFY(!dialog.WaitSecBox().isEnabled());
    dialog.ExecWaitBox().click();
    QVERIFY(dialog.WaitSecBox().isEnabled());
    // Checked here so that switching the automatic start off has something to clear.
    dialog.AutoEndBox().click();

    dialog.AutoStartBox().click();
    // Switching the automatic start off also clears this box; merely disabling it would leave a
    // checked option behind that the user can no longer reach.
    QVERIFY(!dialog.AutoEndBox().isChecked());
    QVERIFY(!dialog.AutoEndBox().isEnabled());
    QVERIFY(!dialog.ExecWaitBox().isEnabled());
    QVERIFY(!dialog.WaitSecBox().isEnabled());

    dialog.DetailViewBox().click();
    // Compared with the box itself, so the rule is tested whichever state the defaults gave it
    // before the click.
    QCOMPARE(dialog.StickModeBox().isEnabled(), dialog.DetailViewBox().isChecked());
    QVERIFY(fixture.Boxes.Shown.empty()); // administrators are never warned
}

void OptionsTest::nonAdministratorIsWarnedOncePerShowing()
{
    FormFixture fixture(*m_folders, false);
    TOptionForm dialog(fixture.Boxes);
    ProgramSettings settings;
    dialog.Fill(settings, false);
    dialog.AutoStartBox().click(); // not shown yet: no warning
    QVERIFY(fixture.Boxes.Shown.empty());

    dialog.show();
    // Two changes in one showing bring one warning.
    dialog.ExecWaitBox().click();
    dialog.AutoEndBox().click();
    QCOMPARE(fixture.Boxes.Shown.size(), size_t(1));
    QCOMPARE(fixture.Boxes.Shown[0].Caption, WarningCaption());
    QCOMPARE(fixture.Boxes.Shown[0].Text, QString::fromStdString(common::GetStr(1073)));

    // Hiding and showing begins a new showing, so the next change warns again. This time it is a
    // number that changes, not a check box.
    dialog.hide();
    dialog.show();
    dialog.WaitSecBox().setValue(20);
    QCOMPARE(fixture.Boxes.Shown.size(), size_t(2));
}

void OptionsTest::okTakesOverTheDialog()
{
    FormFixture fixture(*m_folders);
    TMainForm& form = fixture.Form();
    form.LoadSettings();
    fixture.Boxes.Shown.clear();
    WithOptions(fixture, true, [](TOptionForm& dialog) {
        dialog.HourBox().setValue(2);
        dialog.MinuteBox().setValue(5);
        // The periodic check is on by default, so this click turns it off, and the window's timer
        // has to stop with it.
        dialog.PeriodicalBox().click();
        dialog.LogLinesBox().setValue(800);
        dialog.AutoStartBox().click();
        dialog.ExecWaitBox().click();
        // Set after the two clicks above, which enable this box.
        dialog.WaitSecBox().setValue(45);
        dialog.StickModeBox().setCurrentIndex(3);
    });
    const ProgramSettings& settings = form.Settings();
    // 2 hours and 5 minutes make 7500 seconds.
    QCOMPARE(settings.IntervalSec, 2 * 3600 + 5 * 60);
    QVERIFY(!settings.PeriodicalCheck);
    QVERIFY(!form.PeriodicTimer().isActive());
    QCOMPARE(settings.MaxLogLines, 800);
    QCOMPARE(settings.DetailStickAt, 3);
    QVERIFY(settings.AutoStart);
    QCOMPARE(settings.WaitSec, 45);
    // An administrator's change is written at once.
    std::string value;
    fixture.Registry.ReadString(system::RegistryRoot::LocalMachine, system::kAutoStartOnConnectKey,
                                system::kAutoExecValueName, value);
    // The command in the registry carries the 45 seconds just chosen, although SaveSettings has
    // not been called.
    QCOMPARE(QString::fromStdString(value),
             QString::fromStdString(system::ConnectCommand(fixture.Paths.ProgramPath, 45)));
}

void OptionsTest::everyRunLeavesVersion120()
{
    FormFixture fixture(*m_folders);
    fixture.Form().LoadSettings();
    QVERIFY(fixture.Form().SaveSettings());
    const storage::IniFile settings(m_folders->Data + "tervane.ini");
    // The folder is new, so both entries were written by this SaveSettings; the default of 0 would
    // show a missing one.
    QCOMPARE(settings.ReadInt("Option", "ProgramVersion", 0), 120);
    QCOMPARE(settings.ReadInt("WinInfo", "ColumnStatusWidth", 0), 250);
}

void OptionsTest::firstShowingOpensBesideTheWindow()
{
    FormFixture fixture(*m_folders);
    TMainForm& form = fixture.Form();
    form.LoadSettings();
    // Made ahead of the move, so a place worked out at creation would be the wrong one.
    form.CreateOptionForm();
    // The window gets its place only after the dialog was made.
    form.move(300, 200);
    form.show();
    QPoint shownAt;
    // Read while the dialog is open, which is when its position counts.
    WithOptions(fixture, false, [&shownAt](TOptionForm& dialog) { shownAt = dialog.pos(); });
    // 50 pixels to the right of the window's corner and 50 below it, measured from where the
    // window stands now.
    QCOMPARE(shownAt, form.pos() + QPoint(50, 50));
    QVERIFY(form.SaveSettings());
    const storage::IniFile settings(m_folders->Data + "tervane.ini");
    QCOMPARE(settings.ReadInt("WinInfo", "OptionFormPos.X", -1), shownAt.x());
}

void OptionsTest::dialogNeverShownKeepsItsStoredPlace()
{
    FormFixture fixture(*m_folders);
    TMainForm& form = fixture.Form();
    form.LoadSettings();
    form.CreateOptionForm();
    form.move(300, 200);
    QVERIFY(form.SaveSettings());
    const storage::IniFile settings(m_folders->Data + "tervane.ini");
    // The dialog was made but not shown, so its position must not be saved: reading still gives
    // -1.
    QCOMPARE(settings.ReadInt("WinInfo", "OptionFormPos.X", -1), -1);
}

void OptionsTest::lastDeviceWithAMappedFolderNameIsShownAgain()
{
    // The device calls itself "Field/Unit 7"; its records live in a folder with a mapped name.
    m_folders->WriteJob("Field_Unit 7", "Mail", 0);
    // The settings hold the device's own name, not that of its folder. The slash cannot be part of
    // a folder name and appears there as an underscore: "Field/Unit 7" is kept in "Field_Unit 7".
    // The temporary IniFile is gone before the window loads.
    storage::IniFile(m_folders->Data + "tervane.ini")
        .WriteStr("LastRecord", "LastDeviceName", "Field/Unit 7");
    FormFixture fixture(*m_folders);
    TMainForm& form = fixture.Form();
    form.LoadSettings();
    QCOMPARE(form.CurrentDevice(), std::string("Field/Unit 7"));
    // One row proves that the folder was found from the device's own name.
    QCOMPARE(form.JobList().RowCount(), 1);
    // A name is shown as it is, never as markup.
    QCOMPARE(form.DeviceLabel().textFormat(), Qt::PlainText);
    QCOMPARE(form.ProgressLabel().textFormat(), Qt::PlainText);
}

void OptionsTest::massDeleteGuardShownFromTheFile_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("shown");
    QTest::newRow("missing gives the default") << QString() << 50;
    QTest::newRow("a stored percentage") << QStringLiteral("30") << 30;
    QTest::newRow("zero turns the guard off") << QStringLiteral("0") << 0;
    // A value outside 0 to 100 is replaced, not cut to the nearest end: 250 gives 50, not 100. In
    // the next row -3 gives 50 as well, because cutting it to 0 would switch the guard off.
    QTest::newRow("above 100 is damage: the default") << QStringLiteral("250") << 50;
    QTest::newRow("negative is damage: the default, not off") << QStringLiteral("-3") << 50;
}

void OptionsTest::massDeleteGuardShownFromTheFile()
{
    QFETCH(QString, stored);
    QFETCH(int, shown);
    // An empty column means that no entry is written, which is how the default is reached.
    if (!stored.isEmpty()) {
        storage::IniFile settings(m_folders->Data + "tervane.ini");
        settings.WriteInt("Option", "MassDeleteGuard", stored.toInt());
    }
    FormFixture fixture(*m_folders);
    fixture.Form().LoadSettings();
    QCOMPARE(fixture.Form().Settings().MassDeleteGuard, shown);
    WithOptions(fixture, false, [shown](TOptionForm& dialog) {
        QCOMPARE(dialog.MassDeleteGuardBox().value(), shown);
        // The box takes the same range that loading accepts, so a value entered here is still
        // valid at the next start.
        QCOMPARE(dialog.MassDeleteGuardBox().minimum(), 0);
        QCOMPARE(dialog.MassDeleteGuardBox().maximum(), 100);
    });
}

void OptionsTest::massDeleteGuardTakenOverAndSaved()
{
    FormFixture fixture(*m_folders);
    TMainForm& form = fixture.Form();
    form.LoadSettings();
    WithOptions(fixture, true,
                [](TOptionForm& dialog) { dialog.MassDeleteGuardBox().setValue(20); });
    // OK has changed the settings in memory; the lines below check that the same value also
    // reaches the file.
    QCOMPARE(form.Settings().MassDeleteGuard, 20);
    QVERIFY(form.SaveSettings());
    const storage::IniFile settings(m_folders->Data + "tervane.ini");
    QCOMPARE(settings.ReadInt("Option", "MassDeleteGuard", -1), 20);
}

void OptionsTest::okWritesTheSettingsAtOnce()
{
    FormFixture fixture(*m_folders);
    TMainForm& form = fixture.Form();
    form.LoadSettings();
    const std::string path = m_folders->Data + "tervane.ini";
    // Cancel writes nothing; OK writes the file without waiting for the program's end.
    WithOptions(fixture, false, [](TOptionForm& dialog) { dialog.LogLinesBox().setValue(700); });
    // Passes with any value but 700, whether the entry is missing or holds something else.
    QCOMPARE(storage::IniFile(path).ReadInt("Option", "MaxLogLines", -1) == 700, false);
    WithOptions(fixture, true, [](TOptionForm& dialog) { dialog.LogLinesBox().setValue(700); });
    // No SaveSettings comes before this, so the 700 was written by OK itself. A new IniFile is
    // opened for each look, so the value comes from the file and not from an object made earlier.
    QCOMPARE(storage::IniFile(path).ReadInt("Option", "MaxLogLines", -1), 700);
}

QTEST_MAIN(OptionsTest)
#include "options_test.moc"
