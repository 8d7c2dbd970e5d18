// File-name patterns of a job: "*" any run of characters, "?" one character, "[...]" one
// character of a set with ranges ("a-z"), "[!...]" one character outside it; letters match
// without regard to case; an unclosed "[" matches itself.
#pragma once

#include <string>
#include <vector>

namespace tervane::engine {

class FilePattern final
{
public:
    explicit FilePattern(const std::string& pattern);
    bool Matches(const std::string& name) const;
    const std::string& Text() const { return m_text; }

private:
    struct Token
    {
        enum class Type
        {
            Literal,
            AnyOne,
            AnyRun,
            Set
        } type = Type::Literal;
        char32_t literal = 0;
        bool negated = false;
        std::vector<std::pair<char32_t, char32_t>> ranges;
    };
    bool TokenMatches(const Token& token, char32_t c) const;

    std::string m_text;
    std::vector<Token> m_tokens;
};

// A list of patterns; matches when any of them does.
class PatternList final
{
public:
    explicit PatternList(const std::vector<std::string>& patterns);
    bool Matches(const std::string& name) const;
    bool Empty() const { return m_patterns.empty(); }

private:
    std::vector<FilePattern> m_patterns;
};

} // namespace tervane::engine
