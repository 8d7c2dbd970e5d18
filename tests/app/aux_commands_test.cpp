// The auxiliary commands: the session log, a job's folders, the desktop shortcut (its text, the
// quoting of names from outside, replacing a file, the messages), help topics, the update
// library's absence and the version window.
#include "app/aux_commands.h"
#include "app/aux_services.h"
#include "app/desktop_shortcut.h"
#include "app/help_pages.h"
#include "app/options_dialog.h"
#include "app/page_viewer.h"
#include "app/program_settings.h"
#include "app/session_log_viewer.h"
#include "app/version_form.h"
#include "connection_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <fstream>
#include <sstream>

using namespace tervane;
using namespace tervane::app;
using namespace tervane::app::test;

namespace {

// Triggers the main form's actions and checks what leaves the program: URLs, save requests,
// message boxes and written files. Recording services take the place of the desktop opener and the
// file chooser, and tests set their answers before triggering an action. Each test gets new
// temporary folders and a new form fixture from init, and cleanup takes them down again. Tests
// that need a device use the simulated one and are skipped where it is not built.
class RecordingOpener final : public UrlOpener
{
public:
    bool Open(const QUrl& url) override
    {
        Opened << url;
        return Answer;
    }
    QList<QUrl> Opened;
    // False: no desktop opener was found.
    bool Answer = true;
};

// Returns a prepared path instead of showing a dialog, and keeps the requests so that title and
// suffix can be checked. A new chooser has an empty Answer, which stands for a cancelled dialog.
class AnsweringChooser final : public SaveFileChooser
{
public:
    QString Choose(QWidget*, const SaveFileRequest& request) override
    {
        Requests.push_back(request);
        return Answer;
    }
    QString Answer;
    std::vector<SaveFileRequest> Requests;
};

// Gives the whole content of the file. A file that cannot be opened gives an empty string, so a
// missing file shows up as a failed content check in the caller.
std::string ReadAll(const QString& path)
{
    std::ifstream in(path.toStdString());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// QtTest calls init before and cleanup after each test function, and for each row where a function
// has a _data partner. The slots run in the order they are declared.
class AuxCommandsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void execArgumentQuoting_data();
    void execArgumentQuoting();
    void shortcutEntryRunsTheJob();
    void shortcutReplacesAnExistingFile();
    void shortcutCancelledWritesNothing();
    void shortcutFailureIsReported();
    void logOpensOnlyWhenItExists();
    void pcFolderWithBlanksOpens();
    void deviceFolderOpensItsHostFolder();
    void helpTopics();
    void missingUpdateLibrary();
    void versionWindowWithoutDevice();
    void versionWindowWithDevice();
    void optionsHelpFollowsThePage();
    void withoutADesktopOpenerTheProgramShowsThePage();
    void withoutADesktopOpenerTheProgramShowsTheLog();
    void windowPlaceStaysOnTheScreen_data();
    void windowPlaceStaysOnTheScreen();

private:
    TMainForm& Form() { return m_fixture->Form(); }
    // Device Pocket1 with job Mail shown and selected.
    void ShowMail(const std::string& pcFolder, const std::string& ceFolder = "\\Docs");

    // The fixture is built on these folders, so they are created before it and released after it.
    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<FormFixture> m_fixture;
    // The fixture's Services point at this opener and at the chooser below, so both must live as
    // long as the fixture does.
    RecordingOpener m_opener;
    AnsweringChooser m_chooser;
};

// Forgets the URLs of the test before and puts back a chooser that cancels, then builds the
// folders and the fixture on them. The help folder is named but not filled here: a test that wants
// pages writes them itself.
void AuxCommandsTest::init()
{
    m_opener.Opened.clear();
    m_chooser = AnsweringChooser();
    m_folders = std::make_unique<TestFolders>();
    m_fixture = std::make_unique<FormFixture>(*m_folders);
    m_fixture->Services.Urls = &m_opener;
    m_fixture->Services.Files = &m_chooser;
    // The shortcut's launcher is expected beside this program path: bin/tervane leads to
    // bin/tervane-run.
    m_fixture->Paths.ProgramPath = m_folders->Path("bin/tervane");
    m_fixture->Paths.HelpFolder = m_folders->Path("help");
}

// Releases the fixture before the folders it works in. Doing it here also ends the fixture while
// the opener and chooser still exist; as later members they would otherwise be destroyed before
// it.
void AuxCommandsTest::cleanup()
{
    m_fixture.reset();
    m_folders.reset();
}

// The job must be on disk before LoadDeviceJobs, and the list must be filled before row 0 can be
// selected. The actions under test work on that selected job.
void AuxCommandsTest::ShowMail(const std::string& pcFolder, const std::string& ceFolder)
{
    m_folders->WriteJob("Pocket1", "Mail", 0, storage::kPathBoth, pcFolder, ceFolder);
    QVERIFY(Form().LoadDeviceJobs("Pocket1"));
    Form().JobList().SelectOnly(0);
}

// Each row gives a raw argument and the form it must take in the Exec line of a desktop entry. The
// expected texts carry C++ escapes on top of the quoting, so they look longer than they are.
void AuxCommandsTest::execArgumentQuoting_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("quoted");
    // A colon needs no quotes, so the usual device:job argument stays readable.
    QTest::newRow("a plain word stays as it is") << "Pocket1:Mail"
                                                 << "Pocket1:Mail";
    QTest::newRow("a blank asks for quotes") << "My PDA:Mail"
                                             << "\"My PDA:Mail\"";
    // The argument a"b$c`d\e becomes "a\"b\$c\`d\\e": one backslash goes before each of the four
    // special characters, and the whole is put in quotes.
    QTest::newRow("quote, dollar, backtick and backslash are escaped") << "a\"b$c`d\\e"
                                                                       << "\"a\\\"b\\$c\\`d\\\\e\"";
    // Inside the quotes the semicolon, the blanks and the tilde are plain text, so they need no
    // backslash.
    QTest::newRow("a semicolon cannot end the command") << "x;rm -rf ~"
                                                        << "\"x;rm -rf ~\"";
    // A desktop entry reads a single percent sign as the start of a field code, so it is doubled;
    // a backslash would not do.
    QTest::newRow("a percent sign is no field code") << "100%"
                                                     << "\"100%%\"";
    // Without the pair of quotes an empty argument would vanish from the command line and the ones
    // after it would move up.
    QTest::newRow("an empty argument stays one argument") << ""
                                                          << "\"\"";
}

