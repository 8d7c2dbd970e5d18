// The tervane-devsim command as built, run in temporary state and registry folders.
#include "devsim/auto_start.h"
#include "system/registry.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace tervane::devsim::testing {
namespace {

namespace fs = std::filesystem;

// What one run of the command left behind. Code stays -1 when the process did not exit by itself,
// for example when a signal ended it.
struct CliRun
{
    int Code = -1;
    std::string Out;
    std::string Err;
};

// Every test gets folders of its own. The runs within one test are separate processes that share
// state only through those folders, so a device created by one run is there for the next.
class CliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (BinDir().empty())
            GTEST_SKIP() << "TERVANE_BIN_DIR is not set";
        // The root has to exist before any run, since create refuses a missing one.
        fs::create_directories(m_root);
    }

    // Runs the program in a child process and waits for it to end before reading its two output
    // files, so the texts are complete. The environment is changed in the child only, which leaves
    // the test process as it was. If the program cannot be started, the child exits with 126, a
    // code that no test expects.
    CliRun Run(const std::vector<std::string>& args)
    {
        const std::string out = m_temp.Path() + "/out.txt";
        const std::string err = m_temp.Path() + "/err.txt";
        const std::string program = BinDir() + "/tervane-devsim";
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("TERVANE_DEVSIM_HOME", m_home.c_str(), 1);
            ::setenv("TERVANE_REGISTRY_DIR", m_registryDir.c_str(), 1);
            // Each run reuses the same two files; without the truncation a short output would keep
            // the tail of a longer one before it.
            const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(outFd, STDOUT_FILENO);
            ::dup2(errFd, STDERR_FILENO);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& arg : args)
                argv.push_back(const_cast<char*>(arg.c_str()));
            // execv finds the end of the arguments by this null pointer.
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(126);
        }
        CliRun run;
        int status = 0;
        ::waitpid(pid, &status, 0);
        run.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.Out = ReadHostFile(out);
        run.Err = ReadHostFile(err);
        return run;
    }

    // Waits (without sleeping) until path exists; false after ten seconds.
    static bool AppearsSoon(const std::string& path)
    {
        // The steady clock keeps the limit at ten seconds even if the system time is changed
        // meanwhile.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (HostExists(path))
                return true;
            std::this_thread::yield();
        }
        return false;
    }

    // Has to stay the first member: the paths below are built from it, and members are initialised
    // in the order of their declaration.
    TempFolder m_temp;
    std::string m_root = m_temp.Path() + "/root";
    std::string m_home = m_temp.Path() + "/home";
    std::string m_registryDir = m_temp.Path() + "/registry";
};

TEST_F(CliTest, BadInputGivesExitCodeTwo)
{
    // Leaves one device connected and one idle, which the rows below rely on. The second create
    // also covers the form of the option joined with an equals sign.
    ASSERT_EQ(Run({"create", "pda", "--root", m_root}).Code, 0);
    ASSERT_EQ(Run({"create", "other", "--root=" + m_root}).Code, 0);
    ASSERT_EQ(Run({"connect", "pda"}).Code, 0);
    struct Row
    {
        const char* intent;
        std::vector<std::string> args;
        int code;
    };
    // No row is expected to change which devices exist or which one is connected, so the setup
    // above holds for all of them. Connecting the connected device again counts as success, while
    // connecting a different one is refused.
    const Row rows[] = {
        {"no command", {}, 2},
        {"unknown command", {"explode"}, 2},
        {"create without a root", {"create", "x"}, 2},
        {"create with a missing root", {"create", "x", "--root", m_root + "/none"}, 2},
        {"create with an unknown option", {"create", "x", "--root", m_root, "--colour"}, 2},
        {"create an existing device", {"create", "pda", "--root", m_root}, 2},
        {"connect an unknown device", {"connect", "nobody"}, 2},
        {"connect while another is connected", {"connect", "other"}, 2},
        {"connect the connected device again", {"connect", "pda"}, 0},
        {"remove the connected device", {"remove", "pda"}, 2},
        {"remove an unknown device", {"remove", "nobody"}, 2},
        {"disconnect a device that is not connected", {"disconnect", "other"}, 2},
        {"status", {"status"}, 0},
        {"help", {"--help"}, 0},
    };
    for (const Row& row : rows) {
        const CliRun run = Run(row.args);
        EXPECT_EQ(run.Code, row.code) << row.intent << "\n" << run.Err;
        if (row.code == 2) {
            EXPECT_FALSE(run.Err.empty()) << row.intent << ": says why";
        }
    }
}

