// Faults on the wire between the program and the device: each ends in a clear failure and
// loses nothing, and the next run over a sound wire completes the job. Then the link's own
// states: a locked device, keep-alives, a version 1 device, who may have a session, and the
// auto-start commands.
#include "run_fixture.h"
#include "system/registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tervane::integration {
namespace {

using ::testing::HasSubstr;

constexpr int64_t kOld = 1700000000;

struct WireFaultCase
{
    const char* Name;
    std::vector<std::string> Serve; // tervane-devsim serve options
};

void PrintTo(const WireFaultCase& row, std::ostream* out)
{
    *out << row.Name;
}

class WireFaultTest : public RunFixture, public ::testing::WithParamInterface<WireFaultCase>
{
protected:
    bool OverWire() const override { return true; }

    // Each side has a file the other lacks, one of them larger than a wire piece; a first run
    // over a sound wire puts both sides in step and keeps the last record.
    void SyncedJob()
    {
        AddJob("docs", 0);
        Write(Pc("docs", "a.txt"), "alpha", kOld);
        Write(Pc("docs", "big.bin"), std::string(200 * 1024, 'p'), kOld);
        Write(Dev("docs", "c.txt"), "gamma", kOld);
        Write(Dev("docs", "dbig.bin"), std::string(150 * 1024, 'd'), kOld);
        ASSERT_EQ(Run({"pda:docs"}).ExitCode, 0);
    }

