/*
 * Finds a program in a given list of folders, runs it in a forked child and collects its standard
 * output through a pipe until the child ends.
 */
#include "link/program_runner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace tervane::link {

namespace {

// A name with a slash is taken as a path and skips the folders; an empty folder means the current
// one. An empty result means not found.
std::string FindProgram(const std::vector<std::string>& folders, const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
    for (const std::string& folder : folders) {
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

} // namespace

SearchPathRunner::SearchPathRunner(std::vector<std::string> folders) : m_folders(std::move(folders))
{
}

std::vector<std::string> SearchPathRunner::SplitPath(const std::string& path)
{
    std::vector<std::string> folders;
    std::size_t start = 0;
    // The bound includes the end, so "a:" gives "a" and an empty folder, and an empty path gives
    // one empty folder.
    while (start <= path.size()) {
        const std::size_t colon = path.find(':', start);
        const std::size_t end = colon == std::string::npos ? path.size() : colon;
        folders.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

ProgramOutput SearchPathRunner::Run(const std::vector<std::string>& argv)
{
    ProgramOutput result;
    if (argv.empty())
        return result;
    const std::string program = FindProgram(m_folders, argv[0]);
    if (program.empty())
        return result;
    // Set before the pipe and fork, so if either fails the caller sees Found with ExitCode still
    // -1.
    result.Found = true;
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return result;
    std::vector<char*> args;
    for (const std::string& word : argv)
        args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(pipe[1], STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execv(program.c_str(), args.data());
        ::_exit(127);
    }
    ::close(pipe[1]);
    if (child < 0) {
        ::close(pipe[0]);
        return result;
    }
    // Read to the end before waiting: a child that fills the pipe would otherwise block and never
    // exit.
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(pipe[0], buffer, sizeof buffer);
        if (n > 0)
            result.Out.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(pipe[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by signal 9 gives 137; 127 also comes from a failed execv.
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

} // namespace tervane::link
