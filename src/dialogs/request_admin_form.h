// The administrator credentials dialog: a user who may not write the auto-start values names an
// administrator account, and the program starts itself under that account to register. The
// user name is remembered in the settings file, the password only in the desktop keyring.
#pragma once

#include "system/autostart.h"
#include "system/credentials.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tervane::storage {
class IniFile;
}

namespace tervane::dialogs {

// "\"<program>\" /reg", then " /autostart_on" (with " /<wait>" when the wait is not 0) or
// " /autostart_off", then " /autoend_on" or " /autoend_off".
QString BuildRegisterCommandLine(const QString& programPath, bool autoStart, bool autoEnd,
                                 int waitSec);

// The error box of the dialog, so that tests answer it.
class RequestAdminBoxes
{
public:
    virtual ~RequestAdminBoxes() = default;
    // Modal, titled "Error", with the error icon.
    virtual void ShowError(QWidget* parent, const QString& text) = 0;
};

class QtRequestAdminBoxes final : public RequestAdminBoxes
{
public:
    void ShowError(QWidget* parent, const QString& text) override;
};

enum class LoginCall
{
    Made,           // the account accepted the password and the command was started
    Refused,        // the library was called but started nothing
    LibraryMissing, // the library or its entry point could not be had
};

// Called on a worker thread: a login may take up to a minute to answer.
class LoginLauncher
{
public:
    virtual ~LoginLauncher() = default;
    virtual LoginCall Call(void* owner, const QString& commandLine, const QString& user,
                           const QString& password) = 0;
};

// libtervane-login.so from the given folder (the program's folder), loaded by its full path.
class LoginLibrary final : public LoginLauncher
{
public:
    explicit LoginLibrary(QString folder);
    LoginCall Call(void* owner, const QString& commandLine, const QString& user,
                   const QString& password) override;

private:
    QString m_folder;
};

// Plain access to the program settings file through its INI accessor.
class IniPlainSettings final : public system::PlainSettings
{
public:
    explicit IniPlainSettings(storage::IniFile& ini) : m_ini(ini) {}
    std::string ReadRaw(const std::string& section, const std::string& ident) const override;
    void WriteRaw(const std::string& section, const std::string& ident,
                  const std::string& value) override;

private:
    storage::IniFile& m_ini;
};

struct RequestAdminServices
{
    system::PlainSettings& Settings;
    system::SecretStore& Secrets;
    // Shared: a login still running after the dialog closed keeps its launcher.
    std::shared_ptr<LoginLauncher> Login;
    RequestAdminBoxes& Boxes;
    QString ProgramPath; // the program the registration process runs
    int WinVer = 7;      // GetWinVer(); -2, 1 and 2 are the Windows 95 family
};

class TRequestAdminForm final : public QDialog
{
    Q_OBJECT

public:
    explicit TRequestAdminForm(const RequestAdminServices& services, QWidget* parent = nullptr);
    // Remembers the user name and the password that are not empty.
    ~TRequestAdminForm() override;

    void SetRequest(const system::AutoStartOptions& wanted) { m_wanted = wanted; }
    // The window the dialog is centred on and whose handle the login library gets.
    void SetMainWindow(QWidget* mainWindow) { m_mainWindow = mainWindow; }
    // After OK: the registering process was started under the administrator's account.
    bool RegistrationStarted() const { return m_started; }

    // Also drops the answer of a login that is still running.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct PendingLogin;

    void OKClick();
    void CancelClick();
    void StartLogin();
    void LoginDone(const PendingLogin* pending, LoginCall call);
    void DropLogin();

    RequestAdminServices m_services;
    system::RememberedCredentials m_credentials;
    system::AutoStartOptions m_wanted;
    QPointer<QWidget> m_mainWindow;
    bool m_started = false;
    std::shared_ptr<PendingLogin> m_pending;

    QPlainTextEdit* m_memo = nullptr;
    QLabel* m_lbUserName = nullptr;
    QLabel* m_lbPassword = nullptr;
    QLineEdit* m_edUserName = nullptr;
    QLineEdit* m_edPassword = nullptr;
    QPushButton* m_btOK = nullptr;
    QPushButton* m_btCancel = nullptr;
};

} // namespace tervane::dialogs
