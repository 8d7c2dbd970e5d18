#include "convert/register/converter_registration.h"

#include "engine/varnock_control.h"
#include "system/registry.h"

#include <filesystem>
#include <system_error>

namespace tervane::convert {

namespace {

using system::RegistryResult;
using system::RegistryRoot;

std::string Describe(RegistryResult result)
{
    switch (result) {
    case RegistryResult::Ok:
        return "done";
    case RegistryResult::NotFound:
        return "not found";
    case RegistryResult::WrongType:
        return "the value has the wrong type";
    case RegistryResult::AccessDenied:
        return "access denied";
    case RegistryResult::InvalidName:
        return "invalid name";
    case RegistryResult::IoError:
        return "the registry file could not be read or written";
    }
    return "unknown error";
}

} // namespace

bool RegisterConverter(system::Registry& registry, const std::string& installDir,
                       std::string& error)
{
    std::error_code code;
    std::filesystem::path folder = std::filesystem::absolute(installDir, code);
    if (!code) {
        folder = std::filesystem::weakly_canonical(folder, code);
    }
    if (installDir.empty() || code || !std::filesystem::is_directory(folder, code)) {
        error = "'" + installDir + "' is not a folder.";
        return false;
    }
    if (!std::filesystem::is_regular_file(folder / engine::kVarnockLibraryName, code)) {
        error = "'" + folder.string() + "' does not hold " + engine::kVarnockLibraryName + ".";
        return false;
    }
    const RegistryResult result =
        registry.WriteString(RegistryRoot::CurrentUser, engine::kVarnockRegistryKey,
                             engine::kVarnockInstallDirValue, folder.string());
    if (result != RegistryResult::Ok) {
        error = "The install folder could not be recorded: " + Describe(result) + ".";
        return false;
    }
    return true;
}

bool UnregisterConverter(system::Registry& registry, std::string& error)
{
    const RegistryResult result = registry.DeleteValue(
        RegistryRoot::CurrentUser, engine::kVarnockRegistryKey, engine::kVarnockInstallDirValue);
    if (result != RegistryResult::Ok && result != RegistryResult::NotFound) {
        error = "The install folder record could not be removed: " + Describe(result) + ".";
        return false;
    }
    return true;
}

} // namespace tervane::convert
