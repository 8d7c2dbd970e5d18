/*
 * Blocks the calling thread for at least the given number of milliseconds.
 */
#include "common/sleeper.h"

#include <chrono>
#include <thread>

namespace tervane::common {

void ThreadSleeper::SleepMs(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace tervane::common
