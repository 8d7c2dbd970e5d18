/*
 * Drives the administrator request dialog through its real controls, with fakes in place of the
 * keyring, the login and the error boxes, and a real settings file in a temporary folder. A test
 * gets its form from MakeForm, fills the edits, clicks a button and then looks at the form's
 * result, the recorded login calls, the settings file and the stored secrets. Keyring and login
 * answers arrive later through the event loop, so tests process events or wait before they check.
 * Remembered values are read after the form has been destroyed, since closing or destroying it is
 * what stores them.
 */
#include "dialogs/request_admin_form.h"

#include "common/messages.h"
#include "storage/ini_file.h"
#include "system/credentials.h"
#include "system/ds_code.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace tervane;
using namespace tervane::dialogs;

namespace {

// A keyring that answers on the next turn of the event loop, as the real one does; or no
// keyring at all.
class FakeSecretStore final : public system::SecretStore
{
public:
    // The answer is worked out at the call and only its delivery is put off, so a later change to
    // Secrets does not alter it. An unknown name and a missing keyring both give false with an
    // empty string.
    void ReadSecret(const std::string& name, ReadDone done) override
    {
        const auto found = Secrets.find(name);
        const bool ok = Available && found != Secrets.end();
        const std::string secret = ok ? found->second : std::string();
        // The queued call belongs to m_context, so an answer still waiting when the store is
        // destroyed is dropped with it.
        QMetaObject::invokeMethod(
            &m_context, [done = std::move(done), ok, secret] { done(ok, secret); },
            Qt::QueuedConnection);
    }
    // Unlike reading, this answers before it returns. A caller may pass an empty callback, and
    // without a keyring nothing is stored and the callback gets false.
    void WriteSecret(const std::string& name, const std::string& secret, WriteDone done) override
    {
        if (Available)
            Secrets[name] = secret;
        if (done)
            done(Available);
    }

    // Set to false by a test to act as a desktop without a keyring.
    bool Available = true;
    std::map<std::string, std::string> Secrets;

private:
    QObject m_context;
};

// The arguments of one login call, kept so that a test can compare them afterwards.
struct LoginRecord
{
    QString CommandLine;
    QString User;
    QString Password;
};

// Records each call and reports it as made at once. The list has no lock, so a test that expects a
// call reads it only after the form has its result.
class FakeLogin final : public LoginLauncher
{
public:
    LoginCall Call(void*, const QString& commandLine, const QString& user,
                   const QString& password) override
    {
        Calls.push_back({commandLine, user, password});
        return LoginCall::Made;
    }
    std::vector<LoginRecord> Calls;
};

// A login that does not answer until the test lets it. Called on the GUI thread it answers at
// once and says so, so that a dialog that still blocks fails the test instead of hanging it.
class GatedLogin final : public LoginLauncher
{
public:
    explicit GatedLogin(LoginCall answer) : m_answer(answer) {}

    // On a worker thread this marks its arrival, sleeps until Release() and then gives the answer
    // chosen at construction. The flags let a test follow these stages from the GUI thread.
    LoginCall Call(void*, const QString&, const QString&, const QString&) override
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            m_calledOnGuiThread = true;
            return m_answer;
        }
        m_entered = true;
        // Waiting gives up m_lock, so Entered() and Release() can take it meanwhile. The condition
        // guards against a wake-up without cause, and lets a call made after Release() pass
        // straight through.
        m_changed.wait(lock, [this] { return m_released; });
        m_returned = true;
        return m_answer;
    }
    // The flag is never set back, so releasing a second time, as cleanup() does after a test that
    // has already released, changes nothing.
    void Release()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_released = true;
        m_changed.notify_all();
    }
    // Like the two queries below, this takes the lock because the GUI thread asks while Call runs
    // on another thread.
    bool Entered()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_entered;
    }
    bool Returned()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_returned;
    }
    bool CalledOnGuiThread()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_calledOnGuiThread;
    }

private:
    const LoginCall m_answer;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_released = false;
    bool m_returned = false;
    bool m_calledOnGuiThread = false;
};

// Collects the error texts instead of opening a box, which would hold up the test until someone
// closed it.
class FakeBoxes final : public RequestAdminBoxes
{
public:
    void ShowError(QWidget*, const QString& text) override { Errors << text; }
    QStringList Errors;
};

const QString kProgram = QStringLiteral("/opt/tervane/bin/tervane");

} // namespace

class RequestAdminFormTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void commandLine_data();
    void commandLine();
    void showsItsControlsAndTexts();
    void okStartsTheRegistrationUnderTheGivenAccount();
    void withoutTheLoginLibraryTheUserIsToldAndTheDialogCloses_data();
    void withoutTheLoginLibraryTheUserIsToldAndTheDialogCloses();
    void windows95FamilyClosesWithoutStartingAnything();
    void cancelStillRemembersWhatWasTyped();
    void reopeningShowsTheLastUserNameAndPassword();
    void aPasswordTypedBeforeTheKeyringAnswersIsKept();
    void withoutAKeyringThePasswordIsNotKeptAndNeverInClear();
    void anOldScrambledPasswordIsReadAndReplaced();
    void emptyFieldsLeaveTheRememberedValuesAlone();
    void theWindowKeepsWorkingWhileTheLoginRuns();
    void cancelWhileTheLoginRunsClosesAndDropsItsAnswer();

private:
    // Builds a form on the fixture's settings, secrets and boxes. A test owns the form as a local,
    // so it is gone before cleanup() takes those objects away.
    std::unique_ptr<TRequestAdminForm> MakeForm(std::shared_ptr<LoginLauncher> login,
                                                int winVer = 7)
    {
        RequestAdminServices services{*m_settings, *m_secrets, login, m_boxes, kProgram, winVer};
        auto form = std::make_unique<TRequestAdminForm>(services);
        // This request turns up in the command line as /autostart_on /30 /autoend_off.
        form->SetRequest({true, false, 30});
        return form;
    }
    // Finds the edit by its object name and gives null if there is none. Renaming a control in the
    // form therefore breaks these tests.
    static QLineEdit* Edit(QWidget& form, const char* name)
    {
        return form.findChild<QLineEdit*>(QLatin1String(name));
    }
    static QPushButton* Button(QWidget& form, const char* name)
    {
        return form.findChild<QPushButton*>(QLatin1String(name));
    }
    // Reads the file from disk rather than through IniFile, so a test can search everything that
    // was written. A file that cannot be opened gives an empty array.
    QByteArray IniText() const
    {
        QFile file(QString::fromStdString(m_ini->FileName()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::unique_ptr<QTemporaryDir> m_temp;
    std::unique_ptr<storage::IniFile> m_ini;
    std::unique_ptr<IniPlainSettings> m_settings;
    std::unique_ptr<FakeSecretStore> m_secrets;
    std::shared_ptr<FakeLogin> m_login;
    std::shared_ptr<GatedLogin> m_gated; // let go at cleanup, whatever the test did
    FakeBoxes m_boxes;
};

// Runs before each test and each data row. The settings object is built on the file object, which
// in turn needs the folder. m_boxes is a plain member that outlives a test, so its list is emptied
// by hand.
void RequestAdminFormTest::init()
{
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
    m_ini = std::make_unique<storage::IniFile>(m_temp->filePath(QStringLiteral("tervane.ini")).toStdString());
    m_settings = std::make_unique<IniPlainSettings>(*m_ini);
    m_secrets = std::make_unique<FakeSecretStore>();
    m_login = std::make_shared<FakeLogin>();
    m_boxes.Errors.clear();
}

void RequestAdminFormTest::cleanup()
{
    // Comes first, because a worker still waiting in GatedLogin::Call would otherwise never
    // return.
    if (m_gated)
        m_gated->Release();
    m_gated.reset();
    // The settings refer to the file object and so go before it; the folder is deleted last.
    m_settings.reset();
    m_ini.reset();
    m_secrets.reset();
    m_temp.reset();
}

// The program path contains a space, so the rows also check its quotes. The wait stands between
// the two switches, and only when auto start is on and the wait is not 0.
void RequestAdminFormTest::commandLine_data()
{
    QTest::addColumn<bool>("autoStart");
    QTest::addColumn<bool>("autoEnd");
    QTest::addColumn<int>("wait");
    QTest::addColumn<QString>("expected");
    const QString program = QStringLiteral("\"/opt/my apps/tervane\" /reg");
    QTest::newRow("both on, no wait")
        << true << true << 0 << program + QStringLiteral(" /autostart_on /autoend_on");
    QTest::newRow("both on, wait 30")
        << true << true << 30 << program + QStringLiteral(" /autostart_on /30 /autoend_on");
    QTest::newRow("start only, wait 10")
        << true << false << 10 << program + QStringLiteral(" /autostart_on /10 /autoend_off");
    QTest::newRow("start only, no wait")
        << true << false << 0 << program + QStringLiteral(" /autostart_on /autoend_off");
    QTest::newRow("end only: a wait without auto start is left out")
        << false << true << 30 << program + QStringLiteral(" /autostart_off /autoend_on");
    QTest::newRow("both off")
        << false << false << 0 << program + QStringLiteral(" /autostart_off /autoend_off");
}

void RequestAdminFormTest::commandLine()
{
    QFETCH(bool, autoStart);
    QFETCH(bool, autoEnd);
    QFETCH(int, wait);
    QFETCH(QString, expected);
    QCOMPARE(BuildRegisterCommandLine(QStringLiteral("/opt/my apps/tervane"), autoStart, autoEnd,
                                      wait),
             expected);
}

void RequestAdminFormTest::showsItsControlsAndTexts()
{
    auto form = MakeForm(m_login);
    QCOMPARE(form->windowTitle(), QStringLiteral("RequestAdmin"));
    QVERIFY(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    auto* memo = form->findChild<QPlainTextEdit*>();
    QVERIFY(memo);
    QVERIFY(memo->isReadOnly());
    QCOMPARE(memo->toPlainText(), QString::fromStdString(common::GetStr(1101)));
    QVERIFY(memo->font().bold());
    QCOMPARE(memo->palette().color(QPalette::Text), QColor(0, 0, 128));
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    QStringList labels;
    // Comparing the whole list checks the order of the labels as well as their texts, and fails on
    // an extra label.
    for (QLabel* label : form->findChildren<QLabel*>())
        labels << label->text();
    QCOMPARE(labels, (QStringList{QStringLiteral("사용자 이름 : "), QStringLiteral("페스워드 : ")}));

    QLineEdit* password = Edit(*form, "edPassword");
    QVERIFY(Edit(*form, "edUserName"));
    QVERIFY(password);
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    // Asks the edit's own style for its masking character, which comes back as a character code:
    // 42 for the asterisk.
    QCOMPARE(password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, password),
             int('*'));
    QCOMPARE(Button(*form, "btOK")->text(), QStringLiteral("확인"));
    QVERIFY(Button(*form, "btOK")->isDefault());
    QCOMPARE(Button(*form, "btCancel")->text(), QStringLiteral("취소"));
}

void RequestAdminFormTest::okStartsTheRegistrationUnderTheGivenAccount()
{
    auto form = MakeForm(m_login);
    Edit(*form, "edUserName")->setText(QStringLiteral("admin"));
    Edit(*form, "edPassword")->setText(QStringLiteral("s3cret"));
    Button(*form, "btOK")->click();

    // The login's answer comes in through the event loop after click() has returned. QTRY_COMPARE
    // keeps that loop running until the result is there or its time limit is reached.
    QTRY_COMPARE(form->result(), int(QDialog::Accepted));
    QVERIFY(form->RegistrationStarted());
    QCOMPARE(m_login->Calls.size(), size_t(1));
    QCOMPARE(m_login->Calls[0].CommandLine,
             QStringLiteral("\"/opt/tervane/bin/tervane\" /reg /autostart_on /30 /autoend_off"));
    QCOMPARE(m_login->Calls[0].User, QStringLiteral("admin"));
    QCOMPARE(m_login->Calls[0].Password, QStringLiteral("s3cret"));
    QVERIFY(m_boxes.Errors.isEmpty());
}

void RequestAdminFormTest::withoutTheLoginLibraryTheUserIsToldAndTheDialogCloses_data()
{
    QTest::addColumn<QString>("standIn"); // copied in as the login library; empty: none
    QTest::newRow("no library in the program's folder") << QString();
    // If the variable is not set, the path becomes "/libtervane-devsim.so"; when no such file
    // exists, the row is skipped.
    QTest::newRow("a library without the entry point")
        << qEnvironmentVariable("TERVANE_BIN_DIR") + QStringLiteral("/libtervane-devsim.so");
}

void RequestAdminFormTest::withoutTheLoginLibraryTheUserIsToldAndTheDialogCloses()
{
    QFETCH(QString, standIn);
    const QString folder = m_temp->filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(folder));
    if (!standIn.isEmpty()) {
        if (!QFile::exists(standIn))
            QSKIP("the stand-in library is not built");
        // The copy gets the login library's file name, so the library is found but lacks the
        // function that is looked for.
        QVERIFY(QFile::copy(standIn, folder + QStringLiteral("/libtervane-login.so")));
    }
    // Uses the real LoginLibrary on the prepared folder instead of a fake, so the search for the
    // library and its entry point is tested too.
    auto form = MakeForm(std::make_shared<LoginLibrary>(folder));
    Edit(*form, "edUserName")->setText(QStringLiteral("admin"));
    Button(*form, "btOK")->click();

    QTRY_COMPARE(form->result(), int(QDialog::Accepted));
    // Both rows must lead to the same single error, and the dialog still closes as accepted.
    QCOMPARE(m_boxes.Errors, QStringList{QString::fromStdString(common::GetStr(1102))});
    QCOMPARE(form->result(), int(QDialog::Accepted));
}

void RequestAdminFormTest::windows95FamilyClosesWithoutStartingAnything()
{
    // Version 2 stands for the Windows 95 family here; the other tests use the default of 7. The
    // form closes within the click itself, so its result is checked without waiting.
    auto form = MakeForm(m_login, 2);
    Edit(*form, "edUserName")->setText(QStringLiteral("admin"));
    Button(*form, "btOK")->click();
    QCOMPARE(form->result(), int(QDialog::Accepted));
    QVERIFY(m_login->Calls.empty());
    QVERIFY(m_boxes.Errors.isEmpty());
}

void RequestAdminFormTest::cancelStillRemembersWhatWasTyped()
{
    auto form = MakeForm(m_login);
    Edit(*form, "edUserName")->setText(QStringLiteral("admin"));
    Edit(*form, "edPassword")->setText(QStringLiteral("s3cret"));
    Button(*form, "btCancel")->click();
    QCOMPARE(form->result(), int(QDialog::Rejected));
    // Destroys the form before the stored values are read, so whatever it saves on its way out is
    // included.
    form.reset();

    QVERIFY(m_login->Calls.empty());
    QCOMPARE(m_ini->ReadRaw("System", "UN", ""), std::string("admin"));
    // Only the number of secrets and the value are checked, so the test does not depend on the
    // name the password is stored under.
    QCOMPARE(m_secrets->Secrets.size(), size_t(1));
    QCOMPARE(m_secrets->Secrets.begin()->second, std::string("s3cret"));
}

void RequestAdminFormTest::reopeningShowsTheLastUserNameAndPassword()
{
    auto first = MakeForm(m_login);
    Edit(*first, "edUserName")->setText(QStringLiteral("admin"));
    Edit(*first, "edPassword")->setText(QStringLiteral("s3cret"));
    Button(*first, "btOK")->click();
    // The form goes without waiting for the login's answer, so remembering the fields must not
    // depend on that answer.
    first.reset();

    auto second = MakeForm(m_login);
    // The user name comes from the settings file and is there as soon as the form is built. The
    // password needs one more turn of the event loop.
    QCOMPARE(Edit(*second, "edUserName")->text(), QStringLiteral("admin"));
    QCoreApplication::processEvents(); // the keyring's answer
    QCOMPARE(Edit(*second, "edPassword")->text(), QStringLiteral("s3cret"));
}

void RequestAdminFormTest::aPasswordTypedBeforeTheKeyringAnswersIsKept()
{
    auto first = MakeForm(m_login);
    Edit(*first, "edPassword")->setText(QStringLiteral("remembered"));
    // No button was clicked: destroying the form is enough to store the password.
    first.reset();

    auto form = MakeForm(m_login);
    // The keyring's answer is still queued at this point. It is delivered by the processEvents()
    // that follows and must not replace the typed text.
    Edit(*form, "edPassword")->setText(QStringLiteral("typed"));
    QCoreApplication::processEvents();
    QCOMPARE(Edit(*form, "edPassword")->text(), QStringLiteral("typed"));
}

void RequestAdminFormTest::withoutAKeyringThePasswordIsNotKeptAndNeverInClear()
{
    m_secrets->Available = false;
    auto first = MakeForm(m_login);
    Edit(*first, "edUserName")->setText(QStringLiteral("admin"));
    Edit(*first, "edPassword")->setText(QStringLiteral("s3cret-Value"));
    Button(*first, "btOK")->click();
    first.reset();
    // Searches the whole file, so the password would be found under whatever key it had been
    // written.
    QVERIFY(!IniText().contains("s3cret-Value"));

    auto second = MakeForm(m_login);
    QCoreApplication::processEvents();
    QCOMPARE(Edit(*second, "edUserName")->text(), QStringLiteral("admin"));
    // The user name does not need the keyring and is still remembered, while the password field
    // stays empty.
    QCOMPARE(Edit(*second, "edPassword")->text(), QString());
}

void RequestAdminFormTest::anOldScrambledPasswordIsReadAndReplaced()
{
    // Prepares a settings file in the older form, with the scrambled password itself under PW.
    system::TDsCode scrambler;
    scrambler.SetKey(system::kCredentialsScrambleKey);
    scrambler.SetOrginWord("old-Secret 42");
    m_ini->WriteRaw("System", "PW", scrambler.CodeWord());

    auto form = MakeForm(m_login);
    // Checked without processing events: the old password is read from the settings file and not
    // from the keyring.
    QCOMPARE(Edit(*form, "edPassword")->text(), QStringLiteral("old-Secret 42"));
    form.reset();

    // Once the form is gone, PW holds only the marker that points to the keyring, and the password
    // itself has moved there.
    QCOMPARE(m_ini->ReadRaw("System", "PW", ""), std::string(system::kPasswordInKeyring));
    QCOMPARE(m_secrets->Secrets.size(), size_t(1));
    QCOMPARE(m_secrets->Secrets.begin()->second, std::string("old-Secret 42"));
}

void RequestAdminFormTest::emptyFieldsLeaveTheRememberedValuesAlone()
{
    auto first = MakeForm(m_login);
    Edit(*first, "edUserName")->setText(QStringLiteral("admin"));
    Edit(*first, "edPassword")->setText(QStringLiteral("s3cret"));
    first.reset();

    auto second = MakeForm(m_login);
    // Lets the keyring's answer arrive before the fields are cleared. Otherwise it could fill the
    // empty password field again later.
    QCoreApplication::processEvents();
    Edit(*second, "edUserName")->clear();
    Edit(*second, "edPassword")->clear();
    Button(*second, "btCancel")->click();
    second.reset();

    QCOMPARE(m_ini->ReadRaw("System", "UN", ""), std::string("admin"));
    QCOMPARE(m_secrets->Secrets.begin()->second, std::string("s3cret"));
}

void RequestAdminFormTest::theWindowKeepsWorkingWhileTheLoginRuns()
{
    m_gated = std::make_shared<GatedLogin>(LoginCall::Made);
    auto form = MakeForm(m_gated);
    Edit(*form, "edUserName")->setText(QStringLiteral("admin"));
    Button(*form, "btOK")->click();
    QVERIFY(!m_gated->CalledOnGuiThread());
    // Waits until the worker is inside Call, so the checks that follow run while the login is
    // certainly pending.
    QTRY_VERIFY(m_gated->Entered());

    // The login has not answered, and the event loop still delivers a timer.
    QTimer tick;
    tick.setSingleShot(true);
    QSignalSpy ticked(&tick, &QTimer::timeout);
    tick.start(0);
    // wait() runs the event loop and gives false if the signal does not come in time, so a blocked
    // loop fails here.
    QVERIFY(ticked.wait());
    // A dialog's result starts at 0, so this shows that it has not been accepted yet. The fields
    // and OK are locked meanwhile, while Cancel stays usable.
    QCOMPARE(form->result(), 0);
    QVERIFY(!Button(*form, "btOK")->isEnabled());
    QVERIFY(!Edit(*form, "edUserName")->isEnabled());
    QVERIFY(!Edit(*form, "edPassword")->isEnabled());
    QVERIFY(Button(*form, "btCancel")->isEnabled());
    QCOMPARE(form->cursor().shape(), Qt::BusyCursor);

    m_gated->Release();
    QTRY_COMPARE(form->result(), int(QDialog::Accepted));
    QVERIFY(form->RegistrationStarted());
    QCOMPARE(form->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(m_boxes.Errors.isEmpty());
}

// Cancels with the login held at the gate, destroys the form, and only then lets the login answer.
void RequestAdminFormTest::cancelWhileTheLoginRunsClosesAndDropsItsAnswer()
{
    // An answer that got through would show the missing-library error.
    m_gated = std::make_shared<GatedLogin>(LoginCall::LibraryMissing);
    auto form = MakeForm(m_gated);
    Edit(*form, "edUserName")->setText(QStringLiteral("admin"));
    Button(*form, "btOK")->click();
    QVERIFY(!m_gated->CalledOnGuiThread());
    QTRY_VERIFY(m_gated->Entered());

    Button(*form, "btCancel")->click();
    QCOMPARE(form->result(), int(QDialog::Rejected));
    QVERIFY(!form->RegistrationStarted());
    // The form goes while the worker is still inside Call, so the late answer finds no form to
    // report to.
    form.reset();

    m_gated->Release();
    QTRY_VERIFY(m_gated->Returned());
    // Delivers whatever the worker may have queued for the GUI thread, so a late error would be
    // recorded before the final check.
    QCoreApplication::processEvents();
    QVERIFY(m_boxes.Errors.isEmpty());
}

// Supplies a main() that creates the QApplication, which the widgets, the queued keyring answers
// and GatedLogin's thread check all need.
QTEST_MAIN(RequestAdminFormTest)
#include "request_admin_form_test.moc"
