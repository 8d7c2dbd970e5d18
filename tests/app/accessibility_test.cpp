// The main window and its dialogs can be read by a screen reader: named inputs, named picture
// buttons, and run bars that tell their value.
#include "../support/accessibility_checks.h"
#include "app/options_dialog.h"
#include "app/version_form.h"
#include "app_test_support.h"
#include "controls/stream_bar.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QTest>

using namespace tervane;
using namespace tervane::app;
using namespace tervane::app::test;

// Builds the real main form over temporary folders and inspects it the way assistive software
// would. Two tests gather text lines from a shared checker and fail with the joined list, so one
// run names every problem it found. The third asks Qt's accessibility interface of each run bar
// directly.
class AppAccessibilityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mainWindowInputsAreNamed();
    void optionsInputsAreNamed();
    void runBarsTellTheirValue();
};

void AppAccessibilityTest::mainWindowInputsAreNamed()
{
    // Declared before the fixture, so the fixture is destroyed first and the folders outlive the
    // form.
    const TestFolders folders;
    FormFixture fixture(folders);
    TMainForm& form = fixture.Form();
    form.ShowCaptions(false); // picture buttons only: their names must still be read
    const QStringList problems = tervane::test::AccessibilityProblems(form);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

void AppAccessibilityTest::optionsInputsAreNamed()
{
    const TestFolders folders;
    FormFixture fixture(folders);
    TMainForm& form = fixture.Form();
    form.CreateOptionForm();
    QStringList problems = tervane::test::AccessibilityProblems(*form.OptionForm());
    VersionSources sources;
    TAboutBox about(sources, &form);
    // Appended to the option form's problems, so a failure in one window does not hide those of
    // the other.
    problems += tervane::test::AccessibilityProblems(about);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

void AppAccessibilityTest::runBarsTellTheirValue()
{
    const TestFolders folders;
    FormFixture fixture(folders);
    TMainForm& form = fixture.Form();
    for (controls::TStreamBar* bar : {&form.RunProgress(), &form.FileProgress()}) {
        QVERIFY(!bar->accessibleName().isEmpty());
        // With a maximum of 200 the position and the percentage differ: 50 of 200 must read as
        // 25%, so a bar that told its raw position as text would fail.
        bar->SetMax(200);
        bar->SetPosition(50);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(bar);
        QVERIFY(accessible != nullptr);
        QCOMPARE(accessible->role(), QAccessible::ProgressBar);
        QAccessibleValueInterface* value = accessible->valueInterface();
        QVERIFY(value != nullptr);
        QCOMPARE(value->currentValue().toInt(), 50);
        QCOMPARE(value->maximumValue().toInt(), 200);
        QCOMPARE(value->minimumValue().toInt(), 0);
        QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("25%"));
    }
}

QTEST_MAIN(AppAccessibilityTest)
#include "accessibility_test.moc"