void AuxCommandsTest::execArgumentQuoting()
{
    QFETCH(QString, argument);
    QFETCH(QString, quoted);
    QCOMPARE(QString::fromStdString(QuoteExecArgument(argument.toStdString())), quoted);
}

// Follows the whole path of a successful shortcut: the chooser is asked, the entry is written and
// made executable, the question is shown, and the answer Yes opens the folder.
void AuxCommandsTest::shortcutEntryRunsTheJob()
{
    ShowMail(m_folders->Path("pc"));
    const QString target = QString::fromStdString(m_folders->Path("desk/Mail.desktop"));
    // The target's folder has to exist first; saving into a missing one fails, as
    // shortcutFailureIsReported shows.
    QDir().mkpath(QFileInfo(target).absolutePath());
    m_chooser.Answer = target;
    // Set before the trigger, because the question is asked while the action runs.
    m_fixture->Boxes.Answers = {BoxAnswer::Yes};

    Form().Actions().MakeShortCut->trigger();

    QCOMPARE(m_chooser.Requests.size(), size_t(1));
    QCOMPARE(m_chooser.Requests[0].Title, QStringLiteral("Make a ShortCut - Mail"));
    QCOMPARE(m_chooser.Requests[0].DefaultSuffix, QStringLiteral("desktop"));
    const std::string text = ReadAll(target);
    const std::string launcher = m_folders->Path("bin/tervane-run");
    // The newline in the searched text pins the end of the Exec line, so an extra argument after
    // the job would fail. On failure the whole entry is printed.
    QVERIFY2(text.find("Exec=" + launcher + " Pocket1:Mail\n") != std::string::npos, text.c_str());
    // rfind with position 0 can match at the very start and nowhere else, so this tests that the
    // entry begins with its group header.
    QVERIFY(text.rfind("[Desktop Entry]\n", 0) == 0);
    QVERIFY(text.find("Name=Mail\n") != std::string::npos);
    QVERIFY(QFileInfo(target).isExecutable());
    const ShownBox& box = m_fixture->Boxes.Shown.back();
    QCOMPARE(box.Caption, QStringLiteral("Scceeded"));
    QCOMPARE(box.Buttons, BoxButtons::YesNo);
    QVERIFY(box.Text.startsWith(QStringLiteral("Scceeded to make a Shortcut.")));
    // Yes opens the shortcut's folder.
    QCOMPARE(m_opener.Opened, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(target).absolutePath())});
}

