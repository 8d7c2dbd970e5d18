// A folder only its owner may enter. Where a folder sits in a shared temporary folder, any
// user can create the name first and put a state file, a socket or a lock in it; what is in a
// folder that fails this check is never believed.
#pragma once

#include <string>

namespace tervane::common {

// A folder (not a symbolic link) owned by this process's user, closed to group and others.
bool IsPrivateFolder(const std::string& path);

// Creates the folder (mode 0700) when it is missing; then IsPrivateFolder.
bool MakePrivateFolder(const std::string& path);

} // namespace tervane::common
