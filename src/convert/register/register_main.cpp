// tervane-convert-register [DIR] | --remove
// Records DIR (default: the private library folder, where the build or the package puts the
// component) as the conversion component's install folder for the current user, or removes the
// record.
#include "convert/register/converter_registration.h"

#include "common/library_folder.h"
#include "common/program_version.h"
#include "system/registry.h"

#include <iostream>
#include <string>

namespace {

constexpr const char* kUsage = "usage: tervane-convert-register [DIR]\n"
                               "       tervane-convert-register --remove\n";

int Usage()
{
    std::cerr << kUsage;
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2) {
        return Usage();
    }
    const std::string argument = argc == 2 ? argv[1] : std::string();
    if (argument == "-h" || argument == "--help") {
        std::cout << kUsage
                  << "Records DIR (default: the installed conversion component's folder) as the "
                     "conversion component's\nfolder for the current user, or forgets it.\n";
        return 0;
    }
    if (argument == "--version") {
        std::cout << tervane::common::VersionText("tervane-convert-register");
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
    if (!argument.empty() && argument.front() == '-') {
        return Usage();
    }
    const std::string folder =
        argument.empty() ? tervane::common::PrivateLibraryFolder() : argument;
    if (!tervane::convert::RegisterConverter(registry, folder, error)) {
        std::cerr << error << '\n';
        return 1;
    }
    std::cout << "The conversion component in '" << folder << "' is registered.\n";
    return 0;
}
