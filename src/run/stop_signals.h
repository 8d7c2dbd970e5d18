// Ctrl+C and SIGTERM ask the run to stop: the handler only stores to the run's stop flag, and
// the run ends as a stopped run at its next check.
#pragma once

#include <atomic>
#include <csignal>

namespace tervane::run {

class StopSignalGuard final
{
public:
    explicit StopSignalGuard(std::atomic<bool>& stop);
    // Restores the handlers found before.
    ~StopSignalGuard();
    StopSignalGuard(const StopSignalGuard&) = delete;
    StopSignalGuard& operator=(const StopSignalGuard&) = delete;

private:
    struct sigaction m_oldInt = {};
    struct sigaction m_oldTerm = {};
};

} // namespace tervane::run
