// Another local user (uid 65534) against the device link: posing as the device, taking over a
// linked one, guessing a session, planting a link folder or a broker, reading the manager's
// memory. The device's addresses are loopback addresses, or addresses of a private network
// namespace where a test needs an address of this machine that is not loopback.
#include "child_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tervane::integration {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kSetpriv = "/usr/bin/setpriv";
const std::vector<std::string> kAttacker = {"--reuid=65534", "--regid=65534", "--clear-groups",
                                            "--"};

std::vector<std::string> Join(std::vector<std::string> head, const std::vector<std::string>& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

class WireIntruderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* bin = std::getenv("TERVANE_BIN_DIR");
        ASSERT_NE(bin, nullptr) << "TERVANE_BIN_DIR is not set";
        m_bin = bin;
        std::string pattern = (fs::temp_directory_path() / "tervane-intruder-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        ASSERT_EQ(::chmod(m_root.c_str(), 0711), 0); // the attacker reaches the programs only
        fs::create_directories(m_root + "/registry");
        ASSERT_EQ(::mkdir(LinkDir().c_str(), 0700), 0);
        m_env = {{"TERVANE_LINK_DIR", LinkDir()},
                 {"TERVANE_REGISTRY_DIR", m_root + "/registry"},
                 {"HOME", m_root}};
    }

    void TearDown() override
    {
        for (auto* child : {&m_device, &m_manager}) {
            if (*child) {
                (*child)->Signal(SIGTERM);
                (*child)->Wait();
            }
        }
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    std::string LinkDir() const { return m_root + "/link"; }
    std::string Intruder() const { return m_bin + "/wire_link_intruder"; }

    // Starts tervane-link run with these words, through the wrapper words before it when
    // given (they end in the program's path); a password goes in on a pipe.
    void StartManager(const std::vector<std::string>& words,
                      const std::vector<std::string>& wrapper = {},
                      const std::string& password = "")
    {
        std::vector<std::string> args = Join({"run", "--port", "0"}, words);
        int pipe[2] = {-1, -1};
        if (!password.empty()) {
            ASSERT_EQ(::pipe(pipe), 0);
            ASSERT_EQ(::write(pipe[1], password.data(), password.size()),
                      static_cast<ssize_t>(password.size()));
            ::close(pipe[1]);
            args.push_back("--password-fd");
            args.push_back(std::to_string(pipe[0]));
        }
        const std::string link = m_bin + "/tervane-link";
        if (wrapper.empty())
            m_manager = std::make_unique<ChildProcess>(link, args, m_env);
        else
            m_manager = std::make_unique<ChildProcess>(
                wrapper[0], Join({wrapper.begin() + 1, wrapper.end()}, Join({link}, args)), m_env);
        if (pipe[0] >= 0)
            ::close(pipe[0]);
        std::string line;
        ASSERT_TRUE(m_manager->ReadLine(line));
        ASSERT_EQ(line.rfind("Listening on ", 0), 0u) << line;
        m_port = line.substr(line.rfind(':') + 1);
        m_port.pop_back();
    }

    // The manager's next line that starts with one of the prefixes; empty at its end.
    std::string AwaitLog(const std::vector<std::string>& prefixes)
    {
        std::string line;
        while (m_manager->ReadLine(line)) {
            for (const std::string& prefix : prefixes)
                if (line.rfind(prefix, 0) == 0)
                    return line;
        }
        return "";
    }

    // The genuine device, run by this user from the device's address; it stays linked.
    void LinkDevice(const std::string& from)
    {
        m_device = std::make_unique<ChildProcess>(
            Intruder(),
            std::vector<std::string>{"device", from, "127.0.0.1", m_port, "Pda", "0", "hold"},
            m_env);
        std::string line;
        ASSERT_TRUE(m_device->ReadLine(line));
        ASSERT_EQ(line, "linked");
        ASSERT_EQ(AwaitLog({"Connected", "tervane-link: refused"}), "Connected Pda.");
    }

    ProcessResult AsAttacker(const std::string& program, const std::vector<std::string>& args)
    {
        return RunProcess(kSetpriv, Join(Join(kAttacker, {program}), args), m_env);
    }

    ProcessResult Status(const std::map<std::string, std::string>& env)
    {
        return RunProcess(m_bin + "/tervane-link", {"status"}, env);
    }

    std::string m_bin;
    std::string m_root;
    std::string m_port;
    std::map<std::string, std::string> m_env;
    std::unique_ptr<ChildProcess> m_manager;
    std::unique_ptr<ChildProcess> m_device;
};

TEST_F(WireIntruderTest, ImpostorAtAnotherAddressGetsNeitherTheLinkNorThePassword)
{
    StartManager({"--listen", "127.0.0.1", "--device", "127.0.0.2"}, {}, "Secret-7f3a");

    // Any local user can connect from 127.0.0.1; it asks for the password with its own key.
    const ProcessResult attacker =
        AsAttacker(Intruder(), {"device", "127.0.0.1", "127.0.0.1", m_port, "Impostor", "0x55"});

    EXPECT_EQ(attacker.Out, "refused\n") << attacker.Err;
    EXPECT_THAT(AwaitLog({"Connected", "tervane-link: refused"}),
                HasSubstr("refused a connection from 127.0.0.1,"));
    EXPECT_EQ(Status(m_env).Out, "Not connected.\n");
}

TEST_F(WireIntruderTest, SecondDeviceConnectionIsRefusedWhileOneIsLinked)
{
    StartManager({"--listen", "127.0.0.1", "--device", "127.0.0.2"});
    LinkDevice("127.0.0.2");

    // On loopback anyone can use the device's address too: the linked device keeps its link.
    const ProcessResult attacker =
        AsAttacker(Intruder(), {"device", "127.0.0.2", "127.0.0.1", m_port, "Impostor", "0"});

    EXPECT_EQ(attacker.Out, "refused\n") << attacker.Err;
    EXPECT_THAT(AwaitLog({"Connected", "Disconnected", "tervane-link: refused"}),
                HasSubstr("refused a second device connection"));
    EXPECT_THAT(Status(m_env).Out, HasSubstr("Connected: Pda"));
}

TEST_F(WireIntruderTest, SessionIdsDoNotFollowEachOther)
{
    StartManager({"--listen", "127.0.0.1", "--device", "127.0.0.2"});
    LinkDevice("127.0.0.2");

    std::vector<uint64_t> ids;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(RunProcess(m_bin + "/wire_session_probe", {LinkDir() + "/socket"}, m_env).Out,
                  "session\n");
        std::string line;
        ASSERT_TRUE(m_device->ReadLine(line));
        ASSERT_EQ(line.rfind("session ", 0), 0u) << line;
        ids.push_back(std::stoull(line.substr(8)));
    }

    // Whoever connects with a pending id gets the session: the next id must not be guessable
    // from the last one (three in a row by chance: one in 2^64).
    EXPECT_FALSE(ids[1] == ids[0] + 1 && ids[2] == ids[1] + 1)
        << ids[0] << ' ' << ids[1] << ' ' << ids[2];
    EXPECT_EQ(std::set<uint64_t>(ids.begin(), ids.end()).size(), 3u);
}

