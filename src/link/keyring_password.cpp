// The device password in the desktop keyring, through the program's own keyring code. The
// keyring answers on the Qt event loop, so each access runs one until the answer came.
#include "link/password_source.h"

#include "system/credentials.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace tervane::link {

namespace {

constexpr int kKeyringTimeoutMs = 10000;

// The keyring code needs an application object; the daemon makes one only when it is asked.
void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "tervane-link";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

class KeyringPasswordSource final : public PasswordSource
{
public:
    bool Password(const std::string& deviceName, std::string& password) override
    {
        EnsureApplication();
        auto store = system::MakeKeychainSecretStore();
        QEventLoop loop;
        bool found = false;
        bool answered = false;
        store->ReadSecret(KeyringEntryName(deviceName), [&](bool ok, const std::string& secret) {
            found = ok && !secret.empty();
            password = secret;
            answered = true;
            loop.quit();
        });
        if (!answered) {
            QTimer::singleShot(kKeyringTimeoutMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return found;
    }
};

} // namespace

std::unique_ptr<PasswordSource> MakeKeyringPasswordSource()
{
    return std::make_unique<KeyringPasswordSource>();
}

bool StoreKeyringPassword(const std::string& deviceName, const std::string& password,
                          std::string& error)
{
    EnsureApplication();
    auto store = system::MakeKeychainSecretStore();
    QEventLoop loop;
    bool stored = false;
    bool answered = false;
    store->WriteSecret(KeyringEntryName(deviceName), password, [&](bool ok) {
        stored = ok;
        answered = true;
        loop.quit();
    });
    if (!answered) {
        QTimer::singleShot(kKeyringTimeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!stored)
        error = "no keyring answered; the password was not stored";
    return stored;
}

} // namespace tervane::link
