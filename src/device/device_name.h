// The device's own name, read from its registry (\Ident, value Name). It selects the per-device
// folder of the data directory and labels the device in the main window.
#pragma once

#include <string>

namespace tervane::common {
class Sleeper;
}

namespace tervane::device {

class TRapiFunc;

// The label used when no name is known.
inline constexpr const char* kUnknownDeviceName = "-";

// True when the name was read. Opening the key and reading the value get three attempts each,
// with a wait after every failed one; on failure the name is "-".
bool GetDeviceName(std::string& name, TRapiFunc& rapi, common::Sleeper& sleeper);

} // namespace tervane::device
