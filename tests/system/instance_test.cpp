/*
 * Checks that SingleInstance allows one holder per path and that messages reach that holder, first
 * inside one process and then between real processes. The fixture gives each test a fresh folder
 * and points the processes it starts there, so a test meets only the instances it made itself. In
 * some tests a helper process is the running instance and prints what it receives; in others the
 * test process holds the path and helpers send to it. A receiving test has to run its event loop
 * through RunUntil, while NextLine and ExitCode block on a child process. Squatter adds a forked
 * child under another user id.
 */
#include "system/instance.h"

#include "common/sleeper.h"
#include "system/autostart.h"
#include "system/registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tervane::system {
namespace {

namespace fs = std::filesystem;

constexpr int kGuardMs = 20000; // only reached when something is broken

// Creates the application object once, unless one exists already. QCoreApplication keeps
// references to argc and argv, so these are static and outlive the call.
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "system_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)application;
}

// Needs EnsureApplication() to have run, because the fallback, the folder of the test binary, is
// known only through the application object.
QString BinDir()
{
    const char* dir = std::getenv("TERVANE_BIN_DIR");
    return dir ? QString::fromLocal8Bit(dir) : QCoreApplication::applicationDirPath();
}

// Notes the requested waits and returns at once, so a test can check the retry delays without
// spending them.
class RecordingSleeper final : public common::Sleeper
{
public:
    void SleepMs(uint32_t milliseconds) override { Waits.push_back(milliseconds); }
    std::vector<uint32_t> Waits;
};

struct Received
{
    int Msg;
    int WParam;
    bool operator==(const Received&) const = default;
};

// Another user (65534) who made the lock and the socket first in each folder, holding the lock
// and listening; it counts the messages that reach it.
class Squatter final
{
public:
    // Returns only when the child listens in every folder or has ended, so a caller checks Ready()
    // and then needs no delay of its own.
    Squatter(const std::vector<std::string>& folders, const std::string& name)
    {
        // Everything the child needs is ready before the fork: it only makes system calls.
        std::vector<std::string> locks;
        std::vector<sockaddr_un> sockets;
        for (const std::string& folder : folders) {
            locks.push_back(folder + "/" + name + ".lock");
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string path = folder + "/" + name;
            // The extra byte copies the terminating zero along with the path.
            std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
            sockets.push_back(address);
        }
        // Two pipes lead from child to parent: this one carries a single byte once all sockets
        // listen, and m_report carries one byte for each message received.
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(m_report) != 0)
            return;
        m_pid = ::fork();
        // The child stays in Serve until it exits or is killed, so the lines below run in the
        // parent alone.
        if (m_pid == 0)
            Serve(folders, locks, sockets, ready[1]);
        ::close(ready[1]);
        ::close(m_report[1]);
        char byte = 0;
        // The parent has closed its own write end, so a child that exits early makes this read
        // return 0 instead of blocking, and m_ready stays false.
        m_ready = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~Squatter()
    {
        // The child loops without end, so it has to be killed; waitpid then reaps it, and its lock
        // and sockets are closed by the time the destructor returns.
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_report[0]);
    }
    Squatter(const Squatter&) = delete;
    Squatter& operator=(const Squatter&) = delete;

    bool Ready() const { return m_ready; }
    // Counts the bytes waiting in the pipe, at most 64, and takes them out, so a second call
    // reports only later messages. Without O_NONBLOCK a count of zero would hang here, as the
    // child keeps the write end open.
    int Received() const
    {
        ::fcntl(m_report[0], F_SETFL, O_NONBLOCK);
        char bytes[64];
        const ssize_t n = ::read(m_report[0], bytes, sizeof bytes);
        return n > 0 ? static_cast<int>(n) : 0;
    }

