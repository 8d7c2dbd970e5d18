// Builds without the desktop parts have no keyring: a locked device needs the password handed
// over on a descriptor.
#include "link/password_source.h"

namespace tervane::link {

std::unique_ptr<PasswordSource> MakeKeyringPasswordSource()
{
    return nullptr;
}

bool StoreKeyringPassword(const std::string&, const std::string&, std::string& error)
{
    error = "this build has no keyring support";
    return false;
}

} // namespace tervane::link
