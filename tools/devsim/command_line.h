// Splitting a stored command line into program and arguments without a shell.
#pragma once

#include <string>
#include <vector>

namespace tervane::devsim {

// Words are separated by blanks and tabs outside double quotes. A double quote starts or ends
// a quoted run (its blanks are kept, the quotes dropped); \" is a literal quote; other
// backslashes are literal. "" gives an empty word.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

} // namespace tervane::devsim
