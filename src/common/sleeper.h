// Every wait of the program goes through a Sleeper, so that tests replace it and never wait.
#pragma once

#include <cstdint>

namespace tervane::common {

class Sleeper
{
public:
    virtual ~Sleeper() = default;
    virtual void SleepMs(uint32_t milliseconds) = 0;
};

// Sleeps for real.
class ThreadSleeper final : public Sleeper
{
public:
    void SleepMs(uint32_t milliseconds) override;
};

} // namespace tervane::common
