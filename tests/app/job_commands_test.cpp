// The job list and the commands on it: loading a device, delete one and several, copy and
// paste, reorder and the saved order, add and edit through the editor, the error-log link.
#include "app/job_list_view.h"
#include "app_test_support.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <filesystem>

using namespace tervane;
using namespace tervane::app;
using namespace tervane::app::test;

namespace {

// Stands in for the error-log window and notes each request as "job|path", so one comparison
// checks both values. The widget and the position are ignored.
class RecordingViewer final : public ErrorLogViewer
{
public:
    void Show(QWidget*, const QPoint&, const std::string& jobName,
              const std::string& logPath) override
    {
        Shown.push_back(jobName + "|" + logPath);
    }
    std::vector<std::string> Shown;
};

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Gives the captions in row order as a QStringList, so that they can be compared directly with the
// result of Names().
QStringList Rows(JobListView& list)
{
    QStringList rows;
    for (const std::string& caption : list.Captions())
        rows << Q(caption);
    return rows;
}

QStringList Names(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* name : names)
        list << QString::fromUtf8(name);
    return list;
}

bool Exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

} // namespace

// No device is plugged in for these tests: LoadDeviceJobs() shows a device's jobs from its folder
// alone, and the commands work on that list and on the job files.
class JobCommandsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void loadingListsByIndexWithCells();
    void jobsWithoutFoldersAreReportedAndListed();
    void deleteSeveralRows_data();
    void deleteSeveralRows();
    void deleteOneAsksWithItsName();
    void pasteGivesAFreeName();
    void pasteFromAnotherDeviceKeepsTheName();
    void moveUpAndTheSavedOrder();
    void reloadBeforeSavingBringsTheOldOrderBack();
    void addFillsTheNewRowOrRemovesIt();
    void missingErrorLogIsReported();
    void clickOnTheStatusLinkOpensTheLog();
    void commandStatesFollowTheSelection();

private:
    std::unique_ptr<TestFolders> m_folders;
    // There is no cleanup slot, so the last test's form lives until the class is destroyed. Being
    // declared after the folders, it then goes before them.
    std::unique_ptr<FormFixture> m_fixture;
    TMainForm& Form() { return m_fixture->Form(); }
    JobListView& List() { return Form().JobList(); }
    // Jobs A, B, C, D of device "Pocket", then the device shown.
    void ShowFourJobs();
};

void JobCommandsTest::init()
{
    // The form is destroyed before the assignment below deletes the folders it was built on.
    m_fixture.reset();
    m_folders = std::make_unique<TestFolders>();
    m_fixture = std::make_unique<FormFixture>(*m_folders);
}

// The rows match the indexes, 0 for A up to 3 for D, so tests can name a job by its row: row 2 is
// 'A' + 2, which is C.
void JobCommandsTest::ShowFourJobs()
{
    for (int i = 0; i < 4; ++i)
        m_folders->WriteJob("Pocket", std::string(1, char('A' + i)), i);
    QVERIFY(Form().LoadDeviceJobs("Pocket"));
}

void JobCommandsTest::loadingListsByIndexWithCells()
{
    // The jobs are written out of order, with index 1 first, so the expected list cannot come from
    // the order of writing.
    m_folders->WriteJob("Pocket", "Second", 1, storage::kPathPcToCe);
    m_folders->WriteJob("Pocket", "First", 0, storage::kPathBoth);
    m_folders->WriteJob("Pocket", "Third", 2, storage::kPathCeToPc);
    QVERIFY(Form().LoadDeviceJobs("Pocket"));

    QCOMPARE(Rows(List()), Names({"First", "Second", "Third"}));
    // The arrow follows the copy direction: both ways gives RL, PC to CE gives R and CE to PC
    // gives L.
    QCOMPARE(List().CellText(0, kColumnPath), QStringLiteral("<IMG src=\"ARROW_RL\"></>"));
    QCOMPARE(List().CellText(1, kColumnPath), QStringLiteral("<IMG src=\"ARROW_R\"></>"));
    QCOMPARE(List().CellText(2, kColumnPath), QStringLiteral("<IMG src=\"ARROW_L\"></>"));
    // A job that copies both ways has no one-way mode to show and gets "-", while the one-way job
    // below shows its mode.
    QCOMPARE(List().CellText(0, kColumnMode), QStringLiteral("-"));
    QCOMPARE(List().CellText(1, kColumnMode), QStringLiteral("Sync"));
    QCOMPARE(List().CellText(0, kColumnStatus), QStringLiteral("-"));
    QCOMPARE(Form().DeviceLabel().text(), QStringLiteral("Pocket"));
    QVERIFY(Form().AnyPeriodicJob());
    QVERIFY(Exists(m_folders->DeviceFolder("Pocket") + "/device.dir"));
}

