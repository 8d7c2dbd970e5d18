// The binding and the helpers against the simulated device, when it is built beside the tests.
// The simulator's command line plays the user plugging the device in and out.
#include "device/device_fs.h"
#include "device/device_name.h"
#include "device/device_tree.h"
#include "device/open_ce_folder.h"
#include "device/rapi_func.h"
#include "device/wide_text.h"

#include "device_test_support.h"
#include "scoped_env.h"
#include "temp_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

// Handed to posix_spawn so that the command line tool inherits the variables set through
// ScopedEnv.
extern char** environ;

namespace tervane::device::testing {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh simulated device named pda, created but not connected, and a started
// binding. Without the simulator the tests are skipped rather than failed.
class SimulatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* binDir = std::getenv("TERVANE_BIN_DIR");
        if (binDir == nullptr)
            GTEST_SKIP() << "TERVANE_BIN_DIR is not set";
        m_library = fs::path(binDir) / "libtervane-devsim.so";
        m_cli = fs::path(binDir) / "tervane-devsim";
        if (!fs::exists(m_library) || !fs::exists(m_cli))
            GTEST_SKIP() << "the simulated device is not built";

        fs::create_directories(temp.path() / "home");
        fs::create_directories(temp.path() / "registry");
        fs::create_directories(root());
        // Both variables point into the temporary folder, so devices and registry values do not
        // carry over between tests. They have to be set before the tool runs and before the
        // library is loaded, so that both work on the same data.
        m_home.emplace("TERVANE_DEVSIM_HOME", (temp.path() / "home").c_str());
        m_registry.emplace("TERVANE_REGISTRY_DIR", (temp.path() / "registry").c_str());
        ASSERT_EQ(Devsim({"create", "pda", "--root", root().string()}), 0);

        m_rapi.emplace(notifier, sleeper, m_library.string(), 0);
        ASSERT_TRUE(m_rapi->RapiInit());
    }

    void TearDown() override
    {
        // TearDown also runs after a skipped or failed SetUp, when there may be no binding yet.
        if (m_rapi)
            m_rapi->RapiUninit();
    }

    fs::path root() const { return temp.path() / "root"; }
    TRapiFunc& rapi() { return *m_rapi; }

    // Runs the simulator's command line with this test's environment; its exit code.
    int Devsim(std::vector<std::string> args)
    {
        // Inserted before any pointers are taken, since inserting moves the strings that argv
        // points into.
        args.insert(args.begin(), m_cli.string());
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // A failed spawn or a child ended by a signal gives -1, which no exit code can equal, so
        // callers comparing with 0 see both as failures.
        if (spawned != 0)
            return -1;
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

    TempFolder temp;
    RecordingNotifier notifier;
    RecordingSleeper sleeper;

private:
    fs::path m_library;
    fs::path m_cli;
    std::optional<ScopedEnv> m_home;
    std::optional<ScopedEnv> m_registry;
    std::optional<TRapiFunc> m_rapi;
};

void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// The binding is started once in SetUp; plugging in and out afterwards has to show through
// FConnect alone, with no restart and no message.
TEST_F(SimulatorTest, ConnectionFollowsPlugAndUnplugWithoutStartingAgain)
{
    EXPECT_FALSE(rapi().FConnect());

    ASSERT_EQ(Devsim({"connect", "pda"}), 0);
    EXPECT_TRUE(rapi().FConnect());

    ASSERT_EQ(Devsim({"disconnect"}), 0);
    EXPECT_FALSE(rapi().FConnect());

    ASSERT_EQ(Devsim({"connect", "pda"}), 0);
    EXPECT_TRUE(rapi().FConnect());
    EXPECT_TRUE(notifier.shown.empty());
}

TEST_F(SimulatorTest, EveryConnectHasANewGeneration)
{
    EXPECT_FALSE(rapi().ConnectionGeneration().has_value());
    ASSERT_EQ(Devsim({"connect", "pda"}), 0);
    const std::optional<uint64_t> first = rapi().ConnectionGeneration();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(rapi().ConnectionGeneration(), first);
    ASSERT_EQ(Devsim({"disconnect"}), 0);
    ASSERT_EQ(Devsim({"connect", "pda"}), 0);
    const std::optional<uint64_t> second = rapi().ConnectionGeneration();
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(*second, *first);
}

TEST_F(SimulatorTest, TreeWithAReadOnlyFileIsDeletedWhole)
{
    WriteFile(root() / "Tree" / "a.txt", "a");
    WriteFile(root() / "Tree" / "Sub" / "b.txt", "b");
    WriteFile(root() / "Tree" / "Sub" / "Deeper" / "c.txt", "c");
    ASSERT_EQ(Devsim({"connect", "pda"}), 0);
    ASSERT_TRUE(DeviceSetAttributes(rapi(), "\\Tree\\Sub\\b.txt", ce::FILE_ATTRIBUTE_READONLY));
    // Makes sure the attribute really took effect; otherwise the deletion below would prove
    // nothing about read-only files.
    ASSERT_NE(DeviceAttributes(rapi(), "\\Tree\\Sub\\b.txt") & ce::FILE_ATTRIBUTE_READONLY, 0u);

    EXPECT_EQ(CECompleteDeleteDirFiles("\\Tree", true, rapi()), 0);

    // Checked through the device and on the host, so a deletion that shows on one side alone would
    // fail.
    EXPECT_FALSE(DeviceExists(rapi(), "\\Tree"));
    EXPECT_FALSE(fs::exists(root() / "Tree"));
}