struct LocalAddressCase
{
    const char* Name;
    std::vector<std::string> Words; // after --listen 169.254.2.2
    const char* From;
};

void PrintTo(const LocalAddressCase& row, std::ostream* out)
{
    *out << row.Name;
}

class WireIntruderLocalAddressTest : public WireIntruderTest,
                                     public ::testing::WithParamInterface<LocalAddressCase>
{
};

TEST_P(WireIntruderLocalAddressTest, AnAddressOfThisMachineIsNotTheDevice)
{
    // A private network namespace where the link address, and for one case the device's
    // address too, are addresses of this machine (on its loopback interface).
    const std::vector<std::string> netns = {
        "/usr/bin/unshare",
        "-n",
        "--",
        "/bin/sh",
        "-c",
        "ip link set lo up && ip addr add 169.254.2.2/24 dev lo && "
        "ip addr add 169.254.2.1/32 dev lo && exec \"$0\" \"$@\""};
    StartManager(Join({"--listen", "169.254.2.2"}, GetParam().Words), netns);

    const ProcessResult attacker = RunProcess(
        "/usr/bin/nsenter",
        Join({"--net=/proc/" + std::to_string(m_manager->Pid()) + "/ns/net", "--", kSetpriv},
             Join(kAttacker,
                  {Intruder(), "device", GetParam().From, "169.254.2.2", m_port, "Impostor", "0"})),
        m_env);

    EXPECT_EQ(attacker.Out, "refused\n") << attacker.Err;
    EXPECT_THAT(AwaitLog({"Connected", "tervane-link: refused"}),
                HasSubstr(std::string("refused a connection from ") + GetParam().From + ","));
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, WireIntruderLocalAddressTest,
    ::testing::Values(LocalAddressCase{"TheLinkAddressWithTheDefaultDevice", {}, "169.254.2.2"},
                      LocalAddressCase{"TheDeviceAddressWhereThisMachineHasIt",
                                       {"--device", "169.254.2.1"},
                                       "169.254.2.1"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(WireIntruderTest, ProcessesOfTheManagersUserCannotReadItsMemory)
{
    ASSERT_EQ(::chown(LinkDir().c_str(), 65534, 65534), 0);
    StartManager({"--listen", "127.0.0.1", "--device", "127.0.0.2"}, Join({kSetpriv}, kAttacker));

    const std::string environ = "/proc/" + std::to_string(m_manager->Pid()) + "/environ";
    const ProcessResult sameUser = AsAttacker("/bin/cat", {environ});

    EXPECT_NE(sameUser.ExitCode, 0);
    EXPECT_EQ(sameUser.Out.size(), 0u); // its environment, not shown here
}

// Whether the text, in UTF-8 or UTF-16LE, is anywhere in the process's writable memory.
bool InMemory(pid_t pid, const std::string& text)
{
    std::string wide;
    for (const char c : text)
        wide += std::string{c, '\0'};
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    const int mem = ::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY);
    EXPECT_GE(mem, 0);
    std::string line;
    bool found = false;
    while (!found && std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, permissions;
        fields >> range >> permissions;
        const uint64_t begin = std::stoull(range.substr(0, range.find('-')), nullptr, 16);
        const uint64_t end = std::stoull(range.substr(range.find('-') + 1), nullptr, 16);
        // Sanitizer shadow memory is huge and holds no data of the program.
        if (permissions[1] != 'w' || end - begin > (uint64_t{256} << 20))
            continue;
        std::string bytes(end - begin, '\0');
        const ssize_t n = ::pread(mem, bytes.data(), bytes.size(), static_cast<off_t>(begin));
        if (n <= 0)
            continue;
        bytes.resize(static_cast<std::size_t>(n));
        found = bytes.find(text) != std::string::npos || bytes.find(wide) != std::string::npos;
    }
    ::close(mem);
    return found;
}

TEST_F(WireIntruderTest, ThePasswordIsGoneFromTheManagerOnceTheDeviceIsAnswered)
{
    StartManager({"--listen", "127.0.0.1", "--device", "127.0.0.2"}, {}, "Secret-7f3a");
    ASSERT_FALSE(InMemory(m_manager->Pid(), "Secret-7f3a")); // read only when a device asks

    const ProcessResult device =
        RunProcess(Intruder(), {"device", "127.0.0.2", "127.0.0.1", m_port, "Pda", "0x55"}, m_env);
    ASSERT_EQ(device.Out, "password Secret-7f3a\nlinked\n") << device.Err;
    ASSERT_EQ(AwaitLog({"Connected"}), "Connected Pda.");
    ASSERT_THAT(AwaitLog({"Disconnected"}), HasSubstr("Disconnected Pda"));

    EXPECT_FALSE(InMemory(m_manager->Pid(), "Secret-7f3a"));
}

TEST_F(WireIntruderTest, BrokerOfAnotherUserIsNotAskedForASession)
{
    // The manager's folder is this user's, but the socket in it listens for user 65534.
    std::ofstream(LinkDir() + "/state") << "connected=1\ngeneration=1\nname=Pda\nos=5.2\n"
                                           "protocol=new\nlocked=0\n";
    m_device = std::make_unique<ChildProcess>(
        Intruder(), std::vector<std::string>{"broker", LinkDir(), "socket"}, m_env);
    std::string line;
    ASSERT_TRUE(m_device->ReadLine(line));
    ASSERT_EQ(line, "ready");
    std::map<std::string, std::string> env = m_env;
    env["TERVANE_RAPI_TIMEOUT_MS"] = "500";

    EXPECT_EQ(RunProcess(m_bin + "/wire_library_probe", {m_bin + "/libtervane-rapi.so"}, env).Out,
              "no device\n");

    m_device->Signal(SIGTERM);
    const ProcessResult broker = m_device->Wait();
    m_device.reset();
    EXPECT_THAT(broker.Out, Not(HasSubstr("received 4")));
}

TEST_F(WireIntruderTest, LinkFolderAnotherUserPlantedInTheTemporaryFolderIsNotBelieved)
{
    // A private /tmp (a mount namespace), where user 65534 made this user's fallback link
    // folder first, with a state file of a connected device and a broker socket.
    const std::string folder = "/tmp/tervane-link-" + std::to_string(::getuid());
    m_device = std::make_unique<ChildProcess>(
        "/usr/bin/unshare",
        Join({"-m", "--", "/bin/sh", "-c", "mount -t tmpfs tervane-test /tmp && exec \"$0\" \"$@\"",
              kSetpriv},
             Join(kAttacker, {Intruder(), "squat", folder, "socket"})),
        m_env);
    std::string line;
    ASSERT_TRUE(m_device->ReadLine(line));
    ASSERT_EQ(line, "ready");
    // No XDG_RUNTIME_DIR and no TERVANE_LINK_DIR: the fallback folder is used.
    const auto inside = [&](const std::vector<std::string>& program) {
        return RunProcess("/usr/bin/nsenter",
                          Join({"--mount=/proc/" + std::to_string(m_device->Pid()) + "/ns/mnt",
                                "--", "/usr/bin/env", "-u", "XDG_RUNTIME_DIR", "-u",
                                "TERVANE_LINK_DIR", "TERVANE_RAPI_TIMEOUT_MS=500"},
                               program),
                          {});
    };

    const ProcessResult status = inside({m_bin + "/tervane-link", "status"});
    EXPECT_THAT(status.Out, Not(HasSubstr("Impostor")));
    EXPECT_THAT(status.Out, HasSubstr("is not private to this user"));
    EXPECT_NE(status.ExitCode, 0);
    EXPECT_EQ(inside({m_bin + "/wire_library_probe", m_bin + "/libtervane-rapi.so"}).Out,
              "no device\n");

    m_device->Signal(SIGTERM);
    const ProcessResult squatter = m_device->Wait();
    m_device.reset();
    EXPECT_THAT(squatter.Out, Not(HasSubstr("received")));
}

} // namespace
} // namespace tervane::integration
