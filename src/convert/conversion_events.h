// Raises the events of one conversion through the caller's function pointers.
#pragma once

#include "engine/varnock_abi.h"

#include <cstdint>
#include <string>

namespace tervane::convert {

class ConversionEvents final
{
public:
    explicit ConversionEvents(const engine::VarnockEvents* events);

    void Begin();
    // Reports progress; false when the caller asked to cancel.
    bool Progress(int32_t percent);
    void Error(int32_t code, const std::string& description);
    void Loss(const std::string& description);

private:
    engine::VarnockEvents m_events{};
};

} // namespace tervane::convert
