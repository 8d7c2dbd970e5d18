/*
 * Finds the folder of the private libraries by passing the running executable's folder and two
 * configured folders to ChooseLibraryFolder, and builds file paths from the result.
 */
#include "common/library_folder.h"

#include "install_folders.h"

#include <filesystem>
#include <system_error>

namespace tervane::common {

namespace {

std::string Canonical(const std::string& path)
{
    std::error_code error;
    const auto canonical = std::filesystem::weakly_canonical(path, error);
    // A path that cannot be resolved is compared as it was written.
    return error ? path : canonical.string();
}

std::string ExecutableFolder()
{
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // Without a readable link the current directory stands in.
    return error ? std::string(".") : exe.parent_path().string();
}

} // namespace

std::string ChooseLibraryFolder(const std::string& programFolder, const std::string& buildFolder,
                                const std::string& installedFolder)
{
    // Both sides are made canonical, so links and ".." do not matter: "/b/x/../bin" matches
    // "/b/bin".
    if (!buildFolder.empty() && Canonical(programFolder) == Canonical(buildFolder))
        return programFolder;
    std::error_code error;
    if (!installedFolder.empty() && std::filesystem::is_directory(installedFolder, error))
        return installedFolder;
    return programFolder;
}

std::string PrivateLibraryFolder()
{
    return ChooseLibraryFolder(ExecutableFolder(), kBuildProgramFolder, kInstalledLibraryFolder);
}

std::string PrivateLibraryPath(const std::string& fileName)
{
    return PrivateLibraryFolder() + "/" + fileName;
}

} // namespace tervane::common
