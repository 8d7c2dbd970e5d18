// The millisecond tick count behind the countdowns of the main window; tests set it by hand.
#pragma once

#include <cstdint>

namespace tervane::app {

class TickClock
{
public:
    virtual ~TickClock() = default;
    virtual int64_t NowMs() = 0;
};

// A monotonic clock.
class SteadyTickClock final : public TickClock
{
public:
    int64_t NowMs() override;
};

} // namespace tervane::app
