/*
 * Starts a program through two forks and learns over a pipe whether the exec worked. The middle
 * process exits at once and is reaped, and the caller then reads either an errno value or the end
 * of the pipe. That read ends only once all write ends are closed, so the caller closes its own
 * copy first.
 */
#include "devsim/process_starter.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tervane::devsim {

namespace {

[[noreturn]] void RunProgram(const std::vector<std::string>& argv, int reportFd)
{
    std::vector<char*> args;
    for (const std::string& word : argv)
        args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(nullptr);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        // If a standard descriptor was closed at the start, open may return 0, 1 or 2, which must
        // then stay open.
        if (null > STDERR_FILENO)
            ::close(null);
    }
    // Descriptors inherited from whoever ran us (a test's pipes) must not stay open in the
    // program for its whole life.
    if (::close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        // Marking the descriptors instead of closing them keeps reportFd usable if the exec fails.
        for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd)
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    ::execvp(args[0], args.data());
    // Saved first, since the write may change errno.
    const int error = errno;
    (void)!::write(reportFd, &error, sizeof error);
    ::_exit(127);
}

} // namespace

bool DetachedStarter::Start(const std::vector<std::string>& argv, std::string& error)
{
    if (argv.empty() || argv[0].empty()) {
        error = "empty command";
        return false;
    }
    // The program reports a failed exec through this pipe; a successful exec closes it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return false;
    }
    const pid_t middle = ::fork();
    if (middle < 0) {
        error = std::strerror(errno);
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (middle == 0) {
        ::close(report[0]);
        ::setsid();
        const pid_t program = ::fork();
        if (program == 0)
            RunProgram(argv, report[1]);
        ::_exit(program < 0 ? 1 : 0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    int execError = 0;
    ssize_t n = 0;
    do {
        n = ::read(report[0], &execError, sizeof execError);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "cannot fork";
        return false;
    }
    // A full int means the exec failed; a successful exec closes the pipe, so the read gives 0
    // bytes.
    if (n == static_cast<ssize_t>(sizeof execError)) {
        error = std::strerror(execError);
        return false;
    }
    return true;
}

} // namespace tervane::devsim
