// Faults the simulated device can put on the wire, for the tests of the link library and the
// connection manager.
#pragma once

#include <cstdint>
#include <string>

namespace tervane::devsim {

enum class WireFault
{
    None,
    ShortLength,     // the reply's length word is smaller than the reply
    OversizedLength, // the reply's length word is far beyond any bound
    BigFindData,     // find data of 564 bytes
    LongName,        // a find-all name of 261 units
    ErrorReply,      // the call fails with an error code
    CloseMidReply,   // half a reply, then the connection closes
    SlowReply,       // the reply comes after SlowMs
};

struct WireFaults
{
    WireFault Reply = WireFault::None;
    // The remote-API request (counted from 1 across sessions, the version probe included)
    // whose reply carries the fault; 0 for every request.
    uint32_t AtRequest = 0;
    // Set: only the replies to this call (an entry-point name such as "CeReadFile").
    std::string AtCall;
    uint32_t SlowMs = 3000;
    bool MissKeepAlives = false;
    // Set: the device is locked with this password.
    std::string Password;
};

// "short-length", "oversized-length", "big-find-data", "long-name", "error-reply",
// "close-mid-reply", "slow-reply", each optionally followed by "@N" (the Nth request) or
// "@NAME" (every call of that entry point).
bool ParseWireFault(const std::string& text, WireFaults& faults);

} // namespace tervane::devsim