// Starts with a file that holds "old" and expects the new entry in its place. The answer No must
// leave the folder unopened.
void AuxCommandsTest::shortcutReplacesAnExistingFile()
{
    ShowMail(m_folders->Path("pc"));
    const std::string target = m_folders->Path("Mail.desktop");
    m_folders->WriteFile(target, "old");
    m_chooser.Answer = QString::fromStdString(target);
    m_fixture->Boxes.Answers = {BoxAnswer::No};

    Form().Actions().MakeShortCut->trigger();

    QVERIFY(ReadAll(m_chooser.Answer).rfind("[Desktop Entry]", 0) == 0);
    // No partly written file may stay beside the target once the save is done.
    QVERIFY(!QFile::exists(m_chooser.Answer + QStringLiteral(".part")));
    QVERIFY(m_opener.Opened.isEmpty());
}

// The chooser's Answer is still empty from init, which counts as cancelled. The single request
// proves that the action got as far as asking, and no box may follow.
void AuxCommandsTest::shortcutCancelledWritesNothing()
{
    ShowMail(m_folders->Path("pc"));
    Form().Actions().MakeShortCut->trigger();
    QCOMPARE(m_chooser.Requests.size(), size_t(1));
    QVERIFY(m_fixture->Boxes.Shown.empty());
}

// The target's folder is not created, so the save cannot succeed. Two boxes must appear in this
// order: the failed save, then the shortcut's own message with the chosen path at its end.
void AuxCommandsTest::shortcutFailureIsReported()
{
    ShowMail(m_folders->Path("pc"));
    m_chooser.Answer = QString::fromStdString(m_folders->Path("missing/folder/Mail.desktop"));

    Form().Actions().MakeShortCut->trigger();

    QCOMPARE(m_fixture->Boxes.Texts(),
             QStringList({QStringLiteral("Save failed!"),
                          QStringLiteral("Filed to make a Shortcut.") + m_chooser.Answer}));
    QCOMPARE(m_fixture->Boxes.Shown.back().Caption, QStringLiteral("Error"));
    QCOMPARE(m_fixture->Boxes.Shown.back().Icon, BoxIcon::Error);
}

// Triggers the same action twice, before and after the log is written, so the file's existence is
// what makes the difference.
void AuxCommandsTest::logOpensOnlyWhenItExists()
{
    Form().Actions().LogShow->trigger();
    QVERIFY(m_opener.Opened.isEmpty());

    const std::string log = m_folders->Data + "tervane.log";
    m_folders->WriteFile(log, "a run\n");
    Form().Actions().LogShow->trigger();
    QCOMPARE(m_opener.Opened, QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(log))});
}