private:
    [[noreturn]] void Serve(const std::vector<std::string>& folders,
                            const std::vector<std::string>& locks,
                            const std::vector<sockaddr_un>& sockets, int ready)
    {
        // The group changes first: once the user id is given up, the process no longer has the
        // right to change its group. Switching to 65534 needs root; without it the child exits and
        // Ready() is false.
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(1);
        std::vector<pollfd> listeners;
        // The folders are handled in the given order, so a parent folder has to come before its
        // subfolder. mkdir simply fails for one that exists already.
        for (std::size_t i = 0; i < folders.size(); ++i) {
            ::mkdir(folders[i].c_str(), 0777);
            ::chmod(folders[i].c_str(), 0777);
            // This descriptor is left open for the life of the child, and that is what keeps the
            // flock held.
            const int lock = ::open(locks[i].c_str(), O_RDWR | O_CREAT, 0666);
            const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            // Any step that fails ends the child before the ready byte is written, so Ready()
            // means that every folder was taken, not just some.
            if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0 || socket < 0 ||
                ::bind(socket, reinterpret_cast<const sockaddr*>(&sockets[i]), sizeof sockets[i]) !=
                    0 ||
                ::listen(socket, 4) != 0)
                ::_exit(1);
            ::chmod(sockets[i].sun_path, 0777);
            listeners.push_back({socket, POLLIN, 0});
        }
        // The listening sockets already queue connections, so a client may connect from here on,
        // even before poll is reached.
        if (::write(ready, "r", 1) != 1)
            ::_exit(1);
        for (;;) {
            if (::poll(listeners.data(), listeners.size(), -1) <= 0)
                continue;
            for (pollfd& listener : listeners) {
                if (!(listener.revents & POLLIN))
                    continue;
                const int client = ::accept(listener.fd, nullptr, nullptr);
                pollfd wait{client, POLLIN, 0};
                char message[8];
                // A client that connects but sends nothing within 2000 ms is dropped and not
                // counted, so the report counts messages rather than connections.
                const bool received = client >= 0 && ::poll(&wait, 1, 2000) == 1 &&
                                      ::read(client, message, sizeof message) > 0;
                if (received && ::write(m_report[1], "m", 1) != 1)
                    ::_exit(1);
                ::close(client);
            }
        }
    }

    pid_t m_pid = -1;
    int m_report[2] = {-1, -1};
    bool m_ready = false;
};

class InstanceTest : public ::testing::Test
{
protected:
    // Makes a private folder per test. m_path is only a name inside it: nothing exists there until
    // a test creates or acquires it.
    void SetUp() override
    {
        EnsureApplication();
        std::string pattern = (fs::temp_directory_path() / "tervane-instance-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_temp = pattern;
        m_path = m_temp + "/TervaneMutex-test";
    }
    void TearDown() override
    {
        // Processes still running after a failed assertion are ended first, so that none of them
        // writes into the folder while it is being removed.
        for (auto& process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(kGuardMs);
            }
        }
        std::error_code ignored;
        fs::remove_all(m_temp, ignored);
    }

    // Replaces the caller's runtime folder, so that a helper does not find an instance belonging
    // to the user who runs the tests.
    QProcessEnvironment HelperEnvironment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(m_temp));
        return environment;
    }
    // The path the helpers use: DefaultInstancePath() under their runtime folder.
    std::string HelperPath() const
    {
        // For user id 1000 this gives TervaneMutex-1000 in the test's folder, a different name
        // from m_path.
        return m_temp + "/TervaneMutex-" + std::to_string(::getuid());
    }
    QProcess& Start(const QString& program, const QStringList& arguments,
                    const QProcessEnvironment& environment)
    {
        // Each process is allocated separately, so a reference returned earlier stays valid when
        // later starts make the vector grow.
        m_processes.push_back(std::make_unique<QProcess>());
        QProcess& process = *m_processes.back();
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        // An ASSERT macro returns without a value and cannot be used here, so a failed start is
        // recorded and the caller goes on with the process.
        EXPECT_TRUE(process.waitForStarted(kGuardMs)) << program.toStdString();
        return process;
    }
    QProcess& StartHelper(const QStringList& arguments)
    {
        return Start(BinDir() + QStringLiteral("/tervane-instance-helper"), arguments,
                     HelperEnvironment());
    }
    // Waits for a whole line, since output may arrive in pieces. The text returned on a timeout or
    // an early exit matches no expected line, so the comparison in the test fails visibly.
    static QString NextLine(QProcess& process)
    {
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(kGuardMs))
                return QStringLiteral("<no line>");
        }
        return QString::fromUtf8(process.readLine()).trimmed();
    }
    // Gives -1 when the wait fails and -2 after a crash, so neither can pass for a real exit code.
    // waitForFinished also returns false for a process already known to be over, so ask once per
    // process.
    static int ExitCode(QProcess& process)
    {
        if (!process.waitForFinished(kGuardMs))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }
    // Runs the event loop until done holds after an event, or the guard fires (false).
    static bool RunUntil(QEventLoop& loop, const std::function<bool()>& done)
    {
        // What is awaited may have happened already; entering the loop would then wait for an
        // event that is not coming again.
        if (done())
            return true;
        bool timedOut = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, [&] {
            // Both the guard and the handlers of a test quit the loop, so the flag is what tells a
            // timeout from a normal wake-up.
            timedOut = true;
            loop.quit();
        });
        guard.start(kGuardMs);
        // Each quit() leads to one more look at done, so unrelated wake-ups do no harm. Whatever
        // makes done true also has to quit the loop, or the change goes unnoticed until the guard
        // fires.
        while (!timedOut && !done())
            loop.exec();
        return !timedOut;
    }

    std::string m_temp;
    std::string m_path;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// Both objects live in the same process, so the exclusion has to work between two holders there
