// The job editor against job files in a temporary device folder; every box and picker is
// answered by FakePrompts.
#include "dialogs/job_form.h"

#include "common/messages.h"
#include "dialogs/message_text.h"
#include "fake_prompts.h"
#include "pc_home.h"
#include "quiet_device.h"
#include "storage/ini_file.h"
#include "storage/job_file.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tervane;
using dialogs::Msg;
using dialogs::PromptAnswer;
using dialogs::PromptIcon;
using dialogs::TJobForm;
using dialogs::test::FakePrompts;
using dialogs::test::HomeQ;
using dialogs::test::HomeStd;

// Runs the job editor TJobForm on .jobdat files in a temporary folder and checks the saved files,
// the controls and the messages shown. A typical test stores a job with WriteJob or fills in a new
// one, drives the controls, clicks OK and reads the result back with Stored() or Bytes(). Folder,
// prompts and form are made anew in init(), and answers have to be queued before the call that
// asks for them. The declaration here lets std::string be a data column type, as
// excludedDeviceFolder needs.
Q_DECLARE_METATYPE(std::string)

class JobFormTest : public QObject
{
    Q_OBJECT

private:
    // These three are made in init() and deleted in cleanup(), so they live for one test or one
    // data row.
    QTemporaryDir* m_dir = nullptr;
    FakePrompts* m_prompts = nullptr;
    TJobForm* m_form = nullptr;

    std::string Folder() const { return m_dir->path().toStdString() + "/"; }
    std::string JobPath(const std::string& name) const { return Folder() + name + ".jobdat"; }

    // Lists plain files of any kind, companions such as Old.lastrecord included, sorted by name so
    // that the whole list can be compared. Folders are left out, which
    // failedSaveLeavesTheJobUnderItsOldName relies on.
    QStringList JobFiles() const
    {
        return QDir(m_dir->path()).entryList(QDir::Files, QDir::Name);
    }

