/*
 * Talks to the standard streams through plain write and read calls, without a stdio buffer in
 * between. m_liveShown records that an unfinished line stands on standard output; every writer and
 * Ask call ClearLive first, so other text is not appended to it.
 */
#include "run/terminal.h"

#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace tervane::run {

namespace {

// How often a waiting question looks at the stop flag.
constexpr int kAskPollMs = 100;

// write may accept only part of the text, so the loop goes on from where it stopped and retries
// after a signal. Any other failure drops the rest without a report.
void WriteAll(int fd, const std::string& text)
{
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        written += static_cast<size_t>(n);
    }
}

} // namespace

ProcessTerminal::ProcessTerminal()
    : m_interactive(::isatty(STDOUT_FILENO) == 1), m_canAsk(::isatty(STDIN_FILENO) == 1)
{
}

void ProcessTerminal::ClearLive()
{
    if (!m_liveShown)
        return;
    // Returns to the first column and erases to the end of the line.
    WriteAll(STDOUT_FILENO, "\r\033[K");
    m_liveShown = false;
}

void ProcessTerminal::WriteLine(const std::string& text)
{
    ClearLive();
    WriteAll(STDOUT_FILENO, text + "\n");
}

void ProcessTerminal::WriteError(const std::string& text)
{
    ClearLive();
    WriteAll(STDERR_FILENO, text + "\n");
}

void ProcessTerminal::ShowLive(const std::string& text)
{
    ClearLive();
    if (text.empty() || !m_interactive)
        return;
    // Written without a newline, so the cursor stays on the line and ClearLive can erase it.
    WriteAll(STDOUT_FILENO, text);
    m_liveShown = true;
}

Answer ProcessTerminal::Ask(const std::string& prompt, const std::atomic<bool>& stop)
{
    ClearLive();
    WriteAll(STDERR_FILENO, prompt);
    std::string line;
    for (;;) {
        if (stop.load()) {
            WriteAll(STDERR_FILENO, "\n");
            return Answer::Interrupted;
        }
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&input, 1, kAskPollMs);
        if (ready < 0 && errno != EINTR)
            return Answer::No;
        // A timeout and a signal both lead back to the stop check, so a stop request is noticed
        // without any input.
        if (ready <= 0)
            continue;
        // Reads one byte at a time, so input after the newline is left for the next question.
        char c = 0;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Answer::No; // end of input
        if (c == '\n')
            break;
        line += c;
    }
    const size_t first = line.find_first_not_of(" \t");
    return first != std::string::npos && (line[first] == 'y' || line[first] == 'Y') ? Answer::Yes
                                                                                    : Answer::No;
}

} // namespace tervane::run
