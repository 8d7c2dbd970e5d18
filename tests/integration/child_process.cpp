/*
 * Runs a program with its output and errors on separate pipes and lets the caller read lines while
 * it runs. The constructor forks and execs; ReadLine and Wait both draw on Pump, which fills the
 * two buffers, and Wait also reaps the child and clears m_pid. After that, Signal, a second Wait
 * and the destructor leave the process id alone.
 */
#include "child_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tervane::integration {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& env)
{
    int out[2];
    int err[2];
    // Close-on-exec keeps these ends out of the started program; the dup2 copies below do not
    // inherit the flag and stay open.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return;
    }
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp;
    for (std::string& arg : argv)
        argp.push_back(arg.data());
    argp.push_back(nullptr);

    m_pid = ::fork();
    if (m_pid == 0) {
        const int devNull = ::open("/dev/null", O_RDONLY);
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        for (const auto& [name, value] : env)
            ::setenv(name.c_str(), value.c_str(), 1);
        ::execv(program.c_str(), argp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    m_out = out[0];
    m_err = err[0];
}

ChildProcess::~ChildProcess()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        Wait();
    }
}

// Reads both pipes even when only a line of output is wanted, or a child blocked on a full error
// pipe would never write that line.
bool ChildProcess::Pump(bool untilLine)
{
    while (m_out >= 0 || m_err >= 0) {
        if (untilLine && m_outBuffer.find('\n', m_outConsumed) != std::string::npos)
            return true;
        pollfd fds[2] = {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        int* ends[2] = {&m_out, &m_err};
        std::string* buffers[2] = {&m_outBuffer, &m_errBuffer};
        for (int i = 0; i < 2; ++i) {
            if (*ends[i] < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            char chunk[4096];
            const ssize_t n = ::read(*ends[i], chunk, sizeof chunk);
            if (n > 0) {
                buffers[i]->append(chunk, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(*ends[i]);
                *ends[i] = -1;
            }
        }
    }
    // Once Wait has drained both pipes the loop is not entered, and lines not yet read are still
    // found here.
    return untilLine && m_outBuffer.find('\n', m_outConsumed) != std::string::npos;
}

// Text after the last newline is not returned as a line, but it is in the Out that Wait gives.
bool ChildProcess::ReadLine(std::string& line)
{
    if (!Pump(true))
        return false;
    const size_t end = m_outBuffer.find('\n', m_outConsumed);
    line = m_outBuffer.substr(m_outConsumed, end - m_outConsumed);
    m_outConsumed = end + 1;
    return true;
}

void ChildProcess::Signal(int signal)
{
    if (m_pid > 0)
        ::kill(m_pid, signal);
}

ProcessResult ChildProcess::Wait()
{
    ProcessResult result;
    if (m_pid <= 0)
        return result;
    Pump(false);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    // A child ended by a signal gives 128 plus its number, so SIGKILL (9) gives 137.
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Holds the whole output, lines already read included, since ReadLine moves m_outConsumed and
    // does not trim the buffer.
    result.Out = m_outBuffer;
    result.Err = m_errBuffer;
    return result;
}

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env)
{
    ChildProcess child(program, args, env);
    return child.Wait();
}

} // namespace tervane::integration
