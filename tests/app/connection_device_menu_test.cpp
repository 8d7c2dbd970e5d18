// The device menu: one radio item per device folder, choosing one shows its jobs (names with
// '&' included), the menu follows the folders at the next connection, and deleting the shown
// device's records after the question.
#include "app/device_menu.h"
#include "connection_fixture.h"

#include <QAction>
#include <QMenu>
#include <QTest>

using namespace tervane;
using namespace tervane::app;
using namespace tervane::app::test;

// Each test gets fresh folders and a fresh form from init(). The form is not initialized there, so
// a test can still add devices before it calls Initialize().
class ConnectionDeviceMenuTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void itemsAreTheDeviceFolders();
    void choosingShowsTheDevice_data();
    void choosingShowsTheDevice();
    void menuFollowsTheFoldersAtTheNextConnection();
    void deleteDevice_data();
    void deleteDevice();
    void deleteWithoutADeviceAsksNothing();

private:
    TMainForm& Form() { return m_fixture->Form(); }
    QStringList Captions() const;

    // The form fixture is built on these folders. It is declared after them so that it is
    // destroyed before them.
    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<FormFixture> m_fixture;
};

void ConnectionDeviceMenuTest::init()
{
    // The old form must go first: the assignment below deletes the previous test's folders, and a
    // form still alive would be left without them.
    m_fixture.reset();
    m_folders = std::make_unique<TestFolders>();
    m_fixture = std::make_unique<FormFixture>(*m_folders);
    std::filesystem::create_directories(m_folders->Path("pc"));
    // "R&D" is in the set because an ampersand has a special meaning in menu captions. Each device
    // has exactly one job, which the row counts below rely on.
    for (const char* device : {"Pocket1", "R&D", "Zeta"})
        m_folders->WriteJob(device, "Mail", 0, storage::kPathBoth, m_folders->Path("pc"));
    // A folder without marker or job is no device.
    std::filesystem::create_directories(m_folders->Data + "Stray");
}

void ConnectionDeviceMenuTest::cleanup()
{
    m_fixture.reset();
    m_folders.reset();
}

// The captions are returned as the menu holds them, in menu order and with ampersands still
// doubled.
QStringList ConnectionDeviceMenuTest::Captions() const
{
    QStringList captions;
    for (QAction* item : m_fixture->Form().Actions().DeviceMenu->actions())
        captions << item->text();
    return captions;
}

void ConnectionDeviceMenuTest::itemsAreTheDeviceFolders()
{
    QVERIFY(Form().Initialize());
    // Qt takes a single '&' in a caption as the mark of a shortcut letter, so the folder "R&D"
    // needs the caption "R&&D" to be displayed properly. "Stray" must not appear.
    QCOMPARE(Captions(), QStringList({QStringLiteral("Pocket1"), QStringLiteral("R&&D"),
                                      QStringLiteral("Zeta")}));
    for (QAction* item : Form().Actions().DeviceMenu->actions())
        QVERIFY(item->isCheckable());
    QVERIFY(std::filesystem::exists(m_folders->DeviceFolder("Zeta") + "/device.dir"));
}

void ConnectionDeviceMenuTest::choosingShowsTheDevice_data()
{
    QTest::addColumn<QString>("device");
    QTest::newRow("a plain name") << "Zeta";
    QTest::newRow("a name holding an ampersand finds its own folder") << "R&D";
}

void ConnectionDeviceMenuTest::choosingShowsTheDevice()
{
    QFETCH(QString, device);
    QVERIFY(Form().Initialize());
    // The item is looked up by folder name, not by caption, so "R&D" is passed with its single
    // ampersand. A name without an item gives null.
    QAction* item = Form().Devices().Item(device.toStdString());
    QVERIFY(item != nullptr);

    item->trigger();

    QCOMPARE(QString::fromStdString(Form().CurrentDevice()), device);
    QCOMPARE(Form().DeviceLabel().text(), device);
    QCOMPARE(Form().JobList().Captions(), std::vector<std::string>{"Mail"});
    QVERIFY(item->isChecked());
    // Counting over the whole menu shows that the chosen item is the only one checked, which the
    // check on the item alone would not.
    int checked = 0;
    for (QAction* other : Form().Actions().DeviceMenu->actions())
        checked += other->isChecked() ? 1 : 0;
    QCOMPARE(checked, 1);
}