// and not only between processes.
TEST_F(InstanceTest, OnlyOneHolderAtATime)
{
    SingleInstance first(m_path);
    SingleInstance second(m_path);
    ASSERT_EQ(first.Acquire(), InstanceResult::Acquired);
    EXPECT_TRUE(first.IsListening()) << first.ListenError();
    EXPECT_EQ(second.Acquire(), InstanceResult::AlreadyRunning);
    EXPECT_FALSE(second.IsHeld());

    first.Release(); // as before a relaunch
    // The same object that was refused before can try again and succeed once the holder has
    // released.
    EXPECT_EQ(second.Acquire(), InstanceResult::Acquired);
}

TEST_F(InstanceTest, ASocketLeftByACrashedInstanceDoesNotBlockTheNext)
{
    // A plain file takes the place of the dead socket. bind refuses a path that exists, whatever
    // kind of file it is, so listening here shows that the leftover was cleared.
    QFile leftover(QString::fromStdString(m_path));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();

    SingleInstance instance(m_path);
    EXPECT_EQ(instance.Acquire(), InstanceResult::Acquired);
    EXPECT_TRUE(instance.IsListening()) << instance.ListenError();
}

TEST_F(InstanceTest, AnUnusableFolderIsAFailureNotAnotherInstance)
{
    // The folder "missing" is not created. The result has to be Failed because AlreadyRunning
    // would make a start exit quietly with 1, as if another instance were there.
    SingleInstance instance(m_temp + "/missing/TervaneMutex-test");
    EXPECT_EQ(instance.Acquire(), InstanceResult::Failed);
    EXPECT_FALSE(instance.ListenError().empty());
}

TEST_F(InstanceTest, WithoutARuntimeFolderTheTemporaryFolderGetsAFolderOfThisUserAlone)
{
    QProcessEnvironment environment = HelperEnvironment();
    // With XDG_RUNTIME_DIR gone and TMPDIR set, the fallback folder lands inside the test's own
    // folder.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("TMPDIR"), QString::fromStdString(m_temp));
    QProcess& running =
        Start(BinDir() + QStringLiteral("/tervane-instance-helper"), {}, environment);
    ASSERT_EQ(NextLine(running), QStringLiteral("ready"));

    const std::string uid = std::to_string(::getuid());
    const std::string folder = m_temp + "/tervane-" + uid;
    // The struct keyword is needed because stat is also the name of a function; the empty braces
    // zero the fields.
    struct stat info
    {
    };
    // lstat does not follow links, so a symbolic link under this name would fail the S_ISDIR check
    // below.
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Delivery at this path shows that the helper really listens inside the private folder, and
    // the message also ends it.
    ASSERT_TRUE(SendInstanceMessage(folder + "/TervaneMutex-" + uid, kMsgEndRequest, 0));
    EXPECT_EQ(ExitCode(running), 0);
}

