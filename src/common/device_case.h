// Letter case as the device's file system folds it when it compares names: ASCII, Latin-1,
// Latin Extended-A, Greek, Cyrillic and full-width Latin. The one table of the program: the
// planner's counterparts, twins and renames, the record's look-ups and the simulated device
// all use it. Bytes that are not UTF-8 stay as they are. Folding keeps every character's length
// in bytes.
#pragma once

#include <string>
#include <string_view>

namespace tervane::common {

char32_t DeviceFoldCodePoint(char32_t c);
std::string DeviceFoldCase(std::string_view utf8);
// DeviceFoldCase(a) == DeviceFoldCase(b), without building folded copies for ASCII texts.
bool SameTextDeviceCase(std::string_view a, std::string_view b);
// An order of texts by their folded characters (ASCII texts as CompareTextAsciiNoCase orders
// them); 0 exactly when SameTextDeviceCase.
int CompareTextDeviceCase(std::string_view a, std::string_view b);

} // namespace tervane::common
