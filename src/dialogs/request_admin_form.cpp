#include "dialogs/request_admin_form.h"

#include "common/messages.h"
#include "dialogs/dialog_look.h"
#include "dialogs/dialog_look.h"
#include "storage/ini_file.h"

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

#include <mutex>
#include <string>
#include <thread>

namespace tervane::dialogs {

namespace {

using CallCreateProcessWithLogonWFn = int (*)(void* owner, const char16_t* commandLine,
                                              const char16_t* user, const char16_t* password);

bool IsWindows95Family(int winVer)
{
    return winVer == -2 || winVer == 1 || winVer == 2;
}

// The pointer belongs to text and is valid only while that string lives unchanged, so it must not
// be kept beyond the call it is made for.
const char16_t* Wide(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

} // namespace

QString BuildRegisterCommandLine(const QString& programPath, bool autoStart, bool autoEnd,
                                 int waitSec)
{
    // The quotes keep a path with spaces together as one argument. For /opt/my app/tool with
    // auto-start on, a wait of 30 and auto-end off the line is "/opt/my app/tool" /reg
    // /autostart_on /30 /autoend_off. With auto-start off the wait is left out, whatever its
    // value.
    QString line = QLatin1Char('"') + programPath + QStringLiteral("\" /reg");
    if (autoStart) {
        line += QStringLiteral(" /autostart_on");
        if (waitSec != 0)
            line += QStringLiteral(" /") + QString::number(waitSec);
    } else {
        line += QStringLiteral(" /autostart_off");
    }
    line += autoEnd ? QStringLiteral(" /autoend_on") : QStringLiteral(" /autoend_off");
    return line;
}

void QtRequestAdminBoxes::ShowError(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok, parent);
    KeepDialogLook(box);
    box.exec();
}

LoginLibrary::LoginLibrary(QString folder)
    : m_folder(std::move(folder))
{
}

LoginCall LoginLibrary::Call(void* owner, const QString& commandLine, const QString& user,
                             const QString& password)
{
    // By full path only: a library found through the search path could be anybody's.
    QLibrary library(QDir(m_folder).absoluteFilePath(QStringLiteral("libtervane-login.so")));
    // The local QLibrary does not unload the library when it goes out of scope; that would take a
    // call of unload().
    if (!library.load())
        return LoginCall::LibraryMissing;
    const auto call = reinterpret_cast<CallCreateProcessWithLogonWFn>(
        library.resolve("CallCreateProcessWithLogonW"));
    // A library without the entry point is reported like a missing one, so the user sees the same
    // message for both.
    if (!call)
        return LoginCall::LibraryMissing;
    return call(owner, Wide(commandLine), Wide(user), Wide(password)) != 0 ? LoginCall::Made
                                                                           : LoginCall::Refused;
}

std::string IniPlainSettings::ReadRaw(const std::string& section, const std::string& ident) const
{
    return m_ini.ReadRaw(section, ident, std::string());
}

void IniPlainSettings::WriteRaw(const std::string& section, const std::string& ident,
                                const std::string& value)
{
    try {
        m_ini.WriteRaw(section, ident, value);
    } catch (const storage::IniWriteError&) {
        // Remembering the credentials is a convenience; a read-only settings file loses it.
    }
}

// What the login worker shares with the dialog: the worker reports only to a dialog that is
// still waiting for it, and the dialog forgets it under the same lock when it closes or dies.
struct TRequestAdminForm::PendingLogin
{
    // Guards Form, which the worker reads and the dialog clears on different threads.
    std::mutex Lock;
    // Null once the dialog has dropped the login; the worker then posts nothing.
    TRequestAdminForm* Form = nullptr;
};

TRequestAdminForm::TRequestAdminForm(const RequestAdminServices& services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , m_services(services)
    , m_credentials(m_services.Settings, m_services.Secrets)
{
    setObjectName(QStringLiteral("RequestAdminForm"));
    setWindowTitle(tr("RequestAdmin"));
    KeepDialogLook(*this);

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setAccessibleName(windowTitle());
    m_memo->setReadOnly(true);
    m_memo->setFrameShape(QFrame::NoFrame);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setPlainText(QString::fromStdString(common::GetStr(1101)));
    QFont memoFont = m_memo->font();
    memoFont.setBold(true);
    m_memo->setFont(memoFont);
    QPalette memoColours = m_memo->palette();
    memoColours.setColor(QPalette::Text, QColor(0, 0, 128));
    memoColours.setColor(QPalette::Base, palette().color(QPalette::Window));
    m_memo->setPalette(memoColours);

    m_lbUserName = new QLabel(tr("사용자 이름 : "), this);
    m_lbPassword = new QLabel(tr("페스워드 : "), this);
    m_edUserName = new QLineEdit(this);
    m_edUserName->setObjectName(QStringLiteral("edUserName"));
    m_edPassword = new QLineEdit(this);
    m_edPassword->setObjectName(QStringLiteral("edPassword"));
    m_edPassword->setEchoMode(QLineEdit::Password);
    m_edPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // '*'
    m_lbUserName->setBuddy(m_edUserName);
    m_lbPassword->setBuddy(m_edPassword);

    m_btOK = new QPushButton(tr("확인"), this);
    m_btOK->setObjectName(QStringLiteral("btOK"));
    m_btOK->setDefault(true);
    m_btCancel = new QPushButton(tr("취소"), this);
    m_btCancel->setObjectName(QStringLiteral("btCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btOK);
    buttons->addWidget(m_btCancel);
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_memo, 0, 0, 1, 2);
    layout->addWidget(m_lbUserName, 1, 0);
    layout->addWidget(m_edUserName, 1, 1);
    layout->addWidget(m_lbPassword, 2, 0);
    layout->addWidget(m_edPassword, 2, 1);
    layout->addLayout(buttons, 3, 0, 1, 2);

    connect(m_btOK, &QPushButton::clicked, this, &TRequestAdminForm::OKClick);
    connect(m_btCancel, &QPushButton::clicked, this, &TRequestAdminForm::CancelClick);

    m_edUserName->setText(QString::fromStdString(m_credentials.UserName()));
    // The keyring may answer later; a password typed in the meantime wins.
    QPointer<QLineEdit> password = m_edPassword;
    m_credentials.LoadPassword([password](const std::string& remembered) {
        if (password && password->text().isEmpty() && !remembered.empty())
            password->setText(QString::fromStdString(remembered));
    });
}

TRequestAdminForm::~TRequestAdminForm()
{
    // The worker is cut off before anything else is torn down. The edit fields can still be read
    // below, because child widgets are deleted later, in the base class destructor.
    DropLogin();
    m_credentials.Store(m_edUserName->text().toStdString(), m_edPassword->text().toStdString());
}

void TRequestAdminForm::showEvent(QShowEvent* event)
{
    if (m_mainWindow) {
        // Done at each show, so the dialog also finds a main window that has moved since the last
        // time.
        QRect place = geometry();
        place.moveCenter(m_mainWindow->frameGeometry().center());
        move(place.topLeft());
    }
    QDialog::showEvent(event);
}

void TRequestAdminForm::OKClick()
{
    // A set m_pending means a login is still running, so a dialog never waits for two at once.
    if (m_pending)
        return;
    // Here the dialog is accepted without a login, and RegistrationStarted() stays as it was.
    if (IsWindows95Family(m_services.WinVer)) {
        accept();
        return;
    }
    StartLogin();
}

void TRequestAdminForm::StartLogin()
{
    m_btOK->setEnabled(false);
    m_edUserName->setEnabled(false);
    m_edPassword->setEnabled(false);
    setCursor(Qt::BusyCursor);

    const QString commandLine = BuildRegisterCommandLine(
        m_services.ProgramPath, m_wanted.AutoStart, m_wanted.AutoEnd, m_wanted.WaitSec);
    // The handle is fetched here because widgets may be used only on the GUI thread; the worker
    // gets the plain value, and the name and password as copies.
    void* owner = m_mainWindow ? reinterpret_cast<void*>(m_mainWindow->winId()) : nullptr;
    auto pending = std::make_shared<PendingLogin>();
    pending->Form = this;
    m_pending = pending;
    // Detached: a login that hangs must neither freeze the window nor hold up the program's end.
    std::thread([pending, login = m_services.Login, owner, commandLine,
                 user = m_edUserName->text(), password = m_edPassword->text()] {
        // Called without the lock, so that DropLogin does not have to wait for a slow login.
        const LoginCall call = login->Call(owner, commandLine, user, password);
        // The lock is held until the answer is posted. The destructor needs the same lock in
        // DropLogin, so the form cannot vanish between the test and invokeMethod.
        const std::lock_guard<std::mutex> lock(pending->Lock);
        if (TRequestAdminForm* form = pending->Form) {
            // The form is the context object, so Qt discards the queued call if the form is
            // destroyed first. The lambda also holds pending, which keeps its address from being
            // reused and makes the comparison in LoginDone reliable.
            QMetaObject::invokeMethod(
                form, [form, pending, call] { form->LoginDone(pending.get(), call); },
                Qt::QueuedConnection);
        }
    }).detach();
}

void TRequestAdminForm::LoginDone(const PendingLogin* pending, LoginCall call)
{
    // An answer may already be queued when the user cancels. DropLogin has emptied m_pending by
    // then, so the pointers differ and the answer is ignored.
    if (pending != m_pending.get())
        return;
    m_pending.reset();
    unsetCursor();
    // All three results end in accept(), so an accepted dialog does not mean that a process was
    // started; the caller has to ask RegistrationStarted().
    m_started = call == LoginCall::Made;
    if (call == LoginCall::LibraryMissing)
        m_services.Boxes.ShowError(this, QString::fromStdString(common::GetStr(1102)));
    accept();
}

void TRequestAdminForm::DropLogin()
{
    if (!m_pending)
        return;
    {
        // The inner block releases the lock before m_pending is reset, because the reset may
        // destroy the PendingLogin together with its mutex.
        const std::lock_guard<std::mutex> lock(m_pending->Lock);
        m_pending->Form = nullptr;
    }
    m_pending.reset();
}

void TRequestAdminForm::CancelClick()
{
    reject();
}

void TRequestAdminForm::reject()
{
    // Cancel, Escape and the title bar's close button all come through here. The login itself is
    // not stopped: the worker runs on and may still start the command, only its answer is dropped.
    DropLogin();
    unsetCursor();
    QDialog::reject();
}

} // namespace tervane::dialogs