TEST_F(SimulatorTest, ContentsGoButTheFolderStaysWithoutRemoveSelf)
{
    WriteFile(root() / "Keep" / "a.txt", "a");
    WriteFile(root() / "Keep" / "Sub" / "b.txt", "b");
    ASSERT_EQ(Devsim({"connect", "pda"}), 0);

    EXPECT_EQ(CECompleteDeleteDirFiles("\\Keep", false, rapi()), 0);

    EXPECT_TRUE(DeviceIsFolder(rapi(), "\\Keep"));
    EXPECT_TRUE(fs::is_empty(root() / "Keep"));
}

TEST_F(SimulatorTest, MissingFolderCountsAsNotRemoved)
{
    ASSERT_EQ(Devsim({"connect", "pda"}), 0);
    EXPECT_NE(CECompleteDeleteDirFiles("\\Nowhere", true, rapi()), 0);
}

// The device is never connected here, so the call must report failure and leave the host file in
// place.
TEST_F(SimulatorTest, DisconnectedDeviceDeletesNothing)
{
    WriteFile(root() / "Tree" / "a.txt", "a");
    EXPECT_NE(CECompleteDeleteDirFiles("\\Tree", true, rapi()), 0);
    EXPECT_TRUE(fs::exists(root() / "Tree" / "a.txt"));
}

TEST_F(SimulatorTest, ListingGivesNamesAndSizesWithoutDots)
{
    WriteFile(root() / "List" / "caf\xC3\xA9.txt", "12345");
    fs::create_directories(root() / "List" / "Sub");
    ASSERT_EQ(Devsim({"connect", "pda"}), 0);

    std::vector<DeviceEntry> entries;
    ASSERT_TRUE(DeviceListFolder(rapi(), "\\List", entries));

    ASSERT_EQ(entries.size(), 2u);
    // Sorted because the listing order is not part of the check. Capital S sorts before lowercase
    // c by byte value, which puts Sub first.
    std::sort(entries.begin(), entries.end(),
              [](const DeviceEntry& a, const DeviceEntry& b) { return a.Name < b.Name; });
    EXPECT_EQ(entries[0].Name, "Sub");
    EXPECT_TRUE(entries[0].IsFolder());
    EXPECT_EQ(entries[1].Name, "caf\xC3\xA9.txt");
    EXPECT_FALSE(entries[1].IsFolder());
    // The size is the five bytes of 12345.
    EXPECT_EQ(entries[1].Size, 5u);
}

TEST_F(SimulatorTest, DeviceNameIsReadFromItsRegistry)
{
    fs::create_directories(temp.path() / "named");
    ASSERT_EQ(Devsim({"create", "named", "--root", (temp.path() / "named").string(),
                      "--device-name", "Pocket \xE6\x97\xA5"}),
              0);
    ASSERT_EQ(Devsim({"connect", "named"}), 0);

    std::string name;
    EXPECT_TRUE(GetDeviceName(name, rapi(), sleeper));
    EXPECT_EQ(name, "Pocket \xE6\x97\xA5");
    // The name is read at the first attempt, so no retry wait is recorded. Its last character
    // takes three UTF-8 bytes, which checks the text conversion as well.
    EXPECT_TRUE(sleeper.waits.empty());
}

TEST_F(SimulatorTest, DeviceWithoutANameGivesTheDashAfterThreeAttempts)
{
    fs::create_directories(temp.path() / "nameless");
    ASSERT_EQ(Devsim({"create", "nameless", "--root", (temp.path() / "nameless").string(),
                      "--device-name", ""}),
              0);
    ASSERT_EQ(Devsim({"connect", "nameless"}), 0);

    std::string name;
    EXPECT_FALSE(GetDeviceName(name, rapi(), sleeper));
    EXPECT_EQ(name, "-");
    // Each of the three attempts adds a wait of 500 and one of 20, the last attempt included.
    EXPECT_EQ(sleeper.waits, (std::vector<uint32_t>{500, 20, 500, 20, 500, 20}));
}

TEST_F(SimulatorTest, DeviceFolderOpensAsItsHostFolder)
{
    fs::create_directories(root() / "My Documents");
    ASSERT_EQ(Devsim({"connect", "pda"}), 0);

    std::string host;
    ASSERT_TRUE(OpenCEFolder("\\My Documents", 7, rapi(), host));
    // Compares the folders themselves rather than their path texts, so a different spelling of the
    // same folder still passes.
    EXPECT_TRUE(fs::equivalent(host, root() / "My Documents"));
    // The stored root, two backslashes, has to open the device's root folder.
    ASSERT_TRUE(OpenCEFolder("\\\\", 7, rapi(), host));
    EXPECT_TRUE(fs::equivalent(host, root()));
}

} // namespace
} // namespace tervane::device::testing