TEST_F(InstanceTest, LockAndSocketAnotherUserMadeFirstInTheTemporaryFolderAreNotBelieved)
{
    // mkdtemp makes a folder that only its owner can enter; without this the other user could
    // create nothing in it.
    ASSERT_EQ(::chmod(m_temp.c_str(), 01777), 0); // a shared temporary folder
    const std::string uid = std::to_string(::getuid());
    // Both places are taken, the temporary folder itself and the subfolder named after this user,
    // so choosing either one meets the other user's files.
    const Squatter squatter({m_temp, m_temp + "/tervane-" + uid}, "TervaneMutex-" + uid);
    ASSERT_TRUE(squatter.Ready());
    QProcessEnvironment environment = HelperEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("TMPDIR"), QString::fromStdString(m_temp));
    const QString helper = BinDir() + QStringLiteral("/tervane-instance-helper");

    QProcess& send =
        Start(helper, {QStringLiteral("--send"), QStringLiteral("1126"), QStringLiteral("0")},
              environment);
    // Exit code 2 is the helper's answer for a message that was not delivered.
    EXPECT_EQ(ExitCode(send), 2);
    QProcess& start = Start(helper, {}, environment);
    // 3 stands for InstanceResult::Failed in the helper. Taking the foreign lock for a running
    // instance would have given 1.
    EXPECT_EQ(ExitCode(start), 3) << "a failure, not another instance";
    EXPECT_THAT(start.readAllStandardError().toStdString(),
                ::testing::HasSubstr("not private to this user"));
    EXPECT_EQ(squatter.Received(), 0);
}

TEST_F(InstanceTest, MessagesArriveOnTheEventLoopThreadAndUnknownOnesAreRefused)
{
    SingleInstance instance(m_path);
    ASSERT_EQ(instance.Acquire(), InstanceResult::Acquired);
    std::vector<Received> received;
    bool onLoopThread = true;
    instance.SetMessageHandler([&](int msg, int wParam) {
        onLoopThread = onLoopThread && QThread::currentThread() == qApp->thread();
        received.push_back({msg, wParam});
    });

    std::vector<bool> answers;
    bool senderDone = false;
    QEventLoop loop;
    // Sending from a second thread leaves this one free to run the event loop on which the handler
    // is called. Only the sender touches answers until the join, so no lock is needed.
    std::thread sender([&] {
        answers.push_back(SendInstanceMessage(m_path, kMsgReload, 0));
        answers.push_back(SendRegistrationResult(m_path, true));
        answers.push_back(SendInstanceMessage(m_path, 1026, 0)); // not for other processes
        answers.push_back(SendInstanceMessage(m_path, kMsgRegistrationResult, 0));
        // The queued call runs on the loop's thread and only while it handles events, so the quit
        // cannot come before exec() and be lost, and senderDone is not shared between threads.
        QMetaObject::invokeMethod(&loop, [&] {
            senderDone = true;
            loop.quit();
        }, Qt::QueuedConnection);
    });
    const bool finished = RunUntil(loop, [&] { return senderDone; });
    // Join before the assertion: leaving the test with a joinable std::thread would terminate the
    // whole test program.
    sender.join();
    ASSERT_TRUE(finished);

    // Four sends give three received messages: 1026 is answered with false and does not reach the
    // handler. Success arrives as wParam 1, failure as 0.
    EXPECT_EQ(answers, (std::vector<bool>{true, true, false, true}));
    EXPECT_EQ(received, (std::vector<Received>{{kMsgReload, 0}, {kMsgRegistrationResult, 1},
                                               {kMsgRegistrationResult, 0}}));
    EXPECT_TRUE(onLoopThread);
}

TEST_F(InstanceTest, WithNoInstanceTheEndRequestGivesUpAfterItsTries)
{
    EXPECT_FALSE(SendInstanceMessage(m_path, kMsgReload, 0));
    RecordingSleeper sleeper;
    EXPECT_FALSE(SendEndRequest(m_path, sleeper));
    // Without this check the loop below would pass on an empty list, that is, if the request had
    // given up without waiting at all.
    ASSERT_FALSE(sleeper.Waits.empty());
    for (uint32_t wait : sleeper.Waits)
        EXPECT_EQ(wait, 500u);
}

