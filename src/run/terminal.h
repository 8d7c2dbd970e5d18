// The terminal tervane-run talks to: standard output for results, standard error for messages,
// a live line when output is a terminal, and questions when input is one.
#pragma once

#include <atomic>
#include <string>

namespace tervane::run {

enum class Answer
{
    Yes,
    No,
    Interrupted, // a stop request arrived while waiting
};

class Terminal
{
public:
    virtual ~Terminal() = default;
    // Standard output is a terminal: progress is shown live.
    virtual bool Interactive() = 0;
    // Standard input is a terminal: questions can be asked.
    virtual bool CanAsk() = 0;
    virtual void WriteLine(const std::string& text) = 0;
    virtual void WriteError(const std::string& text) = 0;
    // Replaces the live line; the empty text removes it.
    virtual void ShowLive(const std::string& text) = 0;
    // Asks a yes/no question; "no" unless the answer starts with y. Gives up when stop is set.
    virtual Answer Ask(const std::string& prompt, const std::atomic<bool>& stop) = 0;
};

// The process's own standard streams.
class ProcessTerminal final : public Terminal
{
public:
    ProcessTerminal();
    bool Interactive() override { return m_interactive; }
    bool CanAsk() override { return m_canAsk; }
    void WriteLine(const std::string& text) override;
    void WriteError(const std::string& text) override;
    void ShowLive(const std::string& text) override;
    Answer Ask(const std::string& prompt, const std::atomic<bool>& stop) override;

private:
    void ClearLive();

    bool m_interactive;
    bool m_canAsk;
    bool m_liveShown = false;
};

} // namespace tervane::run