void AuxCommandsTest::pcFolderWithBlanksOpens()
{
    const std::string folder = m_folders->Path("My Documents/Mail box");
    ShowMail(folder);
    // Started by hand so that the check at the end means something: a timer that was idle before
    // the action could not show that it was set going again.
    Form().ConnectionTimer().start();

    Form().Actions().OpenPCFolderPopup->trigger();

    QCOMPARE(m_opener.Opened, QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(folder))});
    // Converting back to a local path must give the blanks again, not their percent-encoded form.
    QCOMPARE(m_opener.Opened.first().toLocalFile(), QString::fromStdString(folder));
    // The timers are back as they were.
    QVERIFY(Form().ConnectionTimer().isActive());
}

// A folder on the device, \Docs, must open as the host folder in which the simulator keeps it,
// devices/Pocket1/Docs.
void AuxCommandsTest::deviceFolderOpensItsHostFolder()
{
    if (!SimulatedDevices::Available())
        QSKIP("the simulated device is not built");
    SimulatedDevices devices(*m_folders);
    QVERIFY(devices.Create("Pocket1", "Pocket1"));
    const std::string host = m_folders->Path("devices/Pocket1/Docs");
    // Must exist for the comparison below, since canonicalFilePath gives an empty string for a
    // missing path.
    std::filesystem::create_directories(host);
    QVERIFY(devices.Connect("Pocket1"));
    QVERIFY(Form().Initialize());
    // The form is initialized while the device is connected, then stopped before the job is loaded
    // and its folder opened.
    Form().StopClick();
    ShowMail(m_folders->Path("pc"), "\\Docs");

    Form().Actions().OpenCEFolder->trigger();

    QCOMPARE(m_opener.Opened.size(), 1);
    // Canonical paths are compared because the same folder may be reached through symbolic links
    // or another spelling.
    QCOMPARE(QFileInfo(m_opener.Opened.first().toLocalFile()).canonicalFilePath(),
             QFileInfo(QString::fromStdString(host)).canonicalFilePath());
}

// Goes from no pages at all to pages in two languages, then asks a HelpPages object directly for
// the Japanese side.
void AuxCommandsTest::helpTopics()
{
    Form().Actions().Help->trigger();
    QVERIFY(m_opener.Opened.isEmpty()); // no pages, no help

    // Both languages get the same two pages, so the folder in the resulting path tells which
    // language was used.
    for (const char* language : {"en", "ja"}) {
        const std::string folder = m_folders->Path("help/") + language;
        m_folders->WriteFile(folder + "/index.html", "<html></html>");
        m_folders->WriteFile(folder + "/context-2.html", "<html></html>");
    }
    Form().Actions().Help->trigger();
    QCOMPARE(m_opener.Opened.size(), 1);
    QVERIFY(m_opener.Opened.first().toLocalFile().endsWith(QStringLiteral("/en/context-2.html")));

    HelpPages japanese(QString::fromStdString(m_folders->Path("help")), true, m_opener);
    QVERIFY(japanese.TopicUrl(kHelpMainWindow)
                .toLocalFile()
                .endsWith(QStringLiteral("/ja/context-2.html")));
    // No page was written for this topic. The answer is an empty URL although index.html exists,
    // so there is no fallback to the index.
    QVERIFY(japanese.TopicUrl(kHelpOptionsView).isEmpty());
}

// The program's own viewer, when one is showing.
static PageViewer* ShownViewer()
{
    // Looks through the application's top-level windows. A closed viewer can still be in that
    // list, so it must be visible to count.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* viewer = qobject_cast<PageViewer*>(widget); viewer && viewer->isVisible())
            return viewer;
    }
    return nullptr;
}

