/*
 * Tries two recycle bins on real files: one moves into a folder it is given, the other into the
 * desktop's trash. Each test works below its own temporary folder, where Make() creates the
 * sources and Read() fetches the moved files for comparison. The desktop bin depends on
 * environment variables, so it runs in a forked child that reports through its exit code.
 */
#include "system/recycle_bin.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace tervane::system {
namespace {

namespace fs = std::filesystem;

class RecycleBinTest : public testing::Test
{
protected:
    RecycleBinTest()
    {
        std::string pattern = fs::temp_directory_path() / "tervane-recycle-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr)
            m_root = pattern;
    }
    ~RecycleBinTest() override
    {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    std::string Make(const std::string& name, const std::string& content)
    {
        const fs::path path = m_root / "files" / name;
        fs::create_directories(path.parent_path());
        // The temporary stream is closed at the end of the statement, so the content is in the
        // file before the path is returned.
        std::ofstream(path) << content;
        return path.string();
    }
    // A file that cannot be opened reads as empty, so a match with a text also proves that the
    // file is there.
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path m_root;
};

TEST_F(RecycleBinTest, FolderBinKeepsNamesAndNumbersRepeats)
{
    FolderRecycleBin bin((m_root / "bin").string());
    ASSERT_TRUE(bin.MoveToTrash(Make("a.txt", "first")));
    // The first move freed the source name, so Make() can create it again. The bin must keep the
    // older file and number the newcomer.
    ASSERT_TRUE(bin.MoveToTrash(Make("a.txt", "second")));
    EXPECT_EQ(Read(m_root / "bin/a.txt"), "first");
    EXPECT_EQ(Read(m_root / "bin/a (2).txt"), "second");
    EXPECT_FALSE(fs::exists(m_root / "files/a.txt"));
    EXPECT_FALSE(bin.MoveToTrash((m_root / "files/missing").string()));
}

// The desktop trash is tried in a child process whose home and data folders are temporary, so
// that the user's own trash is never touched.
TEST_F(RecycleBinTest, DesktopBinMovesIntoTheTrashOfTheDataFolder)
{
    const std::string file = Make("doc.txt", "content");
    const fs::path home = m_root / "home";
    const fs::path data = m_root / "data";
    fs::create_directories(home);
    fs::create_directories(data);

    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    // The variables change in the child only. It leaves through _exit(), so neither the fixture's
    // clean-up nor the test framework runs a second time there.
    if (child == 0) {
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        DesktopRecycleBin bin;
        ::_exit(bin.MoveToTrash(file) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(Read(data / "Trash/files/doc.txt"), "content");
    EXPECT_TRUE(fs::exists(data / "Trash/info/doc.txt.trashinfo"));
}

} // namespace
} // namespace tervane::system
