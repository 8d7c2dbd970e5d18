// The guard against mass deletion in the window: a run the user started asks, with No as the
// default, and an automatic run skips the job with a balloon. Either way nothing is deleted
// unless the user says yes.
#include "app/job_list_view.h"
#include "app_test_support.h"
#include "connection_fixture.h"
#include "engine/job_loader.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>

using namespace tervane;
using namespace tervane::app;
using namespace tervane::app::test;

namespace {

constexpr int kRunTimeoutMs = 60000;
// The expected messages spell this number out as "4 item(s)", so changing it means changing those
// texts too.
constexpr int kFiles = 4;

// The command goes through the shell, so callers put paths inside arguments in single quotes
// themselves. The output is thrown away, and any exit status other than 0 gives false.
bool DevSim(const std::string& arguments)
{
    const std::string command =
        "'" + BinDir() + "/tervane-devsim' " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The name starts with a slash so that it can be appended straight to a folder path: i = 0 gives
// "/f0.txt".
std::string FileName(int i)
{
    return "/f" + std::to_string(i) + ".txt";
}

// Answers the program's real message boxes the way a user in a hurry does: Enter.
class EnterPresser final : public QObject
{
public:
    // A message box runs its own event loop while the code that opened it waits. The timer keeps
    // firing in that loop, which is how the box gets its answer.
    EnterPresser()
    {
        connect(&m_timer, &QTimer::timeout, this, &EnterPresser::Poll);
        m_timer.start(20);
    }

    QString Caption;
    QString Text;
    bool DefaultIsNo = false;
    int Pressed = 0;

private:
    // Handles one box per tick. The caption, text and default button are read before the key is
    // sent, because Enter closes the box, and the loop is left at once because the list of widgets
    // may then be out of date.
    void Poll()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box == nullptr || !box->isVisible())
                continue;
            Caption = box->windowTitle();
            Text = box->text();
            DefaultIsNo = box->defaultButton() == box->button(QMessageBox::No);
            ++Pressed;
            QTest::keyClick(box, Qt::Key_Return);
            return;
        }
    }

    QTimer m_timer;
};

} // namespace

class MassDeleteTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void enterKeepsTheDeviceFiles();
    void yesDeletesThem();
    void automaticRunSkipsTheJobWithABalloon();

private:
    // A two-way job "Docs" in step on both sides, then the PC folder emptied (as when a drive
    // is not mounted).
    void SyncThenEmptyThePcFolder(TMainForm& form);
    bool RunAndWait(TMainForm& form, int kind);
    bool DeviceFilesKept() const;

    std::unique_ptr<TestFolders> m_folders;
    std::string m_deviceRoot;
    std::string m_pc;
    // Set only after the simulator has connected, so cleanup does not disconnect anything when
    // init skipped or failed earlier.
    bool m_connected = false;
};

void MassDeleteTest::init()
{
    m_folders = std::make_unique<TestFolders>();
    m_deviceRoot = m_folders->Path("device");
    m_pc = m_folders->Path("pc/docs");
    std::filesystem::create_directories(m_deviceRoot + "/Docs");
    if (!std::filesystem::exists(BinDir() + "/tervane-devsim"))
        QSKIP("the simulated device is not built");
    QVERIFY(DevSim("create Pocket --root '" + m_deviceRoot + "'"));
    QVERIFY(DevSim("connect Pocket"));
    m_connected = true;
    // The files start on the PC side only; the first run has to bring them to the device.
    for (int i = 0; i < kFiles; ++i)
        m_folders->WriteFile(m_pc + FileName(i), "text");
    m_folders->WriteJob("Pocket", "Docs", 0, storage::kPathBoth, m_pc, "\\Docs");
}

void MassDeleteTest::cleanup()
{
    if (m_connected)
        DevSim("disconnect");
    m_connected = false;
}

// The spy's wait counts only signals that arrive after it begins, so this relies on the run ending
// from the event loop and not inside StartRun. A refused start returns false without waiting.
bool MassDeleteTest::RunAndWait(TMainForm& form, int kind)
{
    QSignalSpy ended(&form, &TMainForm::runEnded);
    return form.StartRun(kind) && ended.wait(kRunTimeoutMs);
}