    // Every file that was on both sides still is, with one of the contents it had; a new file
    // may not have crossed yet; nothing is half-written and nothing else is left behind.
    void ExpectNothingLost(const std::map<std::string, std::vector<std::string>>& allowed)
    {
        for (const std::string& root : {Pc("docs"), Dev("docs")}) {
            for (const std::string& name : Files(root)) {
                ASSERT_EQ(allowed.count(name), 1u) << "left behind: " << root << "/" << name;
                EXPECT_THAT(allowed.at(name), ::testing::Contains(Read(root + "/" + name)))
                    << root << "/" << name;
            }
            for (const auto& [name, contents] : allowed) {
                if (name.find("new") == std::string::npos) {
                    EXPECT_TRUE(Exists(root + "/" + name)) << "lost: " << root << "/" << name;
                }
            }
        }
    }
};

TEST_P(WireFaultTest, FailsClearlyLosesNothingAndTheNextRunCompletes)
{
    SyncedJob();
    // A change on each side for the faulty run to carry.
    Write(Pc("docs", "a.txt"), "alpha 2", kOld + 3600);
    Write(Dev("docs", "new.txt"), "delta", kOld + 3600);
    const std::map<std::string, std::vector<std::string>> allowed = {
        {"a.txt", {"alpha", "alpha 2"}},
        {"big.bin", {std::string(200 * 1024, 'p')}},
        {"c.txt", {"gamma"}},
        {"dbig.bin", {std::string(150 * 1024, 'd')}},
        {"new.txt", {"delta"}}};
    std::string error;
    ASSERT_TRUE(m_wire->RestartDevice(GetParam().Serve, true, error)) << error;

    ProcessResult faulty = Run({"pda:docs"}, {{"TERVANE_RAPI_TIMEOUT_MS", "400"}});

    EXPECT_NE(faulty.ExitCode, 0) << faulty.Out;
    ExpectNothingLost(allowed);

    ASSERT_TRUE(m_wire->RestartDevice({}, DevicePlugged(), error)) << error;
    if (!DevicePlugged()) {
        ASSERT_EQ(Devsim({"connect", "pda"}).ExitCode, 0);
    }
    ProcessResult sound = Run({"pda:docs"});
    EXPECT_EQ(sound.ExitCode, 0) << sound.Out << sound.Err;
    EXPECT_EQ(Files(Pc("docs")), Files(Dev("docs")));
    EXPECT_EQ(Read(Dev("docs", "a.txt")), "alpha 2");
    EXPECT_EQ(Read(Pc("docs", "new.txt")), "delta");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WireFaultTest,
    ::testing::Values(
        WireFaultCase{"ShortLength", {"--fault", "short-length@12"}},
        WireFaultCase{"OversizedLength", {"--fault", "oversized-length@12"}},
        WireFaultCase{"FindDataOver560Bytes", {"--fault", "big-find-data"}},
        WireFaultCase{"ErrorReplyToARead", {"--fault", "error-reply@CeReadFile"}},
        WireFaultCase{"ErrorReplyToAListing", {"--fault", "error-reply@CeFindFirstFile"}},
        WireFaultCase{"ClosedMidReply", {"--fault", "close-mid-reply@14"}},
        WireFaultCase{"SlowReply", {"--fault", "slow-reply@14", "--slow-ms", "1500"}}),
    [](const auto& info) { return std::string(info.param.Name); });

class WireLinkTest : public RunFixture
{
protected:
    bool OverWire() const override { return true; }
    ProcessResult LinkStatus() const
    {
        return RunProcess(m_bin + "/tervane-link", {"status"}, m_env);
    }
};

TEST_F(WireLinkTest, LockedDeviceWithoutAStoredPasswordIsReportedAndNotReached)
{
    Write(Path("lock"), "1234\n");
    std::string error;
    ASSERT_TRUE(m_wire->RestartDevice({"--lock-file", Path("lock")}, true, error)) << error;
    AddJob("docs", 0);
    Write(Dev("docs", "c.txt"), "gamma", kOld);

    EXPECT_THAT(LinkStatus().Out, HasSubstr("Locked: store the password with \"tervane-link "
                                            "password pda\""));
    ProcessResult result = Run({"pda:docs"});
    EXPECT_EQ(result.ExitCode, 3);
    EXPECT_FALSE(Exists(Pc("docs", "c.txt")));
}

TEST_F(WireLinkTest, DeviceThatStopsAnsweringKeepAlivesIsDisconnected)
{
    std::string error;
    ASSERT_TRUE(m_wire->RestartDevice({"--miss-keepalives"}, true, error)) << error;
    // Three keep-alives a second apart go unanswered; the manager then reports the device gone
    // (the device, still plugged in, links again afterwards).
    ASSERT_TRUE(m_wire->Sync(false, error)) << error;
    EXPECT_THAT(m_wire->LastReport(), HasSubstr("keep-alives went unanswered"));
}

TEST_F(WireLinkTest, VersionOneDeviceIsProbedAndSynced)
{
    std::string error;
    ASSERT_TRUE(m_wire->RestartDevice({"--rapi", "1"}, true, error)) << error;
    AddJob("docs", 0);
    Write(Pc("docs", "a.txt"), "alpha", kOld);
    Write(Dev("docs", "c.txt"), "gamma", kOld);

    ProcessResult result = Run({"pda:docs"});

    EXPECT_EQ(Read(Pc("docs", "c.txt")), "gamma");
    EXPECT_EQ(Read(Dev("docs", "a.txt")), "alpha");
    EXPECT_THAT(LinkStatus().Out, HasSubstr("Windows CE 4.20"));
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
}

TEST_F(WireLinkTest, SessionsGoOnlyToProcessesOfTheSameUser)
{
    const std::string socket = Path("link/socket");
    EXPECT_EQ(RunProcess(m_bin + "/wire_session_probe", {socket}, m_env).Out, "session\n");

    // Even where another user can reach the socket, the manager checks who is asking.
    ASSERT_EQ(::chmod(Path("link").c_str(), 0711), 0);
    ASSERT_EQ(::chmod(socket.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(m_root.c_str(), 0711), 0);
    const ProcessResult other = RunProcess("/usr/bin/setpriv",
                                           {"--reuid=65534", "--regid=65534", "--clear-groups",
                                            "--", m_bin + "/wire_session_probe", socket},
                                           m_env);
    EXPECT_EQ(other.Out, "refused\n") << other.Err;
}

TEST_F(WireLinkTest, LockedDeviceOpensWithThePasswordHandedOver)
{
    Write(Path("lock"), "1234\n");
    std::string error;
    ASSERT_TRUE(m_wire->RestartDevice({"--lock-file", Path("lock")}, true, error)) << error;
    EXPECT_THAT(m_wire->LastReport(), HasSubstr("(locked)"));
    AddJob("docs", 0);
    Write(Dev("docs", "c.txt"), "gamma", kOld);

    // A manager given the password on a pipe answers the device's lock.
    m_wire.reset();
    m_wire = std::make_unique<WireLink>(m_bin, m_env, "pda");
    m_wire->SetDeviceOptions({"--lock-file", Path("lock")});
    m_wire->SetPassword("1234");
    ASSERT_TRUE(m_wire->Start(error)) << error;
    EXPECT_EQ(m_wire->LastReport(), "Connected pda.");

    ProcessResult result = Run({"pda:docs"});
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(Read(Pc("docs", "c.txt")), "gamma");
}

// A FIFO the started commands write a line into. The test holds both ends open, so a writer
// never waits for a reader and a read waits for the next line; the commands open it for reading
// and writing ("1<>"), which never blocks either, so no command is left waiting for a reader
// when a test ends early.
class Fifo final
{
public:
    explicit Fifo(std::string path) : m_path(std::move(path))
    {
        if (::mkfifo(m_path.c_str(), 0600) == 0) {
            m_read = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            m_write = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        }
    }
    ~Fifo()
    {
        for (const int fd : {m_read, m_write})
            if (fd >= 0)
                ::close(fd);
    }
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;

    bool Open() const { return m_read >= 0 && m_write >= 0; }
    // A command that writes text into the FIFO.
    std::string Command(const std::string& text) const
    {
        return "sh -c \"echo " + text + " 1<> '" + m_path + "'\"";
    }
    // The next line written; empty when none came within ten seconds.
    std::string ReadLine()
    {
        while (m_buffer.find('\n') == std::string::npos) {
            pollfd wait{m_read, POLLIN, 0};
            if (::poll(&wait, 1, 10000) != 1)
                return {};
            char chunk[64];
            const ssize_t n = ::read(m_read, chunk, sizeof chunk);
            if (n <= 0)
                return {};
            m_buffer.append(chunk, static_cast<size_t>(n));
        }
        const size_t end = m_buffer.find('\n') + 1;
        std::string line = m_buffer.substr(0, end);
        m_buffer.erase(0, end);
        return line;
    }

private:
    std::string m_path;
    int m_read = -1;
    int m_write = -1;
    std::string m_buffer;
};

void RegisterAutoStart(const std::string& registryDir, const std::string& onConnect,
                       const std::string& onDisconnect)
{
    system::Registry registry(registryDir);
    const std::string services = "SOFTWARE\\Microsoft\\Windows CE Services\\";
    ASSERT_EQ(registry.WriteString(system::RegistryRoot::LocalMachine,
                                   services + "AutoStartOnConnect", "Test", onConnect),
              system::RegistryResult::Ok);
    ASSERT_EQ(registry.WriteString(system::RegistryRoot::LocalMachine,
                                   services + "AutoStartOnDisconnect", "Test", onDisconnect),
              system::RegistryResult::Ok);
}

TEST_F(WireLinkTest, ConnectAndDisconnectStartTheAutoStartCommands)
{
    Fifo on(Path("on.fifo"));
    Fifo off(Path("off.fifo"));
    ASSERT_TRUE(on.Open() && off.Open());
    RegisterAutoStart(Path("registry"), on.Command("on"), off.Command("off"));

    // The device drops the link and links again (tervane-devsim, which starts the commands
    // itself on connect and disconnect, is not involved).
    std::string error;
    ASSERT_TRUE(m_wire->RestartDevice({}, true, error)) << error;
    EXPECT_EQ(off.ReadLine(), "off\n");
    EXPECT_EQ(on.ReadLine(), "on\n");
}

TEST_F(WireLinkTest, StoppedManagerRunsTheDisconnectCommandsAndLeavesWhatItStartedRunning)
{
    Fifo on(Path("on.fifo"));
    Fifo off(Path("off.fifo"));
    ASSERT_TRUE(on.Open() && off.Open());
    // The connect command stands for a program it opens: it tells its process id and stays.
    RegisterAutoStart(Path("registry"),
                      "sh -c \"echo $$ 1<> '" + Path("on.fifo") + "'; exec sleep 600\"",
                      off.Command("off"));
    std::string error;
    ASSERT_TRUE(m_wire->RestartDevice({}, true, error)) << error;
    ASSERT_EQ(off.ReadLine(), "off\n");
    const std::string pidLine = on.ReadLine();
    const pid_t program = static_cast<pid_t>(std::atoi(pidLine.c_str()));
    ASSERT_GT(program, 1) << pidLine;

    // SIGTERM, as systemd stops the unit when the device is unplugged.
    const ProcessResult stopped = m_wire->StopManager();

    EXPECT_EQ(stopped.ExitCode, 0) << stopped.Err;
    EXPECT_THAT(stopped.Out, HasSubstr("Disconnected pda (the manager stopped)."));
    EXPECT_EQ(off.ReadLine(), "off\n");
    EXPECT_EQ(::kill(program, 0), 0) << "the program the connect command started died";
    ::kill(program, SIGKILL);
}

} // namespace
} // namespace tervane::integration
