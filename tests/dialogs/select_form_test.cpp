// The side question of the job editor.
#include "dialogs/select_form.h"

#include "dialogs/dialog_prompts.h"

#include <QPushButton>
#include <QTest>

using namespace tervane::dialogs;

// Builds the form directly, without a parent or an event loop, and checks which side can be
// chosen, what result a click leaves behind and how the two buttons are laid out. The
// constructor's flag says whether a device is connected, and the device button depends on it.
class SelectFormTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void deviceSideNeedsAConnection()
    {
        TSelectForm connected(true);
        TSelectForm unplugged(false);
        QVERIFY(connected.CeButton()->isEnabled());
        QVERIFY(!unplugged.CeButton()->isEnabled());
        QVERIFY(unplugged.PcButton()->isEnabled());
        QCOMPARE(connected.windowTitle(), QStringLiteral("Select Folder"));
    }

    void buttonsGiveTheirSide_data()
    {
        QTest::addColumn<bool>("device");
        QTest::addColumn<int>("result");
        QTest::newRow("PC folder") << false << kSelectPc;
        QTest::newRow("device folder") << true << kSelectCe;
    }

    void buttonsGiveTheirSide()
    {
        QFETCH(bool, device);
        QFETCH(int, result);
        TSelectForm form(true);
        (device ? form.CeButton() : form.PcButton())->click();
        // click() runs the connected slots before it returns, so the result is already set here
        // without exec().
        QCOMPARE(form.result(), result);
    }

    void buttonsSpanTheWidthAndShareTheFreeHeight()
    {
        TSelectForm form(true);
        form.resize(300, 150);
        form.show(); // a hidden window gets its resize event when shown
        const QRect pc = form.PcButton()->geometry();
        const QRect ce = form.CeButton()->geometry();
        QCOMPARE(pc.left() * 2 + pc.width(), 300);
        QCOMPARE(ce.width(), pc.width());
        const int gap = pc.top();
        // QRect::bottom() is top + height - 1, hence the extra 1 to get the free pixels between
        // the buttons.
        QCOMPARE(ce.top() - pc.bottom() - 1, gap);
        // Three equal gaps, above, between and below: buttons 30 high would give (150 - 60) / 3 =
        // 30.
        QVERIFY(gap == (150 - 2 * pc.height()) / 3);
    }
};

QTEST_MAIN(SelectFormTest)
#include "select_form_test.moc"
