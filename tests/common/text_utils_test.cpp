/*
 * Pins the exact results of splitting, replacing, sorting and ASCII case folding, largely through
 * tables whose rows run through parameterised tests. SplitField and Gsub give their result through
 * a changed argument and a returned count, and both are checked. The sort rows use sort_FileFirst
 * inside std::sort, so they test the final order of a list. The scan hooks outlive the calls that
 * set them, so their test clears them again before it ends.
 */
#include "common/text_utils.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tervane::common {
namespace {

struct SplitRow
{
    const char* name;
    std::string source;
    std::string separator;
    std::vector<std::string> fields;
};

void PrintTo(const SplitRow& row, std::ostream* out)
{
    *out << row.name;
}

// A separator found n times gives n + 1 fields, empty ones included; only the empty source gives
// no field at all.
const SplitRow kSplitRows[] = {
    {"TrailingSeparatorGivesEmptyLastField", "a,b,", ",", {"a", "b", ""}},
    {"LeadingSeparatorGivesEmptyFirstField", ",a", ",", {"", "a"}},
    {"DoubledSeparatorGivesEmptyMiddleField", "a,,b", ",", {"a", "", "b"}},
    {"EmptySourceGivesNoField", "", ",", {}},
    {"NoSeparatorGivesWholeSource", "abc", ",", {"abc"}},
    {"LoneBackslashGivesTwoEmptyFields", "\\", "\\", {"", ""}},
    {"LeadingBackslashPath", "\\A\\B", "\\", {"", "A", "B"}},
    {"MultiByteSeparator", "a||b||c", "||", {"a", "b", "c"}},
    {"MatchingIsCaseSensitive", "aXbxc", "x", {"aXb", "c"}},
    {"EmptySeparatorDoesNotSplit", "abc", "", {"abc"}},
    {"Character127Separator", "x\x7fy", "\x7f", {"x", "y"}},
};

class SplitFieldTest : public testing::TestWithParam<SplitRow>
{};

TEST_P(SplitFieldTest, GivesFieldsAndTheirCount)
{
    const SplitRow& row = GetParam();
    // Starting with an old entry shows that SplitField discards earlier contents, even for an
    // empty source, where the vector must end up empty.
    std::vector<std::string> fields{"left over"};
    EXPECT_EQ(SplitField(row.source, row.separator, fields), static_cast<int>(row.fields.size()));
    EXPECT_EQ(fields, row.fields);
}

INSTANTIATE_TEST_SUITE_P(Rows, SplitFieldTest, testing::ValuesIn(kSplitRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct GsubRow
{
    const char* name;
    std::string text;
    std::string search;
    std::string replacement;
    std::string result;
    int count;
};

void PrintTo(const GsubRow& row, std::ostream* out)
{
    *out << row.name;
}

// The count is the number of pieces around the occurrences, not of replacements: "a b c" has two
// blanks and counts 3, "abc" without a match counts 1, and empty text counts 0. Inserted text is
// not searched again, so replacing "." by ".." in "a.b" stops at "a..b".
const GsubRow kGsubRows[] = {
    {"BlanksBecomeEscapes", "a b c", " ", "%20", "a%20b%20c", 3},
    {"EmptyTextStaysEmpty", "", " ", "x", "", 0},
    {"NoOccurrenceLeavesTextAndCountsOne", "abc", "x", "y", "abc", 1},
    {"OccurrenceAtBothEnds", "-a-", "-", "+", "+a+", 3},
    {"NonOverlappingLeftToRight", "aaa", "aa", "b", "ba", 2},
    {"ReplacementMayContainSearch", "a.b", ".", "..", "a..b", 2},
    {"RemovalByEmptyReplacement", "a|b|c", "|", "", "abc", 3},
};

class GsubTest : public testing::TestWithParam<GsubRow>
{};

TEST_P(GsubTest, ReplacesEveryOccurrence)
{
    const GsubRow& row = GetParam();
    std::string text = row.text;
    EXPECT_EQ(Gsub(text, row.search, row.replacement), row.count);
    EXPECT_EQ(text, row.result);
}

INSTANTIATE_TEST_SUITE_P(Rows, GsubTest, testing::ValuesIn(kGsubRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct Command
{
    int kind;
    std::string pcPath;
    bool operator==(const Command&) const = default;
};

std::vector<Command> Sorted(std::vector<Command> commands)
{
    std::sort(commands.begin(), commands.end(), [](const Command& a, const Command& b) {
        // std::sort needs a strict less-than, so only a negative result counts as less; treating 0
        // as less would break its ordering rules for equal commands.
        return sort_FileFirst(a.kind, a.pcPath, b.kind, b.pcPath) < 0;
    });
    return commands;
}

struct SortRow
{
    const char* name;
    std::vector<Command> input;
    std::vector<Command> expected;
};

void PrintTo(const SortRow& row, std::ostream* out)
{
    *out << row.name;
}

// The kind decides first, then the path without regard to case. For kinds 13 to 16 the path order
// is reversed, so "/x/y" comes before "/x" and a child folder is handled before its parent. For
// kind 5 the parent path comes first.
const SortRow kSortRows[] = {
    {"SmallerKindFirst", {{5, "/a"}, {0, "/z"}}, {{0, "/z"}, {5, "/a"}}},
    {"FileCopiesAscendingByPath", {{5, "/x/y"}, {5, "/x"}}, {{5, "/x"}, {5, "/x/y"}}},
    {"FolderRemovalsPcChildrenFirst", {{13, "/x"}, {13, "/x/y"}}, {{13, "/x/y"}, {13, "/x"}}},
    {"FolderRemovalsDeviceChildrenFirst",
     {{14, "/x"}, {14, "/x/y/z"}, {14, "/x/y"}},
     {{14, "/x/y/z"}, {14, "/x/y"}, {14, "/x"}}},
    {"FolderMovesChildrenFirst", {{15, "/x"}, {15, "/x/y"}}, {{15, "/x/y"}, {15, "/x"}}},
    {"FolderMovesToDeviceChildrenFirst", {{16, "/x"}, {16, "/x/y"}}, {{16, "/x/y"}, {16, "/x"}}},
    {"PathsCompareWithoutCase", {{5, "/B"}, {5, "/a"}, {5, "/C"}}, {{5, "/a"}, {5, "/B"}, {5, "/C"}}},
    {"KindBeforePathAcrossRemovals",
     {{14, "/a"}, {13, "/a"}, {12, "/z"}},
     {{12, "/z"}, {13, "/a"}, {14, "/a"}}},
};

class SortFileFirstTest : public testing::TestWithParam<SortRow>
{};

TEST_P(SortFileFirstTest, OrdersCommands)
{
    EXPECT_EQ(Sorted(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, SortFileFirstTest, testing::ValuesIn(kSortRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SortFileFirst, EqualCommandsCompareEqual)
{
    EXPECT_EQ(sort_FileFirst(13, "/X", 13, "/x"), 0);
    EXPECT_EQ(sort_FileFirst(5, "/X", 5, "/x"), 0);
}

TEST(AsciiCase, FoldsOnlyAsciiLetters)
{
    EXPECT_EQ(AsciiLower("AbC-Z_\xC3\x84"), "abc-z_\xC3\x84"); // the UTF-8 bytes stay
    EXPECT_TRUE(SameTextAsciiNoCase("Readme.TXT", "README.txt"));
    EXPECT_FALSE(SameTextAsciiNoCase("\xC3\x84", "\xC3\xA4")); // non-ASCII letters are distinct
    EXPECT_FALSE(SameTextAsciiNoCase("ab", "abc"));
    EXPECT_LT(CompareTextAsciiNoCase("ab", "ABC"), 0);
    // Folding decides this one: as raw bytes "B" (66) would come before "a" (97), but as "b" it
    // comes after.
    EXPECT_GT(CompareTextAsciiNoCase("B", "a"), 0);
    // High bytes compare as unsigned, after every ASCII character.
    EXPECT_GT(CompareTextAsciiNoCase("\xC3", "z"), 0);
}

TEST(ScanHooks, CalledWhenSetAndQuietWhenCleared)
{
    std::string lastFolder;
    SetRepFoundItemProc([](const FoundItemReport& report) { return report.Found + 1; });
    // The hook keeps a reference to lastFolder, so it must be cleared before this test returns and
    // the string is gone.
    SetRepSearchDirProc([&lastFolder](const std::string& folder) { lastFolder = folder; });

    FoundItemReport report;
    report.Found = 41;
    EXPECT_EQ(CallRepFoundItemProc(report), 42);
    CallRepSearchDirProc("/some/folder");
    EXPECT_EQ(lastFolder, "/some/folder");

    SetRepFoundItemProc({});
    SetRepSearchDirProc({});
    // Without a hook the same report gives 0 and no longer 42, and the folder call below leaves
    // lastFolder alone.
    EXPECT_EQ(CallRepFoundItemProc(report), 0);
    CallRepSearchDirProc("/other");
    EXPECT_EQ(lastFolder, "/some/folder");
}

TEST(WinVer, IsTheCodeForOtherSystems)
{
    EXPECT_EQ(GetWinVer(), 7);
}

} // namespace
} // namespace tervane::common
