#include "login/su_session.h"

#include "login/login_command.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string.h>
#include <thread>

namespace tervane::login {

namespace {

constexpr size_t kTailSize = 512;

void Wipe(std::string& secret)
{
    if (!secret.empty())
        ::explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

// A word the started shell prints before it becomes the command: seeing it means su accepted.
std::string StartMarker()
{
    std::random_device device;
    char text[40];
    std::snprintf(text, sizeof text, "tervane-login-%08x%08x", device(), device());
    return text;
}

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// A prompt is output that ends in a colon (and blanks), whatever language su speaks.
bool EndsWithPrompt(const std::string& output)
{
    size_t end = output.find_last_not_of(" \t");
    return end != std::string::npos && output[end] == ':';
}

void KeepTail(std::string& output)
{
    if (output.size() > kTailSize)
        output.erase(0, output.size() - kTailSize);
}

int RemainingMs(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

int Reap(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

// The started command writes to the terminal; somebody has to read, or it stalls once the
// terminal's buffer is full. The thread also reaps su when the command ends.
void DrainInBackground(int master, pid_t pid)
{
    std::thread([master, pid] {
        char buffer[4096];
        for (;;) {
            const ssize_t count = ::read(master, buffer, sizeof buffer);
            if (count > 0 || (count < 0 && errno == EINTR))
                continue;
            break;
        }
        ::close(master);
        Reap(pid);
    }).detach();
}

} // namespace

SuOutcome RunAsUser(SuRequest& request)
{
    if (!IsAcceptableUserName(request.User) || request.Words.empty() ||
        request.Password.find_first_of("\r\n") != std::string::npos) {
        Wipe(request.Password);
        return SuOutcome::Failed;
    }

    const std::string marker = StartMarker();
    std::string script = "printf '%s\\n' " + ShellQuote(marker) + "; exec";
    for (const std::string& word : request.Words)
        script += " " + ShellQuote(word);
    // Everything the child needs is built before the fork: it only execs.
    std::vector<std::string> words = {"su", "-c", script, "--", request.User};
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        Wipe(request.Password);
        return SuOutcome::Failed;
    }
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    termios settings{};
    if (::tcgetattr(slave, &settings) == 0) {
        settings.c_lflag &= ~static_cast<tcflag_t>(ECHO); // the password is never echoed
        ::tcsetattr(slave, TCSANOW, &settings);
    }

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(master);
        if (::login_tty(slave) != 0)
            ::_exit(127);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(slave);
    if (pid < 0) {
        ::close(master);
        Wipe(request.Password);
        return SuOutcome::Failed;
    }

    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(request.TimeoutMs);
    std::string output;
    bool passwordSent = false;
    bool started = false;
    bool timedOut = false;
    char buffer[1024];
    for (;;) {
        pollfd entry{master, POLLIN, 0};
        const int ready = ::poll(&entry, 1, RemainingMs(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            timedOut = true;
            break;
        }
        const ssize_t count = ::read(master, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break; // su has gone and closed the terminal
        output.append(buffer, static_cast<size_t>(count));
        if (output.find(marker) != std::string::npos) {
            started = true;
            break;
        }
        if (!passwordSent && EndsWithPrompt(output)) {
            const bool sent = WriteAll(master, request.Password.data(), request.Password.size()) &&
                              WriteAll(master, "\n", 1);
            Wipe(request.Password);
            passwordSent = true;
            output.clear();
            if (!sent)
                break;
        }
        KeepTail(output);
    }
    Wipe(request.Password);
    ::explicit_bzero(buffer, sizeof buffer);

    if (started) {
        DrainInBackground(master, pid);
        return SuOutcome::Started;
    }
    if (timedOut)
        ::kill(pid, SIGKILL);
    ::close(master);
    const int status = Reap(pid);
    if (timedOut || status < 0)
        return SuOutcome::Failed;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        return SuOutcome::Failed; // su itself could not be run
    return SuOutcome::Refused;
}

} // namespace tervane::login
