// Starts a program with extra environment variables and collects its output, exit code and
// (for tests that interrupt it) its standard output line by line as it comes.
#pragma once

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tervane::integration {

struct ProcessResult
{
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

class ChildProcess final
{
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    // Blocks until a whole line of standard output has arrived; false at its end.
    bool ReadLine(std::string& line);
    void Signal(int signal);
    // Reads everything that is left and waits for the exit.
    ProcessResult Wait();

private:
    bool Pump(bool untilLine);

    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    std::string m_outBuffer;
    size_t m_outConsumed = 0;
    std::string m_errBuffer;
};

// Runs to the end.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env);

} // namespace tervane::integration
