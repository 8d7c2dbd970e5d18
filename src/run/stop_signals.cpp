#include "run/stop_signals.h"

namespace tervane::run {

namespace {

// A handler can reach nothing but globals; both atomics are lock-free, so storing is safe.
std::atomic<std::atomic<bool>*> g_stopFlag{nullptr};
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<std::atomic<bool>*>::is_always_lock_free);

extern "C" void OnStopSignal(int)
{
    if (std::atomic<bool>* flag = g_stopFlag.load())
        flag->store(true);
}

} // namespace

StopSignalGuard::StopSignalGuard(std::atomic<bool>& stop)
{
    g_stopFlag.store(&stop);
    struct sigaction action
    {
    };
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &m_oldInt);
    sigaction(SIGTERM, &action, &m_oldTerm);
}

StopSignalGuard::~StopSignalGuard()
{
    sigaction(SIGINT, &m_oldInt, nullptr);
    sigaction(SIGTERM, &m_oldTerm, nullptr);
    g_stopFlag.store(nullptr);
}

} // namespace tervane::run
