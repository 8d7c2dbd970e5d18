// Milliseconds from an arbitrary start, for throttling the live display; tests replace it.
#pragma once

#include <cstdint>

namespace tervane::run {

class MonotonicClock
{
public:
    virtual ~MonotonicClock() = default;
    virtual uint64_t NowMs() = 0;
};

class SteadyClock final : public MonotonicClock
{
public:
    uint64_t NowMs() override;
};

} // namespace tervane::run
