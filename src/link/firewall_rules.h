// Reads the text of "nft list ruleset" for what keeps a device from reaching a port of the PC.
#pragma once

#include <string>

namespace tervane::link {

// The first rule that drops or rejects TCP connections to port, or an input chain whose
// policy is drop with no rule accepting the port or the device's interface; empty when
// neither is found. Only the plain forms nft prints are understood ("tcp dport 990 drop",
// "tcp dport { 990, 5679 } reject", "iifname ... accept").
std::string FindBlockingRule(const std::string& ruleset, int port, const std::string& interface);

} // namespace tervane::link
