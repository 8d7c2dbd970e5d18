// Turning the Windows-style command line the program hands over into words for su's shell.
#pragma once

#include <string>
#include <vector>

namespace tervane::login {

// UTF-16 (NUL-terminated) to UTF-8; false for a null pointer or a broken surrogate pair.
bool Utf16ToUtf8(const char16_t* text, std::string& utf8);

// Splits at blanks and tabs outside double quotation marks, with the usual backslash rules:
// 2n backslashes before a quotation mark give n and the mark quotes; 2n+1 give n and a mark.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// One word for a POSIX shell: single-quoted, so that nothing in it is expanded.
std::string ShellQuote(const std::string& word);

// A name su can take as the account and never as an option.
bool IsAcceptableUserName(const std::string& user);

} // namespace tervane::login
