/*
 * The value under the password key decides where the password comes from: empty means none, the
 * marker sends the request to the secret store, and anything else is unscrambled on the spot.
 * Store writes only the marker to the settings and hands the password to the secret store.
 */
#include "system/credentials.h"

#include "system/ds_code.h"

#include <utility>

namespace tervane::system {

namespace {

constexpr const char* kSecretName = "administrator-password";

} // namespace

RememberedCredentials::RememberedCredentials(PlainSettings& settings, SecretStore& secrets)
    : m_settings(settings)
    , m_secrets(secrets)
{
}

std::string RememberedCredentials::UserName() const
{
    return m_settings.ReadRaw(kCredentialsSection, kUserNameKey);
}

void RememberedCredentials::LoadPassword(
    std::function<void(const std::string& password)> done) const
{
    const std::string stored = m_settings.ReadRaw(kCredentialsSection, kPasswordKey);
    if (stored.empty()) {
        // Here and for a scrambled value, done runs before LoadPassword returns; with the marker
        // it may run later.
        done(std::string());
        return;
    }
    if (stored != kPasswordInKeyring) {
        TDsCode scrambler;
        // The key must be set first, since SetCodeWord decodes immediately with the current key.
        scrambler.SetKey(kCredentialsScrambleKey);
        scrambler.SetCodeWord(stored);
        done(scrambler.OrginWord());
        return;
    }
    // Only done is captured, so a late answer does not need this object.
    m_secrets.ReadSecret(kSecretName,
                         [done = std::move(done)](bool found, const std::string& secret) {
                             done(found ? secret : std::string());
                         });
}

void RememberedCredentials::Store(const std::string& userName, const std::string& password)
{
    if (!userName.empty())
        m_settings.WriteRaw(kCredentialsSection, kUserNameKey, userName);
    if (password.empty())
        return;
    // The marker replaces any older scrambled value at once; should the keyring not take the
    // password, the next load finds nothing and the field stays empty.
    m_settings.WriteRaw(kCredentialsSection, kPasswordKey, kPasswordInKeyring);
    m_secrets.WriteSecret(kSecretName, password, {});
}

} // namespace tervane::system