void JobCommandsTest::jobsWithoutFoldersAreReportedAndListed()
{
    m_folders->WriteJob("Pocket", "Bare", 0);
    storage::IniFile bare(m_folders->DeviceFolder("Pocket") + "/Bare.jobdat");
    // The job is written complete and then loses both folder names, so these are the only things
    // wrong with it.
    bare.WriteStr("JobData", "PCFolder", "");
    bare.WriteStr("JobData", "CeFolder", "");
    QVERIFY(Form().LoadDeviceJobs("Pocket"));
    // The missing folders are reported but do not keep the job out of the list, so it can still be
    // selected and edited.
    QCOMPARE(List().RowCount(), 1);
    // One job gives two separate messages, the PC folder before the CE folder.
    QCOMPARE(m_fixture->Boxes.Texts(),
             QStringList({QStringLiteral("No Folder Name of PC on Bare."),
                          QStringLiteral("No Folder Name of CE on Bare.")}));
    QCOMPARE(m_fixture->Boxes.Shown[0].Caption, QStringLiteral("Tervane"));
}

void JobCommandsTest::deleteSeveralRows_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("OK removes exactly the selected rows") << true << Names({"B", "D"});
    QTest::newRow("Cancel keeps every job") << false << Names({"A", "B", "C", "D"});
}

void JobCommandsTest::deleteSeveralRows()
{
    QFETCH(bool, confirm);
    QFETCH(QStringList, left);
    ShowFourJobs();
    const std::string folder = m_folders->DeviceFolder("Pocket");
    // The error log belongs to the job and must disappear with it, but stay when the question is
    // cancelled.
    m_folders->WriteFile(folder + "/A.errorlog", "x");
    // Rows 0 and 2 are chosen because rows shift during deletion: once A is gone, C is at row 1
    // and D at row 2. Using the old numbers from the top down would remove D instead of C.
    List().SetRowSelected(0, true);
    List().SetRowSelected(2, true);
    m_fixture->Boxes.Answers = {confirm ? BoxAnswer::Ok : BoxAnswer::Cancel};

    Form().DeleteClick();

    // Two jobs are selected, but one question covers them both.
    QCOMPARE(m_fixture->Boxes.Shown.size(), size_t(1));
    const ShownBox& box = m_fixture->Boxes.Shown[0];
    QCOMPARE(box.Caption, QStringLiteral("Warning"));
    QCOMPARE(box.Icon, BoxIcon::Warning);
    QCOMPARE(box.Text, QStringLiteral("Are you sure that you want to delete the selected Jobs?\n"
                                      "This operation can not be undone."));
    QCOMPARE(Rows(List()), left);
    QCOMPARE(Exists(folder + "/A.jobdat"), !confirm);
    QCOMPARE(Exists(folder + "/A.errorlog"), !confirm);
    QCOMPARE(Exists(folder + "/C.jobdat"), !confirm);
    QVERIFY(Exists(folder + "/B.jobdat"));
}

void JobCommandsTest::deleteOneAsksWithItsName()
{
    ShowFourJobs();
    List().SelectOnly(1);
    // No answer was queued, yet the job is deleted below, so the fixture's default answer counts
    // as agreement.
    Form().DeleteClick();
    QCOMPARE(m_fixture->Boxes.Texts(),
             QStringList({QStringLiteral("Are you sure that you want to delete the job, 'B'?\n"
                                         "This operation can not be undone.")}));
    QCOMPARE(Rows(List()), Names({"A", "C", "D"}));
}

