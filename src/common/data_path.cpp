#include "common/path_names.h"
#include "common/text_utils.h"

#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace tervane::common {

namespace {

constexpr const char* kAppFolder = "Tervane";
constexpr const char* kIniFileName = "tervane.ini";

std::string HomeFolder(const EnvLookup& lookup)
{
    std::string home = EnvValue(lookup, "HOME");
    if (!home.empty())
        return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir)
        return found->pw_dir;
    return {};
}

// Where an installed program keeps its data when nothing better is known: its own folder.
std::string ProgramFolder()
{
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || exe.parent_path().empty())
        return ".";
    return exe.parent_path().string();
}

std::string ChooseDataFolder(const EnvLookup& lookup)
{
    const std::string forced = EnvValue(lookup, "TERVANE_DATA_DIR");
    if (!forced.empty())
        return forced;
    // Relative values of XDG_DATA_HOME are invalid and ignored.
    const std::string xdg = EnvValue(lookup, "XDG_DATA_HOME");
    if (!xdg.empty() && xdg.front() == '/')
        return JoinPcPath(xdg, kAppFolder);
    const std::string home = HomeFolder(lookup);
    if (!home.empty())
        return IncludeTrailingPcSeparator(home) + ".local/share/" + kAppFolder;
    return ProgramFolder();
}

} // namespace

std::string GetDataPath()
{
    return GetDataPath(ProcessEnv);
}

std::string GetDataPath(const EnvLookup& lookup)
{
    const std::string folder = IncludeTrailingPcSeparator(ChooseDataFolder(lookup));
    std::error_code error;
    // The path is returned whether or not it could be created; callers report the failure.
    std::filesystem::create_directories(folder, error);
    return folder;
}

std::string GetProgramIniName()
{
    return GetProgramIniName(ProcessEnv);
}

std::string GetProgramIniName(const EnvLookup& lookup)
{
    return GetDataPath(lookup) + kIniFileName;
}

} // namespace tervane::common
