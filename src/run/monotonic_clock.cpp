#include "run/monotonic_clock.h"

#include <chrono>

namespace tervane::run {

uint64_t SteadyClock::NowMs()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

} // namespace tervane::run
