// The run lock the engine takes is the one the working folder's start-up clean-up respects.
#include "engine/run_lock.h"
#include "storage/datadir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace tervane::engine {
namespace {

namespace fs = std::filesystem;

TEST(RunLockWorkFolderTest, StartUpLeavesTheStagedFilesOfARunningRunAlone)
{
    std::string pattern = (fs::temp_directory_path() / "tervane-runlock-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    const storage::DataDir dataDir(root.string());
    EXPECT_EQ(RunLock::LockFilePath(root.string()), dataDir.RunLockPath());

    fs::create_directory(root / "Temp");
    std::ofstream(root / "Temp" / "staged.tmp") << "x";
    {
        RunLock run;
        ASSERT_EQ(run.Acquire(root.string()), RunLockResult::Acquired);
        dataDir.PrepareWorkFolder();
        EXPECT_TRUE(fs::exists(root / "Temp" / "staged.tmp"));
    }
    dataDir.PrepareWorkFolder();
    EXPECT_FALSE(fs::exists(root / "Temp" / "staged.tmp"));

    RunLock next; // the clean-up let go of the lock
    EXPECT_EQ(next.Acquire(root.string()), RunLockResult::Acquired);

    std::error_code ignored;
    fs::remove_all(root, ignored);
}

} // namespace
} // namespace tervane::engine
