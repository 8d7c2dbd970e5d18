// Where the manager gets the password of a locked device. It never writes one to a file.
#pragma once

#include <memory>
#include <string>

namespace tervane::link {

class PasswordSource
{
public:
    virtual ~PasswordSource() = default;
    // The password for the device of that name (UTF-8); false when none is known.
    virtual bool Password(const std::string& deviceName, std::string& password) = 0;
};

// Reads the password's first line from a descriptor the caller opened, each time a device asks
// and not before: from the start where the descriptor can seek (a file), else what is left of
// it (a pipe gives its password once). Nothing of it is kept between answers.
class DescriptorPasswordSource final : public PasswordSource
{
public:
    explicit DescriptorPasswordSource(int fd) : m_fd(fd) {}
    ~DescriptorPasswordSource() override;
    DescriptorPasswordSource(const DescriptorPasswordSource&) = delete;
    DescriptorPasswordSource& operator=(const DescriptorPasswordSource&) = delete;
    bool Password(const std::string& deviceName, std::string& password) override;

private:
    int m_fd;
};

class NoPasswordSource final : public PasswordSource
{
public:
    bool Password(const std::string&, std::string&) override { return false; }
};

// The name a device's password is stored under in the desktop keyring.
std::string KeyringEntryName(const std::string& deviceName);

// The Secret Service through the program's keyring code; null where it is not built.
std::unique_ptr<PasswordSource> MakeKeyringPasswordSource();
// Stores a password in the keyring; false (with a reason) when no keyring took it.
bool StoreKeyringPassword(const std::string& deviceName, const std::string& password,
                          std::string& error);

} // namespace tervane::link