void MassDeleteTest::SyncThenEmptyThePcFolder(TMainForm& form)
{
    QVERIFY(form.Initialize());
    // Initialize may leave a countdown running. Stopping it keeps an automatic start from mixing
    // with the run requested next.
    if (form.CountdownTimer().isActive())
        form.StopClick();
    QVERIFY(RunAndWait(form, engine::kRunAll));
    // Proves that the first run really copied the files; otherwise a later check that they were
    // kept or deleted would mean nothing.
    QVERIFY(DeviceFilesKept());
    std::filesystem::remove_all(m_pc);
    // The folder is made again because the case under test is an empty folder, not a missing one.
    std::filesystem::create_directories(m_pc);
}

bool MassDeleteTest::DeviceFilesKept() const
{
    for (int i = 0; i < kFiles; ++i) {
        if (!std::filesystem::exists(m_deviceRoot + "/Docs" + FileName(i)))
            return false;
    }
    return true;
}

void MassDeleteTest::enterKeepsTheDeviceFiles()
{
    FormFixture fixture(*m_folders);
    fixture.RegistryWithoutValues();
    QtMessageBoxes realBoxes;
    // The default button and the effect of Enter can be seen only on a real QMessageBox, so the
    // recording boxes are replaced here.
    fixture.Services.Boxes = &realBoxes;
    TMainForm& form = fixture.Form();
    SyncThenEmptyThePcFolder(form);

    // Created after the first synchronisation, so Pressed counts only the boxes of the second run.
    EnterPresser user;
    QVERIFY(RunAndWait(form, engine::kRunAll));

    QCOMPARE(user.Pressed, 1);
    QVERIFY(user.DefaultIsNo);
    QCOMPARE(user.Caption, QString::fromStdString(common::GetStr(1221)));
    QVERIFY2(user.Text.contains(QStringLiteral("CE: 4 item(s) to be deleted")),
             qPrintable(user.Text));
    QVERIFY2(user.Text.contains(QStringLiteral("The PC folder of the job is empty")),
             qPrintable(user.Text));
    QVERIFY2(user.Text.contains(QStringLiteral("\\Docs\\f0.txt")), qPrintable(user.Text));
    QVERIFY(DeviceFilesKept());
    const QString status = form.JobList().CellText(0, kColumnStatus);
    QVERIFY2(status.startsWith(QStringLiteral("Not run: 4 item(s) would be deleted")),
             qPrintable(status));
}

void MassDeleteTest::yesDeletesThem()
{
    FormFixture fixture(*m_folders);
    fixture.RegistryWithoutValues();
    TMainForm& form = fixture.Form();
    SyncThenEmptyThePcFolder(form);
    // Forgets whatever was shown up to here, so the single box counted below must come from the
    // second run.
    fixture.Boxes.Shown.clear();
    fixture.Boxes.Answers = {BoxAnswer::Yes};

    QVERIFY(RunAndWait(form, engine::kRunAll));

    QCOMPARE(fixture.Boxes.Shown.size(), size_t(1));
    QCOMPARE(fixture.Boxes.Shown[0].Buttons, BoxButtons::YesNoDefaultNo);
    QCOMPARE(fixture.Boxes.Shown[0].Icon, BoxIcon::Warning);
    // is_empty throws if the folder itself is gone, so this also requires that only the content of
    // Docs was deleted.
    QVERIFY(std::filesystem::is_empty(m_deviceRoot + "/Docs"));
}

void MassDeleteTest::automaticRunSkipsTheJobWithABalloon()
{
    FormFixture fixture(*m_folders);
    fixture.RegistryWithoutValues();
    RecordingTray tray;
    TMainForm& form = fixture.Form();
    form.SetNotificationArea(&tray);
    SyncThenEmptyThePcFolder(form);
    fixture.Boxes.Shown.clear();
    tray.Balloons.clear();

    QVERIFY(RunAndWait(form, engine::kRunAutomatic));

    QVERIFY2(fixture.Boxes.Shown.empty(), qPrintable(fixture.Boxes.Texts().join(u'|')));
    QVERIFY(DeviceFilesKept());
    // Other balloons may appear during the run; exactly one of them has to carry this text.
    QVERIFY2(tray.BalloonTexts()
                     .filter(QStringLiteral("The job 'Docs' was skipped: it would "
                                            "delete 4 item(s)."))
                     .size() == 1,
             qPrintable(tray.BalloonTexts().join(u'|')));
    const QString status = form.JobList().CellText(0, kColumnStatus);
    QVERIFY2(status.startsWith(QStringLiteral("Not run: ")), qPrintable(status));
}

QTEST_MAIN(MassDeleteTest)
#include "mass_delete_test.moc"
