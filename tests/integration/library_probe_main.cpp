// Loads the wire library the way the program does and asks it for the device's version:
// "device MAJOR.MINOR" or "no device". The tests run it where another user planted a link folder.
#include "device/ce_api.h"

#include <dlfcn.h>
#include <iostream>

int main(int argc, char** argv)
{
    using namespace tervane;
    if (argc != 2)
        return 2;
    void* library = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::cerr << ::dlerror() << '\n';
        return 2;
    }
    auto init = reinterpret_cast<ce::PFN_CeRapiInitEx>(::dlsym(library, "CeRapiInitEx"));
    auto version = reinterpret_cast<ce::PFN_CeGetVersionEx>(::dlsym(library, "CeGetVersionEx"));
    if (!init || !version)
        return 2;
    ce::RAPIINIT start{12, 0, 0};
    ce::CEOSVERSIONINFO info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (init(&start) >= 0 && version(&info))
        std::cout << "device " << info.dwMajorVersion << '.' << info.dwMinorVersion << '\n';
    else
        std::cout << "no device\n";
    return 0;
}
