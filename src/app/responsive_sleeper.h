// A wait on the window's thread that keeps the window drawn: it waits in short slices and handles
// paint, layout and timer events between them. Clicks, keys and sockets wait until it is over,
// so that nothing the user or another program asks for starts in the middle of the waiting work.
// On any other thread it is the plain wait of the sleeper it wraps.
#pragma once

#include "common/sleeper.h"

namespace tervane::app {

class ResponsiveSleeper final : public common::Sleeper
{
public:
    explicit ResponsiveSleeper(common::Sleeper& base) : m_base(base) {}
    void SleepMs(uint32_t milliseconds) override;

private:
    common::Sleeper& m_base;
};

} // namespace tervane::app
