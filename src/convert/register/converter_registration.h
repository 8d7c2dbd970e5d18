// Records a folder as the conversion component's install folder for the current user, so that
// the program offers conversions. Used by the install and run scripts through
// tervane-convert-register.
#pragma once

#include <string>

namespace tervane::system {
class Registry;
}

namespace tervane::convert {

// The folder must exist and hold the component library; it is stored as an absolute path.
// False with the reason otherwise.
bool RegisterConverter(system::Registry& registry, const std::string& installDir,
                       std::string& error);

// Removes the record; true also when there was none.
bool UnregisterConverter(system::Registry& registry, std::string& error);

} // namespace tervane::convert