TEST_F(InstanceTest, ASecondInteractiveStartExitsWith1)
{
    QProcess& running = StartHelper({});
    ASSERT_EQ(NextLine(running), QStringLiteral("ready"));

    // A plain start and an "/autoexec" start behave alike here: neither sends anything, and both
    // exit with 1 on AlreadyRunning.
    for (const QStringList& arguments :
         {QStringList{}, QStringList{QStringLiteral("/autoexec")}}) {
        QProcess& second = StartHelper(arguments);
        EXPECT_EQ(ExitCode(second), 1) << arguments.join(QLatin1Char(' ')).toStdString();
    }

    ASSERT_TRUE(SendInstanceMessage(HelperPath(), kMsgEndRequest, 0));
    EXPECT_EQ(NextLine(running), QStringLiteral("1124 0")) << "the second starts did not disturb it";
    EXPECT_EQ(ExitCode(running), 0);
}

// The end request goes last because the helper quits on it. The lines can be read after all the
// sends, since the pipe keeps them in order.
TEST_F(InstanceTest, TheRunningProcessReceivesEveryMessage)
{
    QProcess& running = StartHelper({});
    ASSERT_EQ(NextLine(running), QStringLiteral("ready"));

    EXPECT_TRUE(SendInstanceMessage(HelperPath(), kMsgReload, 0));
    EXPECT_TRUE(SendRegistrationResult(HelperPath(), true));
    EXPECT_TRUE(SendRegistrationResult(HelperPath(), false));
    RecordingSleeper sleeper;
    EXPECT_TRUE(SendEndRequest(HelperPath(), sleeper));
    // With an instance listening, the first try succeeds, so no wait is asked for.
    EXPECT_TRUE(sleeper.Waits.empty());

    EXPECT_EQ(NextLine(running), QStringLiteral("1126 0"));
    EXPECT_EQ(NextLine(running), QStringLiteral("1125 1"));
    EXPECT_EQ(NextLine(running), QStringLiteral("1125 0"));
    EXPECT_EQ(NextLine(running), QStringLiteral("1124 0"));
    EXPECT_EQ(ExitCode(running), 0);
}

TEST_F(InstanceTest, OtherProcessesReachThisOneInTheirRoles)
{
    // Here the test process is the running instance, held under the path the helpers work out for
    // themselves.
    SingleInstance instance(HelperPath());
    ASSERT_EQ(instance.Acquire(), InstanceResult::Acquired);
    std::vector<Received> received;

    struct Row
    {
        const char* Intent;
        QStringList Arguments;
        Received Expected;
    };
    // The rows also cover how words are read: capitals match, "end" is looked for before
    // "autoexec", and the first character may be "/", "-" or even "x".
    const std::vector<Row> rows = {
        {"the end role, in capitals, wins over autoexec",
         {QStringLiteral("/END"), QStringLiteral("/autoexec")}, {kMsgEndRequest, 0}},
        {"the reg role reports success", {QStringLiteral("-reg"), QStringLiteral("/autostart_on")},
         {kMsgRegistrationResult, 1}},
        {"the reg role reports failure", {QStringLiteral("xreg")}, {kMsgRegistrationResult, 0}},
        {"another program asks for a reload",
         {QStringLiteral("--send"), QStringLiteral("1126"), QStringLiteral("0")},
         {kMsgReload, 0}},
    };
    QEventLoop loop;
    instance.SetMessageHandler([&](int msg, int wParam) {
        received.push_back({msg, wParam});
        loop.quit();
    });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Intent);
        // Cleared for each row, so the comparison below demands exactly one message from this
        // process.
        received.clear();
        QProcess& process = StartHelper(row.Arguments);
        ASSERT_TRUE(RunUntil(loop, [&] { return !received.empty(); }));
        EXPECT_EQ(received, std::vector<Received>{row.Expected});
        // "--send" exits with 0 on delivery. The end and reg roles go on to Acquire(), find this
        // process holding the path and exit with 1.
        const int expectedExit = row.Arguments.first() == QLatin1String("--send") ? 0 : 1;
        EXPECT_EQ(ExitCode(process), expectedExit);
    }
}