    // Raw content, to show that a refused save changed nothing at all. A file that can't be opened
    // gives an empty array, so callers write the job first.
    QByteArray Bytes(const std::string& name) const
    {
        QFile file(QString::fromStdString(JobPath(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Opens the file anew at each call, so the result is what is on disk and not what the form
    // holds.
    storage::JobSettings Stored(const std::string& name) const
    {
        return storage::LoadJobSettings(storage::IniFile(JobPath(name)),
                                        storage::JobDefaults::Editor);
    }

    // Uses the same SaveJobSettings as the storage code, so the tests need not know the file's
    // layout.
    void WriteJob(const std::string& name, const storage::JobSettings& settings)
    {
        storage::IniFile file(JobPath(name));
        storage::SaveJobSettings(file, settings);
    }

    // A job with both folders and the target patterns set, which OK accepts as it stands. Tests
    // change the one setting they are about.
    static storage::JobSettings Basic()
    {
        storage::JobSettings settings;
        settings.PCFolder = HomeStd("docs");
        settings.CeFolder = "\\Data";
        settings.TargetFile = {"*.*", "*"};
        return settings;
    }

    // Fills a new job and presses OK.
    bool AddJob(const QString& name)
    {
        m_form->PrepareNewJob(0);
        m_form->NameEdit()->setText(name);
        // Both folders are needed, as OK refuses a job that lacks either.
        m_form->PcFolderEdit()->setText(HomeQ("docs"));
        m_form->CeFolderEdit()->setText(QStringLiteral("\\Data"));
        m_form->OkButton()->click();
        return m_form->result() == QDialog::Accepted;
    }

    // Keeps the order in which the messages came. Comparing the whole list also shows that no
    // further message followed.
    QStringList Texts() const
    {
        QStringList texts;
        for (const auto& message : m_prompts->messages)
            texts.append(message.Text);
        return texts;
    }

private Q_SLOTS:
    void initTestCase() { common::ResourceInit(common::kLanguageEnglish); }

    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        // Set before the form is built, so that the data folder already lies inside the temporary
        // one when the constructor runs.
        qputenv("TERVANE_DATA_DIR", m_dir->filePath(QStringLiteral("data")).toUtf8());
        m_prompts = new FakePrompts;
        // Built with neither a device binding nor a conversion component. A test that needs the
        // device browser builds its own form.
        m_form = new TJobForm(*m_prompts, nullptr, nullptr);
        m_form->SetDeviceFolder(Folder());
    }

    // The form uses the prompts, so it goes first. Deleting the QTemporaryDir removes the folder
    // with its job files, so that comes last.
    void cleanup()
    {
        delete m_form;
        delete m_prompts;
        delete m_dir;
    }

    void okWithAnEmptyNameWritesNothing()
    {
        m_form->PrepareNewJob(0);
        m_form->PcFolderEdit()->setText(HomeQ("docs"));
        m_form->CeFolderEdit()->setText(QStringLiteral("\\Data"));
        m_form->OkButton()->click();
        // The other fields are filled in, so the empty name is the sole reason for the refusal.
        QCOMPARE(Texts(), QStringList{Msg(1002)});
        QCOMPARE(m_prompts->messages[0].Icon, PromptIcon::None);
        QVERIFY(JobFiles().isEmpty());
        QVERIFY(m_form->result() != QDialog::Accepted);
    }

    void missingFoldersAreNamedBySide_data()
    {
        QTest::addColumn<QString>("pcFolder");
        QTest::addColumn<QString>("ceFolder");
        QTest::addColumn<QString>("side");
        // One side is empty in each row, and the message has to name that side. For the filled
        // side no question about creating a missing folder is expected.
        QTest::newRow("no PC folder") << QString() << QStringLiteral("\\Data") << "PC";
        QTest::newRow("no device folder") << QStringLiteral("/tmp/x") << QString() << "CE";
    }

    void missingFoldersAreNamedBySide()
    {
        QFETCH(QString, pcFolder);
        QFETCH(QString, ceFolder);
        QFETCH(QString, side);
        m_form->PrepareNewJob(0);
        m_form->NameEdit()->setText(QStringLiteral("Job"));
        m_form->PcFolderEdit()->setText(pcFolder);
        m_form->CeFolderEdit()->setText(ceFolder);
        // CheckInput is called without OK, so this covers the check by itself: it reports the
        // fault and writes no file.
        QVERIFY(!m_form->CheckInput());
        QCOMPARE(Texts(), QStringList{dialogs::FormatMsg(1200, {side})});
        QVERIFY(JobFiles().isEmpty());
    }

    void newJobIsWrittenWithWhatTheDialogShows()
    {
        QVERIFY(AddJob(QStringLiteral("Photos")));
        QCOMPARE(JobFiles(), QStringList{QStringLiteral("Photos.jobdat")});
        const storage::JobSettings stored = Stored("Photos");
        QCOMPARE(stored.PCFolder, HomeStd("docs"));
        QCOMPARE(stored.CeFolder, std::string("\\Data"));
        // AddJob types only the name and the folders. The patterns, the direction and the options
        // checked from here on come from the form's starting state.
        QCOMPARE(stored.TargetFile, (std::vector<std::string>{"*.*", "*"}));
        QCOMPARE(stored.Path, storage::kPathBoth);
        QVERIFY(stored.RetrieveSubdir);
        QVERIFY(stored.PCRecycle);
        QCOMPARE(m_form->JobName(), std::string("Photos"));
    }

    // LoadJob fills the controls, and AddJob then calls PrepareNewJob on the same form. That keeps
    // the target patterns and the excluded folders but clears the excluded files.
    void newJobStartsFromWhatTheDialogLastShowed()
    {
        storage::JobSettings settings = Basic();
        settings.TargetFile = {"*.txt"};
        settings.ExceptDir = {"\\Cache"};
        settings.Exceptions = {"*.tmp"};
        WriteJob("Old", settings);
        m_form->LoadJob("Old");
        QVERIFY(AddJob(QStringLiteral("New")));
        const storage::JobSettings stored = Stored("New");
        QCOMPARE(stored.TargetFile, std::vector<std::string>{"*.txt"});
        QCOMPARE(stored.ExceptDir, std::vector<std::string>{"\\Cache"});
        QVERIFY(stored.Exceptions.empty()); // emptied for a new job
    }

    // Alpha and ALPHA count as the same job, so neither a rename nor a clash is reported. The
    // changes go into Alpha.jobdat, and the job keeps its old spelling.
    void caseOnlyRenameSavesIntoTheExistingFile()
    {
        WriteJob("Alpha", Basic());
        m_form->PrepareEditJob("Alpha", 3);
        m_form->NameEdit()->setText(QStringLiteral("ALPHA"));
        m_form->PcFolderEdit()->setText(HomeQ("other"));
        m_form->OkButton()->click();
        QVERIFY(m_prompts->messages.empty());
        QCOMPARE(m_form->result(), int(QDialog::Accepted));
        QCOMPARE(JobFiles(), QStringList{QStringLiteral("Alpha.jobdat")});
        QCOMPARE(Stored("Alpha").PCFolder, HomeStd("other"));
        // The number given to PrepareEditJob is saved with the job as its Index.
        QCOMPARE(Stored("Alpha").Index, 3);
        QCOMPARE(m_form->JobName(), std::string("Alpha"));
    }

    void renameOntoAnotherJobIsRefusedWithTheQuotedName()
    {
        WriteJob("One", Basic());
        storage::JobSettings two = Basic();
        two.PCFolder = HomeStd("two");
        WriteJob("Two", two);
        const QByteArray oneBefore = Bytes("One");
        const QByteArray twoBefore = Bytes("Two");
        m_form->PrepareEditJob("One", 0);
        m_form->NameEdit()->setText(QStringLiteral("two"));
        m_form->OkButton()->click();
        // The typed "two" clashes with the job Two despite the letter case, and the message quotes
        // the name as it was typed.
        QCOMPARE(Texts(), QStringList{QStringLiteral("'two' ") + Msg(1003)});
        // Neither the edited job nor the one in the way may change, so both files are compared
        // byte for byte.
        QCOMPARE(Bytes("One"), oneBefore);
        QCOMPARE(Bytes("Two"), twoBefore);
    }

    void renameMovesTheCompanionsAndTheJob()
    {
        WriteJob("Old", Basic());
        // Companions share the job's base name. Only the move matters here, so any content will
        // do.
        QFile record(QString::fromStdString(Folder() + "Old.lastrecord"));
        QVERIFY(record.open(QIODevice::WriteOnly));
        record.write("record");
        record.close();
        m_form->PrepareEditJob("Old", 0);
        m_form->NameEdit()->setText(QStringLiteral("Renamed"));
        m_form->OkButton()->click();
        QVERIFY(m_prompts->messages.empty());
        // The full list shows that the files were moved: a copy would have left the Old files
        // behind.
        QCOMPARE(JobFiles(), (QStringList{QStringLiteral("Renamed.jobdat"),
                                          QStringLiteral("Renamed.lastrecord")}));
        QCOMPARE(m_form->JobName(), std::string("Renamed"));
    }

    void deviceFolderTheDeviceCannotHoldIsRefused_data()
    {
        QTest::addColumn<QString>("folder");
        // Tells which field gets the folder: the job's device folder, or its recycle folder on the
        // device.
        QTest::addColumn<bool>("recycle");
        QTest::newRow("colon and asterisk") << QStringLiteral("\\a:b*") << false;
        QTest::newRow("question mark below a folder") << QStringLiteral("\\Data\\what?") << false;
        QTest::newRow("no leading backslash") << QStringLiteral("Data") << false;
        QTest::newRow("recycle folder with a pipe") << QStringLiteral("\\a|b") << true;
    }

    void deviceFolderTheDeviceCannotHoldIsRefused()
    {
        QFETCH(QString, folder);
        QFETCH(bool, recycle);
        m_form->PrepareNewJob(0);
        m_form->NameEdit()->setText(QStringLiteral("Job"));
        m_form->PcFolderEdit()->setText(HomeQ("docs"));
        // The recycle row gets a good device folder, so that only the recycle folder can be
        // refused.
        m_form->CeFolderEdit()->setText(recycle ? QStringLiteral("\\Data") : folder);
        if (recycle) {
            // The option has to be on, because with it off the recycle folder is saved empty and
            // its text would not matter.
            m_form->CeRecycleBox()->setChecked(true);
            m_form->CeRecycleFolderEdit()->setText(folder);
        }
        m_form->OkButton()->click();
        QCOMPARE(Texts(), QStringList{Msg(1068)});
        QVERIFY(m_form->result() != QDialog::Accepted);
        QVERIFY(JobFiles().isEmpty());
    }

    void missingPcFolderIsCreatedWhenTheUserAgrees_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::newRow("agreed: created and saved") << true;
        QTest::newRow("declined: the editor stays open") << false;
    }

    void missingPcFolderIsCreatedWhenTheUserAgrees()
    {
        QFETCH(bool, agree);
        // None of the three levels exists yet, so agreeing has to create the parents as well.
        const QString missing = m_dir->filePath(QStringLiteral("pc/new/folder"));
        m_prompts->messageAnswers.push_back(agree ? PromptAnswer::Ok : PromptAnswer::Cancel);
        m_form->PrepareNewJob(0);
        m_form->NameEdit()->setText(QStringLiteral("Job"));
        m_form->PcFolderEdit()->setText(missing);
        m_form->CeFolderEdit()->setText(QStringLiteral("\\Data"));
        m_form->OkButton()->click();
        QCOMPARE(m_prompts->messages.size(), size_t(1));
        QVERIFY(m_prompts->messages[0].Text.contains(missing));
        QCOMPARE(m_prompts->messages[0].Icon, PromptIcon::Question);
        // The one answer decides all that follows: declining creates no folder, does not accept
        // the form and writes no job.
        QCOMPARE(QFileInfo(missing).isDir(), agree);
        QCOMPARE(m_form->result() == QDialog::Accepted, agree);
        QCOMPARE(JobFiles().contains(QStringLiteral("Job.jobdat")), agree);
    }

    // The check approves the new name but touches no file. Renaming belongs to the saving that OK
    // starts, so a check can be made without consequences.
    void checkAloneRenamesNothing()
    {
        WriteJob("Old", Basic());
        m_form->PrepareEditJob("Old", 0);
        m_form->NameEdit()->setText(QStringLiteral("Renamed"));
        QVERIFY(m_form->CheckInput());
        QCOMPARE(JobFiles(), QStringList{QStringLiteral("Old.jobdat")});
    }

    void failedSaveLeavesTheJobUnderItsOldName()
    {
        // A job file the save cannot rewrite (a folder in its place) makes the save fail after
        // the rename.
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Old.jobdat")));
        // The companion moves along with the job, so finding it as Old.lastrecord afterwards shows
        // that the rename was taken back.
        QFile record(QString::fromStdString(Folder() + "Old.lastrecord"));
        QVERIFY(record.open(QIODevice::WriteOnly));
        record.write("record");
        record.close();
        m_form->PrepareEditJob("Old", 0);
        m_form->NameEdit()->setText(QStringLiteral("Renamed"));
        m_form->PcFolderEdit()->setText(HomeQ("docs"));
        m_form->CeFolderEdit()->setText(QStringLiteral("\\Data"));
        m_form->OkButton()->click();
        QCOMPARE(m_form->result(), int(QDialog::Rejected));
        QCOMPARE(m_prompts->messages.size(), size_t(1));
        // The folder named Old.jobdat does not appear here because JobFiles() lists plain files.
        // The next check covers it.
        QCOMPARE(JobFiles(), QStringList{QStringLiteral("Old.lastrecord")});
        QVERIFY(QFileInfo(m_dir->filePath(QStringLiteral("Old.jobdat"))).isDir());
        QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("Renamed.jobdat"))));
        // Saved again with the failure gone, the rename happens then.
        QVERIFY(QDir(m_dir->path()).rmdir(QStringLiteral("Old.jobdat")));
        WriteJob("Old", Basic());
        // The form still edits Old and still has Renamed in its name field, so a second OK is
        // enough to repeat the rename.
        m_form->OkButton()->click();
        QCOMPARE(JobFiles(), (QStringList{QStringLiteral("Renamed.jobdat"),
                                          QStringLiteral("Renamed.lastrecord")}));
    }

    void targetPatternWithABackslashIsRefused()
    {
        storage::JobSettings settings = Basic();
        // The bad pattern comes from a stored job, not from the one-line edit, so the check has to
        // run when saving and not just on entry.
        settings.TargetFile = {"*.txt", "sub\\*.doc"};
        WriteJob("Job", settings);
        const QByteArray before = Bytes("Job");
        m_form->PrepareEditJob("Job", 0);
        m_form->OkButton()->click();
        QCOMPARE(Texts(), QStringList{Msg(1068)});
        QCOMPARE(Bytes("Job"), before);
        // Deleting the item lets it through.
        m_form->TargetFileList()->setCurrentRow(1);
        m_form->DeleteTargetFile();
        m_form->OkButton()->click();
        QCOMPARE(m_form->result(), int(QDialog::Accepted));
        QCOMPARE(Stored("Job").TargetFile, std::vector<std::string>{"*.txt"});
    }

    void entryTooLongToStoreIsRefused_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("refused");
        // Inside the test's folder, in names the PC can hold, so that it can be created.
        QString fits = HomeQ("docs");
        // Each turn adds a slash and up to 200 letters, and the last turn is cut to end at 2045
        // exactly. From 1800 characters, for example, the path grows to 2001, then by a slash and
        // 43 letters. Names of 200 stay below the usual limit of 255 for one name.
        while (fits.size() < 2045)
            fits += u'/' + QString(std::min<qsizetype>(200, 2044 - fits.size()), u'd');
        const QString over = fits + u'd';
        // Three bytes a character: 700 characters are 2100 bytes.
        const QString wide = QStringLiteral("/") + QString(700, QChar(0x30C7));
        // The limit lies between 2045 and 2046 bytes. The first row just fits and the second is
        // one over; the wide path has only 701 characters but 2101 bytes, so it is refused too.
        QTest::newRow("longest PC folder that fits") << "pc" << fits << false;
        QTest::newRow("PC folder one byte over") << "pc" << over << true;
        QTest::newRow("PC folder counted in bytes, not characters") << "pc" << wide << true;
        // Turned into a device path, because a folder without a leading backslash would be refused
        // for that reason, with another message.
        QTest::newRow("device folder") << "ce" << QString(over).replace(u'/', u'\\') << true;
        QTest::newRow("target pattern") << "target" << QString(2046, u'x') << true;
        QTest::newRow("exception pattern") << "exception" << QString(2046, u'x') << true;
        QTest::newRow("excluded folder") << "folder" << QString(over).replace(u'/', u'\\')
                                         << true;
    }

    void entryTooLongToStoreIsRefused()
    {
        QFETCH(QString, where);
        QFETCH(QString, entry);
        QFETCH(bool, refused);
        m_form->PrepareNewJob(0);
        m_form->NameEdit()->setText(QStringLiteral("Long"));
        m_form->PcFolderEdit()->setText(where == u"pc" ? entry : QStringLiteral("/home/u"));
        m_form->CeFolderEdit()->setText(where == u"ce" ? entry : QStringLiteral("\\Data"));
        // The entry goes straight into the list, past the one-line edit, so the check made by OK
        // is the one that has to catch it.
        if (where == u"target")
            m_form->TargetFileList()->addItem(entry);
        if (where == u"exception")
            m_form->ExceptionList()->addItem(entry);
        if (where == u"folder")
            m_form->ExceptFolderList()->addItem(entry);
        m_form->OkButton()->click();
        if (!refused) {
            QCOMPARE(m_form->result(), int(QDialog::Accepted));
            QCOMPARE(Stored("Long").PCFolder, entry.toStdString());
            return;
        }
        QVERIFY(m_form->result() != QDialog::Accepted);
        QVERIFY(JobFiles().isEmpty());
        // The message shows the first 60 characters and three dots, not the whole entry. It has to
        // be the only message, so no question about creating a folder may come first.
        QCOMPARE(Texts(),
                 QStringList{dialogs::FormatMsg(1230, {entry.left(60) + QStringLiteral("...")})});
    }

    // Both ways only disables the one-way choice. Move stays checked underneath and counts again
    // as soon as a single direction is picked, even the opposite one.
    void bothWaysDisablesTheOneWayGroupAndKeepsItsChoice()
    {
        m_form->PrepareNewJob(0);
        m_form->ChooseDirection(storage::kPathPcToCe);
        QVERIFY(m_form->OnewayGroup()->isEnabled());
        m_form->MoveModeButton()->setChecked(true);
        m_form->ChooseDirection(storage::kPathBoth);
        QVERIFY(!m_form->OnewayGroup()->isEnabled());
        QVERIFY(!m_form->MoveModeButton()->isEnabled());
        m_form->ChooseDirection(storage::kPathCeToPc);
        QVERIFY(m_form->OnewayGroup()->isEnabled());
        QVERIFY(m_form->MoveModeButton()->isEnabled());
        QVERIFY(m_form->MoveModeButton()->isChecked());
        QCOMPARE(m_form->OnewayMode(), storage::kOnewayMove);
    }

    void timingWarningOnlyWhenTheUserPicksAnAutomaticTiming_data()
    {
        QTest::addColumn<int>("timing");
        QTest::addColumn<bool>("autoSync");
        QTest::addColumn<bool>("warns");
        // The warning needs two things at once: a timing that runs by itself and automatic sync
        // switched off. The last two rows each lack one of them.
        QTest::newRow("every check, automatic sync off") << 0 << false << true;
        QTest::newRow("first run only, automatic sync off") << 1 << false << true;
        QTest::newRow("by hand, automatic sync off") << 2 << false << false;
        QTest::newRow("every check, automatic sync on") << 0 << true << false;
    }

    void timingWarningOnlyWhenTheUserPicksAnAutomaticTiming()
    {
        QFETCH(int, timing);
        QFETCH(bool, autoSync);
        QFETCH(bool, warns);
        storage::JobSettings settings = Basic();
        settings.SyncTiming = storage::kTimingFirstRunOnly;
        WriteJob("Job", settings);
        m_form->SetPeriodicalCheck(autoSync);
        m_form->PrepareEditJob("Job", 0);
        m_form->show();
        QVERIFY(m_prompts->messages.empty()); // loading a job never warns
        QCOMPARE(m_form->SyncTiming(), storage::kTimingFirstRunOnly);
        // A click on a radio button emits clicked even when the button is already checked. The
        // loaded job has the first-run timing, so the row with timing 1 clicks a checked button
        // and still expects the warning.
        m_form->TimingButton(timing)->click();
        QCOMPARE(m_form->SyncTiming(), timing);
        if (warns) {
            QCOMPARE(Texts(), QStringList{Msg(1095)});
            QCOMPARE(m_prompts->messages[0].Caption, QStringLiteral("Information"));
            QCOMPARE(m_prompts->messages[0].Icon, PromptIcon::Information);
        } else {
            QVERIFY(m_prompts->messages.empty());
        }
        m_form->hide();
    }

    void excludedDeviceFolder_data()
    {
        QTest::addColumn<std::string>("chosen");
        QTest::addColumn<QString>("added"); // empty: refused with 1069
        QTest::newRow("the job's folder itself") << std::string("\\Data") << QString();
        QTest::newRow("a folder below it") << std::string("\\Data\\Cache") << "\\Cache";
        // The job's folder is \Data, so \data\Cache\Old loses its first part despite the other
        // letter case, and \Cache\Old is kept.
        QTest::newRow("two levels, other letter case")
            << std::string("\\data\\Cache\\Old") << "\\Cache\\Old";
    }

    void excludedDeviceFolder()
    {
        QFETCH(std::string, chosen);
        QFETCH(QString, added);
        WriteJob("Job", Basic());
        m_prompts->deviceFolders.push_back(chosen);
        // A binding that was never started: the browser is the fake's.
        dialogs::test::QuietDevice device;
        device::TRapiFunc& rapi = device.rapi;
        // m_form has no device binding, so this test needs a form of its own. It is declared after
        // the device and therefore destroyed before it.
        TJobForm form(*m_prompts, &rapi, nullptr);
        form.SetDeviceFolder(Folder());
        form.PrepareEditJob("Job", 0);
        // Emptied first, so that the count at the end shows just what AddExceptDir added.
        form.ExceptFolderList()->clear();
        // The direction decides which side is browsed: the device's folders from device to PC, the
        // PC's folders from PC to device.
        form.ChooseDirection(storage::kPathCeToPc);
        form.AddExceptDir();
        QCOMPARE(m_prompts->devices.size(), std::size_t{1});
        // The browser starts in the job's own device folder, since only folders below it can be
        // excluded.
        QCOMPARE(m_prompts->devices[0].Root, std::string("\\Data"));
        if (added.isEmpty()) {
            QCOMPARE(Texts(), QStringList{Msg(1069)});
            QCOMPARE(m_prompts->messages[0].Icon, PromptIcon::Error);
            QCOMPARE(form.ExceptFolderList()->count(), 0);
        } else {
            QVERIFY(m_prompts->messages.empty());
            QCOMPARE(form.ExceptFolderList()->count(), 1);
            QCOMPARE(form.ExceptFolderList()->item(0)->text(), added);
        }
    }

    void excludedPcFolder_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("typed"); // what the one-line edit gives, when it opens
        QTest::addColumn<QString>("added");
        // The part below the job's folder is kept, with backslashes: docs/a/b becomes \a\b.
        QTest::newRow("a folder below the job's") << HomeQ("docs/a/b") << QString() << "\\a\\b";
        // Choosing the job's own folder leaves nothing to cut off, so the one-line edit opens. A
        // single backslash stands for that folder itself and adds nothing.
        QTest::newRow("the job's folder, single backslash confirmed")
            << HomeQ("docs") << "\\" << QString();
        // The slash at the end of the chosen folder must not hide that it is the job's own. The
        // backslash at the end of the typed folder is dropped before it is added.
        QTest::newRow("the job's folder, a typed folder") << HomeQ("docs/") << "\\Cache\\"
                                                          << "\\Cache";
    }

    void excludedPcFolder()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, typed);
        QFETCH(QString, added);
        WriteJob("Job", Basic());
        m_form->PrepareEditJob("Job", 0);
        m_form->ExceptFolderList()->clear();
        m_form->ChooseDirection(storage::kPathPcToCe);
        m_prompts->pcFolders.push_back(chosen);
        // An answer is queued only for the rows in which the one-line edit should open.
        if (!typed.isEmpty())
            m_prompts->lineAnswers.push_back(typed);
        m_form->AddExceptDir();
        QCOMPARE(m_prompts->pcRoots, std::vector<QString>{HomeQ("docs")});
        if (!typed.isEmpty()) {
            QCOMPARE(m_prompts->lines.size(), std::size_t{1});
            QCOMPARE(m_prompts->lines[0].Prefill, QStringLiteral("\\"));
            QCOMPARE(m_prompts->lines[0].Caption, QStringLiteral("Exceptive Dir"));
            QCOMPARE(m_prompts->lines[0].Mode, dialogs::OneLineMode::Folder);
        }
        QCOMPARE(m_form->ExceptFolderList()->count(), added.isEmpty() ? 0 : 1);
        if (!added.isEmpty())
            QCOMPARE(m_form->ExceptFolderList()->item(0)->text(), added);
    }

    // Excluded folders are stored relative to the job's folders, so with both fields still empty
    // there is nothing to measure a choice against.
    void excludedFolderNeedsBothFolders()
    {
        m_form->PrepareNewJob(0);
        m_form->AddExceptDir();
        QCOMPARE(Texts(), QStringList{Msg(1106)});
        QCOMPARE(m_prompts->messages[0].Icon, PromptIcon::Information);
    }

    void bothWaysAsksTheSideAndStopsWithoutAnAnswer()
    {
        WriteJob("Job", Basic());
        m_form->PrepareEditJob("Job", 0);
        // Both ways, the form must ask which side is meant. No answer is queued for that question,
        // so neither folder picker may open.
        m_form->AddExceptDir(); // no side chosen
        QVERIFY(m_prompts->pcRoots.empty());
        QVERIFY(m_prompts->devices.empty());
    }

    void recycleFolderIsSavedEmptyWhenTheOptionIsOff()
    {
        storage::JobSettings settings = Basic();
        settings.CeRecycle = false;
        settings.CeRecycleFolder = "\\Trash";
        WriteJob("Job", settings);
        m_form->PrepareEditJob("Job", 0);
        // The stored \Trash is already dropped on loading, because the option is off.
        QVERIFY(m_form->CeRecycleFolderEdit()->text().isEmpty());
        m_form->OkButton()->click();
        QCOMPARE(m_form->result(), int(QDialog::Accepted));
        // The default "x" tells an empty value from a missing key: a missing key would read as
        // "x".
        QCOMPARE(storage::IniFile(JobPath("Job")).ReadStr("JobData", "CeRecycleFolder", "x"),
                 std::string());
    }

    void deviceRecycleOptionEnablesItsFolder()
    {
        m_form->PrepareNewJob(0);
        m_form->show();
        // Gives the box a known state, so that the first click turns it on and the second turns it
        // off.
        m_form->CeRecycleBox()->setChecked(false);
        m_form->CeRecycleBox()->click();
        QVERIFY(m_form->CeRecycleFolderEdit()->isEnabled());
        QVERIFY(m_form->CeRecycleFolderButton()->isEnabled());
        m_form->CeRecycleBox()->click();
        QVERIFY(!m_form->CeRecycleFolderEdit()->isEnabled());
        QVERIFY(!m_form->CeRecycleFolderButton()->isEnabled());
        m_form->hide();
    }

    void targetAndExcludedFilesGoThroughTheOneLineEdit()
    {
        m_form->PrepareNewJob(0);
        m_form->TargetFileList()->clear();
        // The answers are used in order: *.txt for the first addition, the empty one for the
        // second, *.md for the edit further down.
        m_prompts->lineAnswers = {QStringLiteral("*.txt"), QString(), QStringLiteral("*.md")};
        m_form->AddTargetFile();
        m_form->AddTargetFile(); // empty: nothing added
        QCOMPARE(m_form->TargetFileList()->count(), 1);
        QCOMPARE(m_prompts->lines[0].Caption, QStringLiteral("Target File"));
        QCOMPARE(m_prompts->lines[0].Mode, dialogs::OneLineMode::File);
        m_form->EditTargetFile(); // nothing selected: not asked
        // Still two questions, so the edit without a selection did not use up the *.md answer
        // meant for the next one.
        QCOMPARE(m_prompts->lines.size(), std::size_t{2});
        m_form->TargetFileList()->setCurrentRow(0);
        m_form->EditTargetFile();
        // Index 2 is the third question. The edit starts with the selected item's text and
        // replaces it in place.
        QCOMPARE(m_prompts->lines[2].Prefill, QStringLiteral("*.txt"));
        QCOMPARE(m_form->TargetFileList()->item(0)->text(), QStringLiteral("*.md"));
        m_prompts->lineAnswers = {QStringLiteral("*.tmp")};
        m_form->AddExceptFile();
        QCOMPARE(m_prompts->lines.back().Caption, QStringLiteral("Exceptive File"));
        QCOMPARE(m_form->ExceptionList()->count(), 1);
    }

    void storedPlaceIsKeptOnTheDesktop_data()
    {
        QTest::addColumn<QPoint>("stored");
        QTest::addColumn<QPoint>("expected");
        // Each coordinate is judged by itself: zero or less becomes 300 and the other one stays,
        // so (100, 0) turns into (100, 300) and (-20, 40) into (300, 40).
        QTest::newRow("top edge 0") << QPoint(100, 0) << QPoint(100, 300);
        QTest::newRow("left edge negative") << QPoint(-20, 40) << QPoint(300, 40);
        QTest::newRow("inside") << QPoint(10, 20) << QPoint(10, 20);
    }

    void storedPlaceIsKeptOnTheDesktop()
    {
        QFETCH(QPoint, stored);
        QFETCH(QPoint, expected);
        m_form->SetPlace(stored.x(), stored.y());
        QCOMPARE(m_form->Place(), expected);
    }

    void placeKeptOverShowingAndTheNextStart()
    {
        m_form->SetPlace(120, 140);
        m_form->show();
        // The window system may still move a window while it is being shown, so the place is read
        // once it is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        const QPoint kept = m_form->Place();
        QCOMPARE(kept, QPoint(120, 140));
        m_form->hide();
        // The next start places a new editor where this one was, not a title bar higher.
        TJobForm next(*m_prompts, nullptr, nullptr);
        next.SetPlace(kept.x(), kept.y());
        next.show();
        QVERIFY(QTest::qWaitForWindowExposed(&next));
        QCOMPARE(next.Place(), kept);
        // geometry() leaves the window frame out. Comparing it as well shows that the two windows
        // really lie in the same spot, not just that they report the same place.
        QCOMPARE(next.geometry().topLeft(), m_form->geometry().topLeft());
    }

    void helpFollowsTheTabShown()
    {
        QList<int> topics;
        m_form->SetHelpHandler([&topics](int topic) { topics.append(topic); });
        // Topics go up by two per tab, from 20 for the first to 26 for the fourth. The fifth tab,
        // index 4, is left out because it is disabled without a conversion component.
        for (int tab = 0; tab < 4; ++tab) {
            m_form->Tabs()->setCurrentIndex(tab);
            m_form->ShowHelp();
        }
        QCOMPARE(topics, (QList<int>{20, 22, 24, 26}));
    }

    // Several values differ from what a new job shows, such as sub folders and PC recycling being
    // off. A control that was not loaded would therefore give itself away.
    void loadingReadsEveryControl()
    {
        storage::JobSettings settings = Basic();
        settings.CeFolder = "\\";
        settings.Path = storage::kPathPcToCe;
        settings.OnewayMode = storage::kOnewayCopy;
        settings.DialogImmediatelyBefore = true;
        settings.RetrieveSubdir = false;
        settings.PCRecycle = false;
        settings.CeRecycle = true;
        settings.CeRecycleFolder = "\\Trash";
        settings.SyncTiming = storage::kTimingManualOnly;
        WriteJob("Job", settings);
        m_form->PrepareEditJob("Job", 0);
        QCOMPARE(m_form->windowTitle(), Msg(1010) + QStringLiteral(" - Job"));
        QCOMPARE(m_form->CeFolderEdit()->text(), QStringLiteral("\\"));
        QCOMPARE(m_form->Direction(), storage::kPathPcToCe);
        QVERIFY(m_form->CopyModeButton()->isChecked());
        QVERIFY(m_form->DialogBox()->isChecked());
        QVERIFY(!m_form->RetrieveSubdirBox()->isChecked());
        QVERIFY(!m_form->PcRecycleBox()->isChecked());
        QCOMPARE(m_form->CeRecycleFolderEdit()->text(), QStringLiteral("\\Trash"));
        QCOMPARE(m_form->SyncTiming(), storage::kTimingManualOnly);
        QVERIFY(!m_form->Tabs()->isTabEnabled(4)); // no conversion component
        m_form->OkButton()->click();
        // The device root is stored as two backslashes.
        QCOMPARE(storage::IniFile(JobPath("Job")).ReadStr("JobData", "CeFolder", ""),
                 std::string("\\\\"));
    }
};

// Supplies main() with a QApplication, which the editor's widgets need before any of them is
// created.
QTEST_MAIN(JobFormTest)
#include "job_form_test.moc"