// With the opener answering false, help has to appear in the program's own viewer. Each context
// page holds nothing but a refresh to a heading in index.html, so finding the heading's text
// proves that the viewer followed the redirect.
void AuxCommandsTest::withoutADesktopOpenerTheProgramShowsThePage()
{
    m_opener.Answer = false;
    const std::string folder = m_folders->Path("help/en");
    m_folders->WriteFile(folder + "/index.html",
                         "<html><body><h2 id=\"context-2\">Main window</h2>"
                         "<h2 id=\"context-20\">Job settings: Main</h2></body></html>");
    for (int context : {kHelpMainWindow, kHelpJobMain})
        m_folders->WriteFile(folder + "/context-" + std::to_string(context) + ".html",
                             "<html><head><meta http-equiv=\"refresh\" content=\"0; url=index.html#"
                             "context-" + std::to_string(context) + "\"></head></html>");
    // The job editor's Help button asks through this handler.
    Form().Aux().HelpHandler()(kHelpJobMain);
    // The desktop opener is still tried first, and once; the viewer comes after its refusal.
    QCOMPARE(m_opener.Opened.size(), 1);
    PageViewer* viewer = ShownViewer();
    QVERIFY(viewer != nullptr);
    QVERIFY2(viewer->Browser().toPlainText().contains(QStringLiteral("Job settings: Main")),
             qPrintable(viewer->Browser().toPlainText()));
    // Closed so that a later search for a visible viewer cannot find this one.
    viewer->close();
}

// The same refusal for the session log: the log file's text must appear in a visible
// SessionLogViewer.
void AuxCommandsTest::withoutADesktopOpenerTheProgramShowsTheLog()
{
    m_opener.Answer = false;
    m_folders->WriteFile(Form().Data().SessionLogPath(), "[-SessionStart-]\n'Mail','a.txt','ok'\n");
    Form().Actions().LogShow->trigger();
    SessionLogViewer* viewer = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* log = qobject_cast<SessionLogViewer*>(widget); log && log->isVisible())
            viewer = log;
    }
    QVERIFY(viewer != nullptr);
    QVERIFY(viewer->Text().toPlainText().contains(QStringLiteral("'Mail','a.txt','ok'")));
    viewer->close();
}

// No update library is set up for this test, so the attempt must end in exactly one error box.
void AuxCommandsTest::missingUpdateLibrary()
{
    Form().Aux().RunUpdateLibrary();
    QCOMPARE(m_fixture->Boxes.Texts(), QStringList{QStringLiteral("failed to load dll.")});
    QCOMPARE(m_fixture->Boxes.Shown[0].Caption, QStringLiteral("Error"));
}

// Builds the window directly and calls Refresh without showing it. With no device connected, the
// device lines keep their labels with nothing after them.
void AuxCommandsTest::versionWindowWithoutDevice()
{
    VersionSources sources;
    sources.ProgramVersion = QStringLiteral("1.2.0");
    sources.RapiLibraryPath = m_fixture->Paths.RapiLibraryPath;
    sources.Rapi = &Form().Rapi();
    sources.Sleeper = &m_fixture->Sleeper;
    TAboutBox box(sources, &Form());
    box.Refresh();
    // A version of three parts is shown with four: 1.2.0 becomes 1.2.0.0.
    QCOMPARE(box.VersionText(), QStringLiteral("Version 1.2.0.0"));
    QCOMPARE(box.DeviceVersionText(), QStringLiteral("WindowsCE Version : "));
    QCOMPARE(box.DeviceTypeText(), QStringLiteral("DeviceType : "));
    QCOMPARE(box.OemText(), QStringLiteral("OEM Info : "));
    // The start alone is compared, since what follows depends on the library found on the machine.
    QVERIFY(box.RapiText().startsWith(QStringLiteral("Rapi(ActiveSync) Version : ")));

    // An empty program version must give a readable text instead of a bare label; a second window
    // is built to show it.
    sources.ProgramVersion.clear();
    TAboutBox unknown(sources, &Form());
    unknown.Refresh();
    QCOMPARE(unknown.VersionText(), QStringLiteral("Version (unknown)"));
}