TEST_F(InstanceTest, EndWithNoInstanceRunningExitsWith0)
{
    QProcess& end = StartHelper({QStringLiteral("/end")});
    EXPECT_EQ(ExitCode(end), 0);
    // Acquiring the same path afterwards shows that the helper, which held it for a moment, left
    // nothing behind that blocks the next start.
    SingleInstance instance(HelperPath());
    EXPECT_EQ(instance.Acquire(), InstanceResult::Acquired) << "the end process kept nothing";
}

// The simulated device plays the connection software: connecting starts the registered auto
// start command, disconnecting the auto end command, which ends the running instance.
TEST_F(InstanceTest, DeviceConnectionStartsAndEndsTheProgram)
{
    const QString devsim = BinDir() + QStringLiteral("/tervane-devsim");
    if (!QFile::exists(devsim))
        GTEST_SKIP() << "the simulated device is not built";

    const std::string registryDir = m_temp + "/registry";
    Registry registry(registryDir);
    // Collects the error texts, so a failed registration can print them in the assertion message.
    struct Quiet final : RegistrationNotifier
    {
        void ShowError(const std::string& text) override { Errors.push_back(text); }
        std::vector<std::string> Errors;
    } notifier;
    const std::string helper = (BinDir() + QStringLiteral("/tervane-instance-helper")).toStdString();
    AutoStartRegistration registration(registry, helper, notifier, [] { return true; });
    ASSERT_TRUE(registration.AutoRegister(true, true, 0)) << ::testing::PrintToString(notifier.Errors);

    QProcessEnvironment environment = HelperEnvironment();
    // The same folder the registration above wrote to, so the simulated device finds the commands
    // registered there.
    environment.insert(QStringLiteral("TERVANE_REGISTRY_DIR"), QString::fromStdString(registryDir));
    environment.insert(QStringLiteral("TERVANE_DEVSIM_HOME"),
                       QString::fromStdString(m_temp + "/devsim"));
    fs::create_directories(m_temp + "/device-root");
    const auto devsimRun = [&](const QStringList& arguments) {
        QProcess& process = Start(devsim, arguments, environment);
        return ExitCode(process);
    };

    SingleInstance instance(HelperPath());
    // Held before the device connects, so the auto started helper finds an instance running and
    // exits instead of staying on as one.
    ASSERT_EQ(instance.Acquire(), InstanceResult::Acquired);
    std::vector<Received> received;
    QEventLoop loop;
    instance.SetMessageHandler([&](int msg, int wParam) {
        received.push_back({msg, wParam});
        loop.quit();
    });
    // The autoexec role sends no message, so its trace file is the only sign that it ran. The
    // watcher wakes the loop on any change in the folder, and RunUntil then looks for that file.
    QFileSystemWatcher watcher({QString::fromStdString(m_temp)});
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, [&] { loop.quit(); });
    const QString autoexecTrace = QString::fromStdString(m_temp + "/ran-autoexec");

    ASSERT_EQ(devsimRun({QStringLiteral("create"), QStringLiteral("pda"), QStringLiteral("--root"),
                         QString::fromStdString(m_temp + "/device-root")}),
              0);
    ASSERT_EQ(devsimRun({QStringLiteral("connect"), QStringLiteral("pda")}), 0);
    ASSERT_TRUE(RunUntil(loop, [&] { return QFile::exists(autoexecTrace); }))
        << "the auto start command did not run";
    EXPECT_TRUE(received.empty()) << "a second start leaves the running instance alone";

    ASSERT_EQ(devsimRun({QStringLiteral("disconnect")}), 0);
    ASSERT_TRUE(RunUntil(loop, [&] { return !received.empty(); }))
        << "the auto end command did not reach the running instance";
    // The list was not cleared since the connection, so this also shows that the auto start sent
    // nothing.
    EXPECT_EQ(received, (std::vector<Received>{{kMsgEndRequest, 0}}));
}

} // namespace
} // namespace tervane::system
