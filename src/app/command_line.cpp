#include "app/command_line.h"

#include <charconv>

namespace tervane::app {

namespace {

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The integer the whole text reads as; false for anything else (no blanks, no trailing text).
bool ReadsAsInteger(std::string_view text, int& value)
{
    // std::from_chars accepts a leading '-' but no '+', so the plus is taken off first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    // Both tests are needed: "12x" converts without an error but stops before the end, and a
    // number too large for int reports one.
    return error == std::errc() && ptr == end;
}

} // namespace

namespace {

bool SameWord(std::string_view text, std::string_view word)
{
    if (text.size() != word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i) {
        if (LowerAscii(text[i]) != LowerAscii(word[i]))
            return false;
    }
    return true;
}

} // namespace

bool MatchesWord(std::string_view argument, std::string_view word)
{
    if (argument.empty())
        return false;
    if (SameWord(argument.substr(1), word))
        return true;
    // The language words are also typed by users, bare; the words of the start-up protocol
    // keep their one leading character, so that a plain "end" asks nothing of a running program.
    return (word == kWordEnglish || word == kWordJapanese) && SameWord(argument, word);
}

CommandLine::CommandLine(std::vector<std::string> arguments) : m_arguments(std::move(arguments))
{
}

CommandLine CommandLine::FromMain(int argc, char** argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return CommandLine(std::move(arguments));
}

bool CommandLine::Has(std::string_view word) const
{
    for (const std::string& argument : m_arguments) {
        if (MatchesWord(argument, word))
            return true;
    }
    return false;
}

StartMode CommandLine::Mode() const
{
    if (Has(kWordEnd))
        return StartMode::End;
    if (Has(kWordAutoExec))
        return StartMode::AutoStart;
    if (Has(kWordRegister))
        return StartMode::Register;
    return StartMode::Normal;
}

bool CommandLine::RunsWithoutWindows() const
{
    const StartMode mode = Mode();
    return mode == StartMode::End || mode == StartMode::Register;
}

// "/0" and "/end" are passed over, so "/end /0 /15" gives 15. A minus counts only after the first
// character: "-15" gives 15, "/-15" gives -15.
int CommandLine::WaitNumber() const
{
    for (const std::string& argument : m_arguments) {
        int value = 0;
        if (!argument.empty() && ReadsAsInteger(std::string_view(argument).substr(1), value) &&
            value != 0)
            return value;
    }
    return 0;
}

std::vector<std::string> CommandLine::RelaunchArguments(std::string_view addedWord) const
{
    std::vector<std::string> arguments = m_arguments;
    arguments.push_back("/" + std::string(addedWord));
    return arguments;
}

} // namespace tervane::app
