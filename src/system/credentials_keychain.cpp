/*
 * Each request becomes its own QtKeychain job, which runs asynchronously and passes its outcome to
 * the caller's callback from the finished signal. The store itself keeps no state, so requests do
 * not depend on each other or on the store's lifetime once started.
 */
#include "system/credentials.h"

#include <QString>
#include <qt6keychain/keychain.h>

#include <utility>

namespace tervane::system {

namespace {

class KeychainSecretStore final : public SecretStore
{
public:
    void ReadSecret(const std::string& name, ReadDone done) override
    {
        auto* job = new QKeychain::ReadPasswordJob(Service());
        // The job deletes itself after finishing, which is why a plain new has no matching delete.
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->setKey(QString::fromStdString(name));
        QObject::connect(job, &QKeychain::Job::finished, job,
                         [done = std::move(done)](QKeychain::Job* finished) {
                             auto* read = static_cast<QKeychain::ReadPasswordJob*>(finished);
                             // Every error, a missing entry included, reaches the caller as not
                             // found.
                             if (read->error() != QKeychain::NoError)
                                 done(false, std::string());
                             else
                                 done(true, read->textData().toStdString());
                         });
        job->start();
    }

    void WriteSecret(const std::string& name, const std::string& secret, WriteDone done) override
    {
        auto* job = new QKeychain::WritePasswordJob(Service());
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->setKey(QString::fromStdString(name));
        job->setTextData(QString::fromStdString(secret));
        QObject::connect(job, &QKeychain::Job::finished, job,
                         [done = std::move(done)](QKeychain::Job* finished) {
                             // Calling an empty std::function would throw, and callers may pass
                             // one.
                             if (done)
                                 done(finished->error() == QKeychain::NoError);
                         });
        job->start();
    }

private:
    // Reading and writing must use the same service name, or a stored secret would not be found
    // again.
    static QString Service() { return QStringLiteral("Tervane"); }
};

} // namespace

std::unique_ptr<SecretStore> MakeKeychainSecretStore()
{
    return std::make_unique<KeychainSecretStore>();
}

} // namespace tervane::system
