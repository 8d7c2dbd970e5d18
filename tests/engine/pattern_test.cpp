/*
 * Checks file name patterns against a table of names, one test per row, and then lists of
 * patterns. A row builds a FilePattern, asks it for one name and compares the answer with the
 * expected one.
 */
#include "engine/pattern_match.h"

#include <gtest/gtest.h>

namespace tervane::engine {
namespace {

// The intent becomes the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct PatternRow
{
    const char* intent;
    const char* pattern;
    const char* name;
    bool matches;
};

// GoogleTest finds this overload by argument type; without it a failing row would be printed as
// raw bytes.
void PrintTo(const PatternRow& row, std::ostream* out)
{
    *out << row.intent;
}

class PatternTest : public testing::TestWithParam<PatternRow>
{
};

TEST_P(PatternTest, Matches)
{
    const PatternRow& row = GetParam();
    EXPECT_EQ(FilePattern(row.pattern).Matches(row.name), row.matches)
        << row.pattern << " vs " << row.name;
}

// The UTF-8 row needs "?" to take two bytes as one character. In "*a*b*c" the last star must run
// past the second b to reach the final c; without that c no split works. A bracket that is never
// closed stands for itself, so "[abc" matches only that text and not "a".
const PatternRow kRows[] = {
    {"StarMatchesAnyRun", "*", "report.txt", true},
    {"StarMatchesEmpty", "a*", "a", true},
    {"StarDotStarNeedsADot", "*.*", "README", false},
    {"StarDotStarWithDot", "*.*", "a.b", true},
    {"ExtensionPattern", "*.txt", "notes.txt", true},
    {"ExtensionPatternIgnoresCase", "*.TXT", "notes.txt", true},
    {"ExtensionMustEnd", "*.txt", "notes.txt.bak", false},
    {"QuestionIsOneCharacter", "a?c", "abc", true},
    {"QuestionNeedsACharacter", "a?c", "ac", false},
    {"QuestionTakesAWholeUtf8Character", "?.txt", "\xc3\xa9.txt", true},
    {"DotIsLiteral", "a.c", "abc", false},
    {"SetMatchesMember", "[abc]x", "bx", true},
    {"SetRejectsOthers", "[abc]x", "dx", false},
    {"RangeInSet", "[a-f]1", "d1", true},
    {"RangeIgnoresCase", "[a-f]1", "D1", true},
    {"UpperRangeIgnoresCase", "[A-F]1", "d1", true},
    {"RangeOutside", "[a-f]1", "g1", false},
    {"NegatedSet", "[!a-f]1", "g1", true},
    {"NegatedSetRejectsMember", "[!a-f]1", "b1", false},
    {"SetAndStars", "*[0-9].log", "run7.log", true},
    {"UnclosedBracketIsLiteral", "[abc", "[abc", true},
    {"UnclosedBracketIsNotASet", "[abc", "a", false},
    {"BacktrackingStars", "*a*b*c", "xxaxxbxxbxc", true},
    {"BacktrackingStarsFail", "*a*b*c", "xxaxxbxxbx", false},
    {"LettersIgnoreCase", "Photo*", "PHOTO_1.JPG", true},
    {"EmptyPatternMatchesEmptyOnly", "", "a", false},
};

INSTANTIATE_TEST_SUITE_P(Rows, PatternTest, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<PatternRow>& info) {
                             return std::string(info.param.intent);
                         });

TEST(PatternListTest, MatchesWhenAnyPatternDoes)
{
    const PatternList list({"*.txt", "*.doc"});
    EXPECT_TRUE(list.Matches("a.doc"));
    EXPECT_FALSE(list.Matches("a.pdf"));
    // A list without patterns matches nothing, not everything.
    EXPECT_FALSE(PatternList({}).Matches("a.txt"));
}

} // namespace
} // namespace tervane::engine
