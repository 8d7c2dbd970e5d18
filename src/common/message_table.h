// The built-in texts of the numbered messages, one row per number, in ascending order.
#pragma once

#include <span>

namespace tervane::common {

struct MessageRow
{
    int Number;
    const char* English;
    const char* Japanese;
};

std::span<const MessageRow> MessageRows();

} // namespace tervane::common