void JobCommandsTest::pasteGivesAFreeName()
{
    m_folders->WriteJob("Pocket", "Mail", 0);
    const std::string folder = m_folders->DeviceFolder("Pocket");
    {
        // The source job gets a last status and log data, so that the test can show the pasted job
        // does not inherit them. The block closes the file object before the device is loaded.
        storage::IniFile job(folder + "/Mail.jobdat");
        job.WriteStr("JobData", "LastStatus", "Complete");
        job.WriteStr("LastLogData", "Count", "1");
    }
    QVERIFY(Form().LoadDeviceJobs("Pocket"));
    List().SelectOnly(0);
    Form().CopyClick();
    QVERIFY(Form().Actions().Paste->isEnabled());

    Form().PasteClick();

    // The name "Mail" is taken in this device, so the copy becomes "Mail (2)" and is listed after
    // its source.
    QCOMPARE(Rows(List()), Names({"Mail", "Mail (2)"}));
    QCOMPARE(List().CellText(0, kColumnStatus), QStringLiteral("Complete"));
    QCOMPARE(List().CellText(1, kColumnStatus), QStringLiteral("-"));
    const storage::IniFile pasted(folder + "/Mail (2).jobdat");
    // The new job has not run yet, so the log data of the source must be missing from its file and
    // not merely hidden in the list.
    QVERIFY(!pasted.Check("LastLogData", "Count"));
    QVERIFY(!Exists(folder + "/Mail (2).lastrecord"));
}

void JobCommandsTest::pasteFromAnotherDeviceKeepsTheName()
{
    m_folders->WriteJob("Pocket", "Mail", 0);
    m_folders->WriteJob("Other", "Notes", 0);
    QVERIFY(Form().LoadDeviceJobs("Pocket"));
    List().SelectOnly(0);
    Form().CopyClick();
    // Another device is loaded between copy and paste, so what was copied must survive the
    // rebuilding of the list. "Mail" is free in this device, so no number is added.
    QVERIFY(Form().LoadDeviceJobs("Other"));
    Form().PasteClick();
    // Both have index 0; equal indexes come by name.
    QCOMPARE(Rows(List()), Names({"Mail", "Notes"}));
}

void JobCommandsTest::moveUpAndTheSavedOrder()
{
    ShowFourJobs();
    List().SelectOnly(2);
    // C at row 2 changes places with B at row 1. The selection moves along with the job, so a
    // repeated move would carry the same job further.
    Form().MoveUp();
    QCOMPARE(Rows(List()), Names({"A", "C", "B", "D"}));
    QCOMPARE(List().SelectedRows(), std::vector<int>{1});
    Form().Actions().JobPopup->hide();

    // Moving changes the list alone; this call writes each job's row number into its file as
    // Index.
    Form().SaveJobOrder();
    const std::string folder = m_folders->DeviceFolder("Pocket");
    const char* expected[] = {"A", "C", "B", "D"};
    for (int index = 0; index < 4; ++index) {
        const storage::IniFile job(folder + "/" + expected[index] + ".jobdat");
        // The default of -1 is no valid row, so a missing Index fails the comparison even for the
        // first job, where a default of 0 would pass.
        QCOMPARE(job.ReadInt("JobData", "Index", -1), index);
    }
    // Loading again reads the order from the files, which shows that it was stored and not just
    // kept in the list.
    QVERIFY(Form().LoadDeviceJobs("Pocket"));
    QCOMPARE(Rows(List()), Names({"A", "C", "B", "D"}));
}

void JobCommandsTest::reloadBeforeSavingBringsTheOldOrderBack()
{
    ShowFourJobs();
    List().SelectOnly(0);
    Form().MoveDown();
    Form().Actions().JobPopup->hide();
    QCOMPARE(Rows(List()), Names({"B", "A", "C", "D"}));
    // The files still hold the indexes 0 to 3 for A to D, as SaveJobOrder() was not called, so
    // reading them again undoes the move.
    Form().ReloadCurrentDevice();
    QCOMPARE(Rows(List()), Names({"A", "B", "C", "D"}));
}

void JobCommandsTest::addFillsTheNewRowOrRemovesIt()
{
    ShowFourJobs();
    m_fixture->Editor.Next = {"E", storage::kTimingManualOnly, storage::kPathCeToPc,
                              storage::kOnewayMove};
    Form().AddClick();
    QCOMPARE(List().RowCount(), 5);
    // Four jobs take rows 0 to 3, so the new one is at row 4.
    QCOMPARE(List().Caption(4), std::string("E"));
    QCOMPARE(List().Timing(4), storage::kTimingManualOnly);
    QCOMPARE(List().CellText(4, kColumnMode), QStringLiteral("Move"));
    QCOMPARE(List().CellText(4, kColumnPath), QStringLiteral("<IMG src=\"ARROW_L\"></>"));

    // When the editor is cancelled, the new row must not stay behind. The count remains at the 5
    // reached by the first add.
    m_fixture->Editor.Accept = false;
    Form().AddClick();
    QCOMPARE(List().RowCount(), 5);
}

