// Conversions run in the front end (the conversion component lives with the user interface);
// the run hands each one over and waits for it in half-second steps.
#pragma once

#include "engine/run_context.h"

namespace tervane::common {
class Sleeper;
}

namespace tervane::engine {

class RunObserver;

class HandOffConverter final : public FileConverter
{
public:
    static constexpr uint32_t kPollMs = 500;

    HandOffConverter(RunObserver& observer, common::Sleeper& sleeper)
        : m_observer(observer), m_sleeper(sleeper)
    {
    }

    bool Convert(const std::string& filterId, const std::string& src, const std::string& dst,
                 bool controlMessage) override;

private:
    RunObserver& m_observer;
    common::Sleeper& m_sleeper;
};

} // namespace tervane::engine
