// Which folder the private libraries are loaded from: the build tree's for a program started
// there, the installed one for an installed program, the program's own folder when neither
// applies.
#include "common/library_folder.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tervane::common {
namespace {

struct FolderCase
{
    const char* Name;
    const char* Program;   // relative to the temporary root
    const char* Build;     // "" for none
    const char* Installed; // "" for none
    const char* Expected;
};

class LibraryFolderTest : public ::testing::TestWithParam<FolderCase>
{
};

TEST_P(LibraryFolderTest, ChoosesTheFolder)
{
    test::TempFolder root;
    for (const char* folder : {"build/bin", "usr/bin", "usr/lib/tervane"})
        std::filesystem::create_directories(root.Path() / folder);
    const auto full = [&](const char* rel) {
        return *rel == '\0' ? std::string() : (root.Path() / rel).string();
    };
    const FolderCase& row = GetParam();
    EXPECT_EQ(ChooseLibraryFolder(full(row.Program), full(row.Build), full(row.Installed)),
              full(row.Expected));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, LibraryFolderTest,
    ::testing::Values(FolderCase{"BuildTreeProgramUsesItsOwnFolder", "build/bin", "build/bin",
                                 "usr/lib/tervane", "build/bin"},
                      FolderCase{"BuildTreeProgramSeenThroughADotFolder", "build/./bin",
                                 "build/bin", "usr/lib/tervane", "build/./bin"},
                      FolderCase{"InstalledProgramUsesTheInstalledFolder", "usr/bin", "build/bin",
                                 "usr/lib/tervane", "usr/lib/tervane"},
                      FolderCase{"PackageBuildWithoutBuildFolder", "usr/bin", "", "usr/lib/tervane",
                                 "usr/lib/tervane"},
                      FolderCase{"NothingInstalledKeepsTheProgramsFolder", "usr/bin", "build/bin",
                                 "usr/lib/missing", "usr/bin"}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace tervane::common