void JobCommandsTest::missingErrorLogIsReported()
{
    RecordingViewer viewer;
    m_fixture->Services.ErrorLog = &viewer;
    ShowFourJobs();
    const std::string folder = m_folders->DeviceFolder("Pocket");
    m_folders->WriteFile(folder + "/B.errorlog", "line\n");

    // Row 1 is B, the only job with an error log, so the viewer gets its name and full path.
    Form().OpenErrorLog(1, QPoint(10, 10));
    QCOMPARE(viewer.Shown, std::vector<std::string>{"B|" + folder + "/B.errorlog"});

    // Row 0 is A, which has no log file. The user gets a message with the expected path, and the
    // viewer is not called.
    Form().OpenErrorLog(0, QPoint(10, 10));
    QCOMPARE(m_fixture->Boxes.Texts(),
             QStringList({QStringLiteral("The error log could not be found. : ") +
                          Q(folder + "/A.errorlog")}));
    QCOMPARE(m_fixture->Boxes.Shown[0].Caption, QStringLiteral("Error"));
    QCOMPARE(m_fixture->Boxes.Beeps, 2);
}

void JobCommandsTest::clickOnTheStatusLinkOpensTheLog()
{
    RecordingViewer viewer;
    m_fixture->Services.ErrorLog = &viewer;
    ShowFourJobs();
    const std::string folder = m_folders->DeviceFolder("Pocket");
    m_folders->WriteFile(folder + "/C.errorlog", "line\n");
    // Only the first part of the status is a link; the word "today" lies outside it, so a click in
    // the same cell can hit or miss.
    List().SetStatus(2, QStringLiteral("<A HREF=\"file:///error\">2 item(s) failed</A> today"));
    Form().resize(640, 400);
    Form().show();
    // The window has to be on screen before the cell's rectangle and the click positions taken
    // from it can be relied on.
    QVERIFY(QTest::qWaitForWindowExposed(&Form()));

    // The first click lands a third of the width right of the centre, five sixths across the cell:
    // in a cell 120 wide that is 60 + 40 = 100, past the text of the link.
    const QRect cell = List().visualRect(List().model()->index(2, kColumnStatus));
    // Beside the link nothing happens; on it the log opens.
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, cell.center() + QPoint(cell.width() / 3, 0));
    QVERIFY(viewer.Shown.empty());
    // Twelve pixels from the left edge of the cell is within the link, which begins the text.
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 12, cell.center().y()));
    QCOMPARE(viewer.Shown, std::vector<std::string>{"C|" + folder + "/C.errorlog"});
}

void JobCommandsTest::commandStatesFollowTheSelection()
{
    ShowFourJobs();
    const MainFormActions& a = Form().Actions();
    // The states are tested from an empty selection, whatever loading the device has selected.
    // Paste is off as well, since nothing has been copied yet.
    List().clearSelection();
    QVERIFY(!a.Edit->isEnabled());
    QVERIFY(!a.Delete->isEnabled());
    QVERIFY(!a.Paste->isEnabled());
    QVERIFY(a.Add->isEnabled());

    List().SelectOnly(0);
    QVERIFY(a.Edit->isEnabled());
    QVERIFY(a.Copy->isEnabled());
    // Not connected: the selected jobs cannot run.
    QVERIFY(!a.RunSelected->isEnabled());

    // With two rows selected, the commands that need exactly one job go off, while Delete accepts
    // several.
    List().SetRowSelected(1, true);
    QVERIFY(!a.Edit->isEnabled());
    QVERIFY(!a.OpenPCFolder->isEnabled());
    QVERIFY(a.Delete->isEnabled());
}

// The application object made here is required by the form and its widgets, and Qt runs each slot
// on it in the order of declaration.
QTEST_MAIN(JobCommandsTest)
#include "job_commands_test.moc"
