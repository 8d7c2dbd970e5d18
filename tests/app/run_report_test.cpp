// After a run: each job keeps its last run's report, one command away from its row and from the
// run's balloon, with the counts and each item's result.
#include "app/job_list_view.h"
#include "app/run_report_window.h"
#include "connection_fixture.h"
#include "storage/job_folder.h"
#include "storage/run_report.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace tervane;
using namespace tervane::app;
using namespace tervane::app::test;

namespace {

constexpr int kRunTimeoutMs = 60000;

// The report window the next command opens, looked at by check and closed; any other window
// it opens (the error log, from the status's other link) is closed too.
void InspectNextReport(const std::function<void(RunReportWindow&)>& check, bool& seen)
{
    QTimer::singleShot(0, [check, &seen] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            return;
        if (auto* window = qobject_cast<RunReportWindow*>(modal)) {
            check(*window);
            seen = true;
        }
        modal->close();
    });
}

// Runs every job of the shown device and waits for the run's end.
bool RunAllJobs(TMainForm& form)
{
    QSignalSpy ended(&form, &TMainForm::runEnded);
    return form.StartRun(1) && ended.wait(kRunTimeoutMs);
}

bool LoadDocsReport(TMainForm& form, storage::JobRunReport& report)
{
    return storage::LoadRunReport(
        storage::JobFilePath(form.CurrentDeviceFolder(), "Docs", storage::kRunReportExtension),
        report);
}

} // namespace

class RunReportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!SimulatedDevices::Available())
            QSKIP("the simulated device is not built");
    }
    void runLeavesAReportPerJobWithItsFailures();
    void conflictsAreCountedInTheReport();
};

void RunReportTest::runLeavesAReportPerJobWithItsFailures()
{
    TestFolders folders;
    SimulatedDevices devices(folders);
    QVERIFY(devices.Create("Pocket", "Pocket"));
    QVERIFY(devices.Connect("Pocket"));
    const std::string pc = folders.Path("pc/docs");
    std::filesystem::create_directories(pc);
    std::ofstream(pc + "/a.txt") << "alpha";
    std::ofstream(pc + "/b.txt") << "beta";
    std::filesystem::create_directories(folders.Path("devices/Pocket/Docs"));
    folders.WriteJob("Pocket", "Docs", 0, storage::kPathPcToCe, pc, "\\Docs");

    // The device refuses the first file it is asked to open, three times (a copy tries thrice): one
    // copy fails, the other is done.
    struct Fault
    {
        Fault() { ::setenv("TERVANE_DEVSIM_FAIL_OPEN", "1,2,3", 1); }
        ~Fault() { ::unsetenv("TERVANE_DEVSIM_FAIL_OPEN"); }
    } fault;
    FormFixture fixture(folders);
    fixture.RegistryWithoutValues();
    TMainForm& form = fixture.Form();
    QVERIFY(form.Initialize());
    if (form.CountdownTimer().isActive())
        form.StopClick();
    QVERIFY(RunAllJobs(form));

    storage::JobRunReport report;
    QVERIFY(LoadDocsReport(form, report));
    QCOMPARE(report.Copied, 1);
    QCOMPARE(report.Failed, 1);
    QCOMPARE(report.Deleted, 0);
    QCOMPARE(report.Conflicts, 0);
    QCOMPARE(report.Items.size(), size_t(2));

    // From the job's row.
    form.JobList().SelectOnly(0);
    form.UpdateCommandStates();
    QVERIFY(form.Actions().RunReport->isEnabled());
    bool seen = false;
    InspectNextReport(
        [](RunReportWindow& window) {
            QVERIFY(window.Summary().text().contains(QStringLiteral("1 copied")));
            QVERIFY(window.Summary().text().contains(QStringLiteral("1 failed")));
            QVERIFY(window.Summary().text().contains(QStringLiteral("0 conflicts")));
            QCOMPARE(window.Items().topLevelItemCount(), 2);
            window.FailuresOnly().setChecked(true);
            QCOMPARE(window.Items().topLevelItemCount(), 1);
            QCOMPARE(window.Items().topLevelItem(0)->text(0), QStringLiteral("Failed"));
        },
        seen);
    form.Actions().RunReport->trigger();
    QVERIFY(seen);

    // One click on the "Report" link at the end of the job's status.
    QVERIFY(form.JobList().ReportAvailable(0));
    form.resize(900, 400);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect cell = form.JobList().visualRect(form.JobList().model()->index(0, kColumnStatus));
    seen = false;
    for (int x = cell.left(); x < cell.right() && !seen; x += 3) {
        InspectNextReport([](RunReportWindow&) {}, seen);
        QTest::mouseClick(form.JobList().viewport(), Qt::LeftButton, {},
                          QPoint(x, cell.center().y()));
        QCoreApplication::processEvents();
    }
    QVERIFY(seen);

    // From the balloon at the run's end: the job that failed.
    seen = false;
    InspectNextReport(
        [](RunReportWindow& window) {
            QCOMPARE(window.windowTitle(), QStringLiteral("Last Run - Docs"));
        },
        seen);
    form.ShowLastRunReport();
    QVERIFY(seen);
}

void RunReportTest::conflictsAreCountedInTheReport()
{
    TestFolders folders;
    SimulatedDevices devices(folders);
    QVERIFY(devices.Create("Pocket", "Pocket"));
    QVERIFY(devices.Connect("Pocket"));
    const std::string pc = folders.Path("pc/docs");
    const std::string device = folders.Path("devices/Pocket/Docs");
    std::filesystem::create_directories(pc);
    std::filesystem::create_directories(device);
    std::ofstream(pc + "/a.txt") << "alpha";
    folders.WriteJob("Pocket", "Docs", 0, storage::kPathBoth, pc, "\\Docs");

    FormFixture fixture(folders);
    fixture.RegistryWithoutValues();
    TMainForm& form = fixture.Form();
    QVERIFY(form.Initialize());
    if (form.CountdownTimer().isActive())
        form.StopClick();
    QVERIFY(RunAllJobs(form));
    QVERIFY(std::filesystem::exists(device + "/a.txt"));

    // Both copies edited before the next run, the device's later.
    std::ofstream(pc + "/a.txt") << "alpha, edited on the PC";
    std::ofstream(device + "/a.txt") << "alpha, edited on the device too";
    const auto later = std::filesystem::last_write_time(pc + "/a.txt") + std::chrono::minutes(2);
    std::filesystem::last_write_time(device + "/a.txt", later);
    QVERIFY(RunAllJobs(form));

    storage::JobRunReport report;
    QVERIFY(LoadDocsReport(form, report));
    QCOMPARE(report.Conflicts, 1);
    QCOMPARE(report.Failed, 0);
}

QTEST_MAIN(RunReportTest)
#include "run_report_test.moc"
