// UTF-8 code points one at a time: every layer that turns names into UTF-16 or folds their case
// reads and writes them the same way.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tervane::common {

// The code point at pos, moving pos past it; false (pos unchanged) for a byte that does not
// start the shortest form of a scalar value.
bool DecodeUtf8(std::string_view text, size_t& pos, char32_t& cp);
void AppendUtf8(std::string& out, char32_t cp);

} // namespace tervane::common
