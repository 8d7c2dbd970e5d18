/*
 * Checks the text helpers and the command line splitter of the simulator, mostly through tables
 * whose rows hold an input and what is expected of it. The text tests cover conversion between
 * UTF-8 and UTF-16, case folding, wildcard matching and comparison with folded text. The tests
 * share no state, and a failing table row prints its intent or its inputs.
 */
#include "devsim/command_line.h"
#include "devsim/wide_text.h"

#include <gtest/gtest.h>

namespace tervane::devsim {
namespace {

TEST(WideTextTest, RoundTripsAndRefusesBrokenText)
{
    // The emoji lies outside the 16-bit range, so it becomes a surrogate pair and checks that both
    // halves are joined again on the way back.
    for (const std::string text : {"", "plain", "Ärger", "名前", "emoji \xF0\x9F\x98\x80"}) {
        std::u16string wide;
        ASSERT_TRUE(Utf8ToWide(text, wide)) << text;
        std::string back;
        ASSERT_TRUE(WideToUtf8(wide.c_str(), 260, back)) << text;
        EXPECT_EQ(back, text);
    }
    std::u16string wide;
    EXPECT_FALSE(Utf8ToWide("\xC3", wide)) << "truncated sequence";
    EXPECT_FALSE(Utf8ToWide("\xC0\xAF", wide)) << "overlong form";
    EXPECT_FALSE(Utf8ToWide("\xED\xA0\x80", wide)) << "encoded surrogate";

    std::string utf8;
    // 0xDC00 is a low surrogate, valid just after a high one; here it follows a plain letter.
    const char16_t lonelyLow[] = {u'a', 0xDC00, 0};
    EXPECT_FALSE(WideToUtf8(lonelyLow, 260, utf8));
    // The array has no terminator, so the limit of 2 has to stop the reading inside its three
    // units.
    const char16_t unterminated[] = {u'a', u'b', u'c'};
    EXPECT_FALSE(WideToUtf8(unterminated, 2, utf8)) << "no terminator within the limit";
    EXPECT_FALSE(WideToUtf8(nullptr, 260, utf8));
}

TEST(WideTextTest, FoldingAndWildcards)
{
    EXPECT_EQ(FoldCase("ABC Ärger ΩМЯ ＡＢ"), FoldCase("abc ärger ωмя ａｂ"));
    EXPECT_NE(FoldCase("a"), FoldCase("b"));
    struct Row
    {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // A pattern has to cover the whole name: "*a*b" fails on "xxaxxbxx" because "xx" is left after
    // the b, while "*a*b*" takes it. "*.*" also matches a name without a dot, and letters match in
    // either case, "ä" and "Ä" included.
    const Row rows[] = {
        {"*.*", "noextension", true}, {"*", "", true},         {"*.TXT", "a.txt", true},
        {"*.txt", "a.txt.bak", false}, {"a?c", "abc", true},    {"a?c", "ac", false},
        {"*a*b*", "xxaxxbxx", true},   {"*a*b", "xxaxxbxx", false}, {"ä*", "Äpfel", true},
        {"exact", "EXACT", true},      {"exact", "exactly", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(WildcardMatch(row.pattern, row.name), row.matches)
            << row.pattern << " / " << row.name;
}

TEST(WideTextTest, FoldedComparisonAgreesWithFolding)
{
    struct Row
    {
        const char* intent;
        const char* name;
        const char* other;
    };
    const Row rows[] = {
        {"same spelling", "Report.txt", "Report.txt"},
        {"other case", "REPORT.TXT", "report.txt"},
        {"longer name", "report.txt.bak", "report.txt"},
        {"shorter name", "report", "report.txt"},
        {"empty", "", ""},
        {"ASCII prefix, then a folded letter", "abcÄ", "ABCä"},
        {"ASCII prefix, then different letters", "abcÄ", "abcÖ"},
        {"ASCII against non-ASCII", "a", "ä"},
        {"Greek and Cyrillic", "ΩМЯ", "ωмя"},
        {"broken UTF-8 stays byte for byte", "a\xC3", "A\xC3"},
        {"broken UTF-8 differs", "a\xC3", "a\xC4"},
    };
    for (const Row& row : rows) {
        // EqualsFolded expects its second argument already folded and its first as written. The
        // expected result is computed by folding both sides, so the rows carry no outcome of their
        // own and the two ways of comparing are held to the same answer, for broken UTF-8 too.
        const std::string folded = FoldCase(row.other);
        EXPECT_EQ(EqualsFolded(row.name, folded), FoldCase(row.name) == folded) << row.intent;
    }
}

TEST(CommandLineTest, SplitsLikeTheConnectionSoftware)
{
    using Words = std::vector<std::string>;
    struct Row
    {
        const char* intent;
        const char* line;
        Words words;
    };
    // The literals carry C++ escapes: the line of "escaped quote" reads say \"hi\" and its second
    // word keeps the quotes. A backslash before another character stays, as in C:\Program\x.exe,
    // and an empty quoted pair yields an empty word instead of vanishing.
    const Row rows[] = {
        {"plain words", "tervane /autoexec /30", {"tervane", "/autoexec", "/30"}},
        {"quoted path with blanks", "\"/opt/my apps/tervane\" /end", {"/opt/my apps/tervane", "/end"}},
        {"extra blanks and tabs", "  a \t b  ", {"a", "b"}},
        {"quotes inside a word", "pre\"fix suf\"fix", {"prefix suffix"}},
        {"escaped quote", "say \\\"hi\\\"", {"say", "\"hi\""}},
        {"other backslashes stay", "C:\\Program\\x.exe", {"C:\\Program\\x.exe"}},
        {"empty quoted word", "a \"\" b", {"a", "", "b"}},
        {"nothing", "   ", {}},
        {"no shell expansion", "echo $HOME;rm *", {"echo", "$HOME;rm", "*"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SplitCommandLine(row.line), row.words) << row.intent;
}

} // namespace
} // namespace tervane::devsim
