// Every dialog can be read by a screen reader: named inputs, named picture buttons.
#include "../support/accessibility_checks.h"
#include "every_dialog.h"

#include <QTest>

using namespace tervane::dialogs::test;

class DialogAccessibilityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyInputIsNamed_data();
    void everyInputIsNamed();
};

void DialogAccessibilityTest::everyInputIsNamed_data()
{
    QTest::addColumn<QString>("dialog");
    for (const QString& dialog : kDialogs)
        QTest::newRow(qPrintable(dialog)) << dialog;
}

void DialogAccessibilityTest::everyInputIsNamed()
{
    QFETCH(QString, dialog);
    DialogServices services;
    const std::unique_ptr<QWidget> window = MakeDialog(dialog, services);
    QVERIFY(window != nullptr);
    const QStringList problems = tervane::test::AccessibilityProblems(*window);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

QTEST_MAIN(DialogAccessibilityTest)
#include "accessibility_test.moc"