void ConnectionDeviceMenuTest::menuFollowsTheFoldersAtTheNextConnection()
{
    if (!SimulatedDevices::Available())
        QSKIP("the simulated device is not built");
    SimulatedDevices devices(*m_folders);
    // The device exists in the simulator but has no folder among the records yet, so the menu
    // built by Initialize() cannot list it.
    QVERIFY(devices.Create("Fresh", "Fresh"));
    QVERIFY(Form().Initialize());
    QVERIFY(Form().Devices().Item("Fresh") == nullptr);
    QVERIFY(devices.Connect("Fresh"));

    QVERIFY(Form().ConnectionCheck());
    Form().StopClick();

    QVERIFY(Form().Devices().Item("Fresh") != nullptr);
    QVERIFY(Form().Devices().Item("Fresh")->isChecked());
    // While a device is connected the menu is locked, although it has just gained the new item and
    // checked it.
    QVERIFY(!Form().Actions().DeviceMenu->isEnabled());
}

void ConnectionDeviceMenuTest::deleteDevice_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("Yes removes the folder and empties the list") << true;
    QTest::newRow("No keeps everything") << false;
}

void ConnectionDeviceMenuTest::deleteDevice()
{
    QFETCH(bool, confirm);
    QVERIFY(Form().Initialize());
    Form().Devices().Item("Zeta")->trigger();
    // Boxes shown before this point are dropped, so the count of one below covers the delete
    // question alone.
    m_fixture->Boxes.Shown.clear();
    m_fixture->Boxes.Answers = {confirm ? BoxAnswer::Yes : BoxAnswer::No};

    Form().Actions().DeleteDevice->trigger();

    QCOMPARE(m_fixture->Boxes.Shown.size(), size_t(1));
    const ShownBox& box = m_fixture->Boxes.Shown[0];
    QCOMPARE(box.Caption, QStringLiteral("Warning"));
    QCOMPARE(box.Buttons, BoxButtons::YesNo);
    QCOMPARE(box.Text, QStringLiteral("The Device Setting 'Zeta' will be deleted. \n"
                                      "You cannot undo this change.\nContinue ?"));
    // With Yes the folder must be gone, with No it must still be there, hence the negated flag.
    QCOMPARE(std::filesystem::exists(m_folders->DeviceFolder("Zeta")), !confirm);
    QCOMPARE(Form().DeviceLabel().text(), confirm ? QStringLiteral("-") : QStringLiteral("Zeta"));
    QCOMPARE(Form().JobList().RowCount(), confirm ? 0 : 1);
    if (!confirm)
        return;
    // The item stays until the menu is built again; choosing it makes an empty device.
    QAction* item = Form().Devices().Item("Zeta");
    // The item outlives the deleted folder, so triggering it has to cope with a device that has no
    // records left.
    QVERIFY(item != nullptr);
    item->trigger();
    QVERIFY(std::filesystem::exists(m_folders->DeviceFolder("Zeta") + "/device.dir"));
    QCOMPARE(Form().JobList().RowCount(), 0);
}

// Initialize() finds three device folders but selects none of them, as the "-" label shows. The
// delete command then has no target and must return before it asks.
void ConnectionDeviceMenuTest::deleteWithoutADeviceAsksNothing()
{
    QVERIFY(Form().Initialize());
    m_fixture->Boxes.Shown.clear();
    Form().Actions().DeleteDevice->trigger();
    QVERIFY(m_fixture->Boxes.Shown.empty());
    QCOMPARE(Form().DeviceLabel().text(), QStringLiteral("-"));
}

QTEST_MAIN(ConnectionDeviceMenuTest)
#include "connection_device_menu_test.moc"
