/*
 * Implements the tervane-link command line: RunLinkCli picks a function by the first word and
 * hands it the remaining ones. Run sets up the daemon's helpers and stays in it until a signal
 * sets g_stop, Status prints the state a running manager left in its folder, and Password moves
 * one line from standard input to the keyring. Wrong usage gives 2 and a failed action 1.
 */
#include "link/link_cli.h"

#include "common/private_folder.h"
#include "common/program_version.h"
#include "devsim/process_starter.h"
#include "link/doctor_command.h"
#include "link/link_daemon.h"
#include "link/transient_unit_starter.h"
#include "system/registry.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace tervane::link {

namespace {

std::atomic<bool> g_stop{false};

// Only sets an atomic flag, as little else is allowed inside a signal handler; Run passes that
// flag to the daemon's loop.
void OnSignal(int)
{
    g_stop = true;
}

constexpr const char* kUsage =
    "usage: tervane-link run [--listen ADDRESS] [--port N] [--device ADDRESS]\n"
    "                        [--trigger-port N] [--keepalive-ms N] [--password-fd N]\n"
    "       tervane-link status\n"
    "       tervane-link password DEVICE   (reads the password from standard input)\n"
    "       tervane-link doctor            (why a plugged-in device does not connect)\n"
    "       tervane-link --help | --version\n";

// The whole text must be used up, so "990x" fails. A number too big for strtoul comes back as
// ULONG_MAX and fails against the limits used here. The value is written even when the result is
// false.
bool Number(const std::string& text, unsigned long max, unsigned long& value)
{
    char* end = nullptr;
    value = std::strtoul(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && value <= max;
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    // The manager answers a locked device with its password: no core file and no process of
    // the same user (ptrace, /proc/PID/mem) may read it out of its memory.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    LinkOptions options;
    options.Directory = rapi::DefaultLinkDirectory();
    // -1 means that the option was not given, since descriptor 0 is a valid choice.
    int passwordFd = -1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        unsigned long n = 0;
        // Each option takes exactly one value, so a last word without a partner is refused before
        // it is looked at.
        if (i + 1 >= args.size()) {
            err << "tervane-link: " << word << " needs a value\n" << kUsage;
            return 2;
        }
        const std::string& value = args[++i];
        if (word == "--listen")
            options.ListenHost = value;
        else if (word == "--device")
            options.DeviceHost = value;
        else if (word == "--port" && Number(value, 65535, n))
            options.Port = static_cast<uint16_t>(n);
        else if (word == "--trigger-port" && Number(value, 65535, n))
            options.TriggerPort = static_cast<uint16_t>(n);
        else if (word == "--keepalive-ms" && Number(value, 600000, n) && n >= 10)
            options.KeepAliveMs = static_cast<int>(n);
        else if (word == "--password-fd" && Number(value, 1 << 20, n))
            passwordFd = static_cast<int>(n);
        else {
            err << "tervane-link: wrong words at " << word << '\n' << kUsage;
            return 2;
        }
    }
    std::unique_ptr<PasswordSource> passwords;
    if (passwordFd >= 0)
        passwords = std::make_unique<DescriptorPasswordSource>(passwordFd);
    else
        passwords = MakeKeyringPasswordSource();
    // The daemon is given *passwords, so the pointer must not be null from here on.
    if (!passwords)
        passwords = std::make_unique<NoPasswordSource>();

    const system::Registry registry(system::DefaultRegistryDirectory());
    devsim::DetachedStarter detached;
    const char* path = std::getenv("PATH");
    SearchPathRunner tools(SearchPathRunner::SplitPath(path ? path : ""));
    const auto transient = MakeAutoStartStarter(tools, detached);
    // Without a transient starter the plain detached one serves. All of these objects are declared
    // before the daemon and so are destroyed after it.
    devsim::ProcessStarter& starter = transient ? *transient : detached;
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    // Writing to a connection that the peer has closed then fails with an error and does not end
    // the process.
    std::signal(SIGPIPE, SIG_IGN);
    LinkDaemon daemon(options, *passwords, registry, starter, out);
    if (!daemon.Start())
        return 1;
    daemon.Run(g_stop);
    return 0;
}

int Status(std::ostream& out)
{
    const std::string directory = rapi::DefaultLinkDirectory();
    struct stat info
    {
    };
    // lstat looks at the path itself and does not follow a link. A folder that does not exist
    // passes this test and is reported below as no running manager.
    if (::lstat(directory.c_str(), &info) == 0 && !common::IsPrivateFolder(directory)) {
        out << "The folder " << directory
            << " is not private to this user: nothing in it is believed.\n";
        return 1;
    }
    rapi::LinkState state;
    // No manager and no device are both valid answers to the question, so they return 0.
    if (!rapi::ReadLinkState(directory, state)) {
        out << "The connection manager is not running.\n";
        return 0;
    }
    if (!state.Connected) {
        out << "Not connected.\n";
        return 0;
    }
    out << "Connected: " << state.DeviceName << '\n'
        << "Windows CE " << state.OsMajor << '.' << state.OsMinor << ", " << state.Protocol
        << " protocol\n"
        << "Generation: " << state.Generation << '\n';
    if (state.Locked)
        out << "Locked: store the password with \"tervane-link password " << state.DeviceName
            << "\"\n";
    return 0;
}

// Reads one line from standard input without echoing it on a terminal.
std::string ReadSecretLine(std::ostream& out)
{
    termios saved{};
    // Both calls must succeed: the settings read here are put back at the end. With piped input
    // there is no prompt and no change to the terminal.
    const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        out << "Password: " << std::flush;
        termios quiet = saved;
        // Clears only the echo bit in a copy, so line editing still works and saved stays as it
        // was.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        // The user's Enter was not echoed, so the line is ended here.
        out << '\n';
    }
    return line;
}

int Password(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    // Exactly one word is taken, the device name; a password given as a second word is refused
    // with the usage text.
    if (args.size() != 1 || args[0].empty()) {
        err << kUsage;
        return 2;
    }
    const std::string password = ReadSecretLine(out);
    // Also covers input that ended before any line came, as getline then leaves the text empty.
    if (password.empty()) {
        err << "tervane-link: no password given\n";
        return 2;
    }
    std::string error;
    if (!StoreKeyringPassword(args[0], password, error)) {
        err << "tervane-link: " << error << '\n';
        return 1;
    }
    out << "Stored the password of " << args[0] << " in the keyring.\n";
    return 0;
}

} // namespace

int RunLinkCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.empty()) {
        err << kUsage;
        return 2;
    }
    // The check for empty args above makes begin() + 1 valid.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "--help" || args[0] == "-h") {
        out << kUsage << "The connection manager of a Windows CE device on USB: tervane-link(1).\n";
        return 0;
    }
    if (args[0] == "--version") {
        out << common::VersionText("tervane-link");
        return 0;
    }
    // With extra words, doctor and status match nothing and fall through to the usage text and 2;
    // run and password judge their own words.
    if (args[0] == "doctor" && rest.empty())
        return RunDoctor(out);
    if (args[0] == "run")
        return Run(rest, out, err);
    if (args[0] == "status" && rest.empty())
        return Status(out);
    if (args[0] == "password")
        return Password(rest, out, err);
    err << kUsage;
    return 2;
}

} // namespace tervane::link