void AuxCommandsTest::versionWindowWithDevice()
{
    if (!SimulatedDevices::Available())
        QSKIP("the simulated device is not built");
    SimulatedDevices devices(*m_folders);
    QVERIFY(devices.Create("Pocket1", "Pocket1"));
    QVERIFY(devices.Connect("Pocket1"));
    QVERIFY(Form().Initialize());
    // What the window shows comes from the connection: the simulator wrote the device's
    // type and maker where the connection software keeps them.
    QString deviceVersion;
    QString deviceType;
    QString oem;
    // Queued before the trigger, because the modal window keeps trigger from returning until it is
    // closed. The callback runs inside the window's event loop, copies the texts and rejects the
    // window, which lets the test go on. If another window is active the texts stay empty and the
    // checks below fail.
    QTimer::singleShot(0, &Form(), [&] {
        auto* box = qobject_cast<TAboutBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        deviceVersion = box->DeviceVersionText();
        deviceType = box->DeviceTypeText();
        oem = box->OemText();
        box->reject();
    });
    Form().Actions().Version->trigger();
    QVERIFY2(deviceVersion.contains(
                 QRegularExpression(QStringLiteral("^WindowsCE Version : \\d+\\.\\d+\\.\\d+$"))),
             qPrintable(deviceVersion));
    // Longer than the bare label means that a value follows it; the value itself is left open.
    QVERIFY2(deviceType.size() > QStringLiteral("DeviceType : ").size(), qPrintable(deviceType));
    QVERIFY2(oem.size() > QStringLiteral("OEM Info : ").size(), qPrintable(oem));
}

// The Help button must ask for the topic of the page in front: page 0 gives context 14 and page 1
// gives context 16.
void AuxCommandsTest::optionsHelpFollowsThePage()
{
    // Both pages must exist, since a topic without a page has no URL to open.
    for (int context : {kHelpOptionsMain, kHelpOptionsView})
        m_folders->WriteFile(m_folders->Path("help/en/context-") + std::to_string(context) +
                                 ".html",
                             "<html></html>");
    QVERIFY(Form().Initialize());
    Form().CreateOptionForm();
    TOptionForm& options = *Form().OptionForm();

    options.Pages().setCurrentIndex(0);
    options.HelpButton().click();
    options.Pages().setCurrentIndex(1);
    options.HelpButton().click();

    QCOMPARE(m_opener.Opened.size(), 2);
    QVERIFY(m_opener.Opened[0].toLocalFile().endsWith(QStringLiteral("/context-14.html")));
    QVERIFY(m_opener.Opened[1].toLocalFile().endsWith(QStringLiteral("/context-16.html")));
}

// One row per pair of opposite edges, with positions far enough out to miss an ordinary screen.
void AuxCommandsTest::windowPlaceStaysOnTheScreen_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::newRow("left of and above the screen") << -3000 << -2000;
    QTest::newRow("beyond the right and bottom edges") << 5000 << 4000;
}

// Saves a position off the screen as if from an earlier run, and expects Initialize to bring the
// window's top left corner back into the available area.
void AuxCommandsTest::windowPlaceStaysOnTheScreen()
{
    QFETCH(int, x);
    QFETCH(int, y);
    {
        ProgramSettings settings;
        settings.MainFormPos = {x, y};
        settings.MainFormSize = {300, 200};
        // The inner block ends this object's life before Initialize reads the settings.
        storage::IniFile file(m_folders->Data + "tervane.ini");
        settings.Save(file);
    }
    QVERIFY(Form().Initialize());
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(desktop.contains(Form().pos()),
             qPrintable(QStringLiteral("%1,%2").arg(Form().x()).arg(Form().y())));
}

// Creates the QApplication that the forms, dialogs and timers here need.
QTEST_MAIN(AuxCommandsTest)
#include "aux_commands_test.moc"
