// The enable group box passes its state on to everything inside it.
#include "controls/enable_group_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QTest>
#include <QVBoxLayout>

using tervane::controls::TEnableGroupBox;

class EnableGroupBoxTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cascadesThroughAPanelAndBack()
    {
        TEnableGroupBox box;
        // The box lives on the stack and owns its children through Qt's parent links, so the
        // widgets made with new need no delete.
        auto* panel = new QFrame(&box);
        auto* check = new QCheckBox(panel);
        auto* combo = new QComboBox(&box);
        box.SetEnabled(false);
        QVERIFY(!box.isEnabled());
        QVERIFY(!panel->isEnabled());
        QVERIFY(!check->isEnabled());
        QVERIFY(!combo->isEnabled());
        box.SetEnabled(true);
        QVERIFY(panel->isEnabled());
        QVERIFY(check->isEnabled());
        QVERIFY(combo->isEnabled());
    }

    void explicitlyDisabledChildComesBackWithTheBox()
    {
        // Qt alone would keep a child disabled that was disabled on its own.
        TEnableGroupBox box;
        auto* check = new QCheckBox(&box);
        check->setEnabled(false);
        // The box is already enabled here, so the call must reach the children even though the
        // box's own state does not change.
        box.SetEnabled(true);
        QVERIFY(check->isEnabled());
    }

    void nestedBoxFollows()
    {
        TEnableGroupBox outer;
        auto* inner = new TEnableGroupBox(&outer);
        auto* check = new QCheckBox(inner);
        // The state is set by property name here, with no direct call to SetEnabled, and must
        // still reach the check box inside the inner box.
        outer.setProperty("enabled", false);
        QVERIFY(!inner->isEnabled());
        QVERIFY(!check->isEnabled());
    }
};

QTEST_MAIN(EnableGroupBoxTest)
#include "enable_group_box_test.moc"
