#include "link/doctor_command.h"

#include "link/doctor.h"
#include "wire/link_state.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tervane::link {

int RunDoctor(std::ostream& out)
{
    const char* path = std::getenv("PATH");
    // The sbin folders hold ss, getcap and nft on Debian, also where a user's PATH lacks them.
    std::vector<std::string> folders = SearchPathRunner::SplitPath(path ? path : "/usr/bin:/bin");
    folders.insert(folders.end(), {"/usr/sbin", "/sbin"});
    SearchPathRunner tools(folders);
    DoctorSetup setup;
    setup.LinkDirectory = rapi::DefaultLinkDirectory();
    std::error_code error;
    setup.LinkProgram = std::filesystem::read_symlink("/proc/self/exe", error).string();
    Doctor doctor(setup, tools);
    return PrintDoctorReport(doctor.Check(), out);
}

} // namespace tervane::link
