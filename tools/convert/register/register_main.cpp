// tervane-convert-register [DIR] | --remove
// Records DIR (default: this program's folder, where the build puts the component) as the
// conversion component's install folder for the current user, or removes the record.
#include "converter_registration.h"

#include "system/registry.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

namespace {

// Follows the link Linux keeps to the running program, so the result does not depend on the
// current folder or on how the program was started. Empty on failure, which RegisterConverter then
// refuses.
std::string ProgramFolder()
{
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.parent_path().string();
}

int Usage()
{
    std::cerr << "usage: tervane-convert-register [DIR]\n"
                 "       tervane-convert-register --remove\n";
    return 2;
}

} // namespace

// The exit status is 0 for success or help, 1 when registering or removing fails, and 2 for wrong
// usage.
int main(int argc, char** argv)
{
    if (argc > 2) {
        return Usage();
    }
    const std::string argument = argc == 2 ? argv[1] : std::string();
    if (argument == "-h" || argument == "--help") {
        Usage();
        return 0;
    }
    tervane::system::Registry registry(tervane::system::DefaultRegistryDirectory());
    std::string error;
    if (argument == "--remove") {
        if (!tervane::convert::UnregisterConverter(registry, error)) {
            std::cerr << error << '\n';
            return 1;
        }
        std::cout << "The conversion component is no longer registered.\n";
        return 0;
    }
    // Stops a mistyped option from being taken for a folder. It comes after --remove, which also
    // starts with a dash; a folder with such a name can be given as ./-name.
    if (!argument.empty() && argument.front() == '-') {
        return Usage();
    }
    const std::string folder = argument.empty() ? ProgramFolder() : argument;
    if (!tervane::convert::RegisterConverter(registry, folder, error)) {
        std::cerr << error << '\n';
        return 1;
    }
    std::cout << "The conversion component in '" << folder << "' is registered.\n";
    return 0;
}
