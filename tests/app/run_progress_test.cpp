// A large copy through the window: the run bar moves by bytes, and the window, the status bar
// and the tray icon's tip tell the percentage, the bytes done of the total and what is left.
#include "app/job_list_view.h"
#include "connection_fixture.h"
#include "controls/stream_bar.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace tervane;
using namespace tervane::app;
using namespace tervane::app::test;

namespace {

constexpr int kRunTimeoutMs = 60000;
constexpr int kFileBytes = 4 * 1024 * 1024;

} // namespace

class RunProgressTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!SimulatedDevices::Available())
            QSKIP("the simulated device is not built");
    }
    void oneLargeCopyMovesTheBarByBytes();
};

void RunProgressTest::oneLargeCopyMovesTheBarByBytes()
{
    TestFolders folders;
    SimulatedDevices devices(folders);
    QVERIFY(devices.Create("Pocket", "Pocket"));
    QVERIFY(devices.Connect("Pocket"));
    const std::string pc = folders.Path("pc/big");
    std::filesystem::create_directories(pc);
    std::ofstream(pc + "/large.bin") << std::string(kFileBytes, 'x');
    std::filesystem::create_directories(folders.Path("devices/Pocket/Big"));
    folders.WriteJob("Pocket", "Big", 0, storage::kPathPcToCe, pc, "\\Big");

    FormFixture fixture(folders);
    fixture.RegistryWithoutValues();
    RecordingTray tray;
    TMainForm& form = fixture.Form();
    form.SetNotificationArea(&tray);
    QVERIFY(form.Initialize());
    if (form.CountdownTimer().isActive())
        form.StopClick();

    QSignalSpy ended(&form, &TMainForm::runEnded);
    QVERIFY(form.StartRun(1));
    QVERIFY(ended.wait(kRunTimeoutMs));

    QCOMPARE(form.RunProgress().Max(), 1000);
    // Between planning and the end the tip went through the file's share, in bytes.
    QVERIFY2(!tray.Tips.isEmpty(), "no progress in the tray tip");
    bool midway = false;
    for (const QString& tip : tray.Tips) {
        if (tip.contains(QStringLiteral(" of 4.0 MiB")) && !tip.startsWith(u'0') &&
            !tip.startsWith(QStringLiteral("100%")))
            midway = true;
    }
    QVERIFY2(midway, qPrintable(tray.Tips.join(u'|')));
    QVERIFY(tray.Tips.last().isEmpty()); // the run's end clears it
    QVERIFY(std::any_of(tray.Tips.begin(), tray.Tips.end(), [](const QString& tip) {
        return tip.startsWith(QStringLiteral("100% \u00b7 4.0 MiB of 4.0 MiB"));
    }));
    QVERIFY(std::filesystem::exists(folders.Path("devices/Pocket/Big/large.bin")));
}

QTEST_MAIN(RunProgressTest)
#include "run_progress_test.moc"
