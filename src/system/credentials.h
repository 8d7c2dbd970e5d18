// The administrator credentials the registration dialog remembers: the user name in plain text
// in the settings file's section "System" (UN), the password only in the desktop's protected
// store. The settings file keeps a marker under PW instead of the password. An older file may
// hold a scrambled password under PW; it is read once and replaced at the next store.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tervane::system {

inline constexpr const char* kCredentialsSection = "System";
inline constexpr const char* kUserNameKey = "UN";
inline constexpr const char* kPasswordKey = "PW";
// PW's value when the password lies in the protected store.
inline constexpr const char* kPasswordInKeyring = "{keyring}";
// The key older files scrambled PW with.
inline constexpr uint32_t kCredentialsScrambleKey = 7777;

// Plain (unfenced) access to the program settings file.
class PlainSettings
{
public:
    virtual ~PlainSettings() = default;
    // Empty when the key is missing.
    virtual std::string ReadRaw(const std::string& section, const std::string& ident) const = 0;
    virtual void WriteRaw(const std::string& section, const std::string& ident,
                          const std::string& value) = 0;
};

// Protected per-user storage for secrets. Answers may come later, on the thread running the Qt
// event loop.
class SecretStore
{
public:
    using ReadDone = std::function<void(bool found, const std::string& secret)>;
    using WriteDone = std::function<void(bool stored)>;

    virtual ~SecretStore() = default;
    virtual void ReadSecret(const std::string& name, ReadDone done) = 0;
    // done may be empty.
    virtual void WriteSecret(const std::string& name, const std::string& secret,
                             WriteDone done) = 0;
};

// The desktop keyring (Secret Service) through QtKeychain, never with a plain-text fallback:
// where no keyring answers, nothing is stored. Built only with the desktop parts.
std::unique_ptr<SecretStore> MakeKeychainSecretStore();

class RememberedCredentials final
{
public:
    // The objects must outlive this one; answers of the store never reach back into it.
    RememberedCredentials(PlainSettings& settings, SecretStore& secrets);

    std::string UserName() const;
    // Gives the remembered password, or the empty text when none can be had.
    void LoadPassword(std::function<void(const std::string& password)> done) const;
    // Empty fields leave the remembered values unchanged.
    void Store(const std::string& userName, const std::string& password);

private:
    PlainSettings& m_settings;
    SecretStore& m_secrets;
};

} // namespace tervane::system