TEST_F(CliTest, StatusAndListFollowTheConnection)
{
    ASSERT_EQ(Run({"create", "pda", "--root", m_root, "--storage-card", "SD"}).Code, 0);
    EXPECT_EQ(Run({"status"}).Out, "Not connected.\n");
    ASSERT_EQ(Run({"connect", "pda"}).Code, 0);
    const CliRun status = Run({"status"});
    EXPECT_NE(status.Out.find("Connected: pda"), std::string::npos) << status.Out;
    // The card is given as a plain folder name but shown as a path on the device.
    EXPECT_NE(status.Out.find("Storage card: \\SD"), std::string::npos) << status.Out;
    EXPECT_NE(Run({"list"}).Out.find("(connected)"), std::string::npos);
    EXPECT_EQ(Run({"disconnect"}).Code, 0);
    EXPECT_EQ(Run({"disconnect"}).Out, "No device is connected.\n");
    // Works only because the device was disconnected first; a connected one cannot be removed.
    EXPECT_EQ(Run({"remove", "pda"}).Code, 0);
    EXPECT_EQ(Run({"list"}).Out, "");
    EXPECT_TRUE(HostExists(m_root + "/SD")) << "the device's files stay";
}

TEST_F(CliTest, ConnectAndDisconnectStartTheRegisteredCommands)
{
    // The space in the file name makes the quotes in the registered command necessary: if they
    // were ignored, touch would get two arguments and this file would never appear.
    const std::string onConnect = m_temp.Path() + "/marks/connected mark";
    const std::string onDisconnect = m_temp.Path() + "/marks/disconnected";
    fs::create_directories(m_temp.Path() + "/marks");
    // Opens the same folder that Run passes to the program, so commands written here are the ones
    // it finds.
    system::Registry registry(m_registryDir);
    const auto lm = system::RegistryRoot::LocalMachine;
    ASSERT_EQ(registry.WriteString(lm, AutoStartKey(ConnectionEvent::Connect), "Touch",
                                   "touch \"" + onConnect + "\""),
              system::RegistryResult::Ok);
    ASSERT_EQ(registry.WriteString(lm, AutoStartKey(ConnectionEvent::Disconnect), "Touch",
                                   "touch " + onDisconnect),
              system::RegistryResult::Ok);
    // Stands beside a working command under the same key, to show that one failure does not keep
    // the other from running.
    ASSERT_EQ(registry.WriteString(lm, AutoStartKey(ConnectionEvent::Disconnect), "Broken",
                                   "/no/such/program --flag"),
              system::RegistryResult::Ok);

    ASSERT_EQ(Run({"create", "pda", "--root", m_root}).Code, 0);
    ASSERT_EQ(Run({"connect", "pda"}).Code, 0);
    // Polled for, so that the test does not depend on the started program having finished by the
    // time connect returns.
    EXPECT_TRUE(AppearsSoon(onConnect));
    EXPECT_FALSE(HostExists(onDisconnect));

    const CliRun disconnect = Run({"disconnect"});
    EXPECT_EQ(disconnect.Code, 0) << "a command that cannot start does not undo the disconnect";
    EXPECT_NE(disconnect.Err.find("/no/such/program"), std::string::npos) << disconnect.Err;
    EXPECT_TRUE(AppearsSoon(onDisconnect));
}

} // namespace
} // namespace tervane::devsim::testing
