// Texts from outside (file names, device names, messages) go into line-based logs: a control
// character inside one would split an entry or forge a marker line.
#pragma once

#include <string>

namespace tervane::storage {

// The text with each control character (U+0000..U+001F, U+007F) written as its visible
// symbol from the Control Pictures block (U+2400..U+241F, U+2421), and each byte that is not
// part of well-formed UTF-8 as "\xHH" (the logs are UTF-8); everything else unchanged.
std::string EscapeLogText(const std::string& text);

} // namespace tervane::storage
