/*
 * Checks the functions that turn names between the backslash form and the PC's slash form, join
 * them to folders, judge which names are acceptable, and split paths into last component and
 * parent. Most checks are table driven: a row holds the input and the expected results, and one
 * parameterized test body runs for each row. The tables also fix where the two sides differ, above
 * all in what an empty folder means: the root for device paths, but never for PC paths.
 */
#include "common/path_names.h"

#include <gtest/gtest.h>

namespace tervane::common {
namespace {

struct ConversionRow
{
    // Becomes the test's suffix through the instantiation's lambda, so it must be unique within
    // its table and use only letters, digits and underscores, as GoogleTest requires.
    const char* name;
    std::string relName;
    std::string native;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the row type's
// namespace; otherwise a failing row is printed as raw bytes.
void PrintTo(const ConversionRow& row, std::ostream* out)
{
    *out << row.name;
}

// Only the separators change. Blanks around a component are not trimmed, and Japanese characters
// pass through as they are.
const ConversionRow kConversionRows[] = {
    {"SingleName", "file.txt", "file.txt"},
    {"NestedName", "a\\b\\c.txt", "a/b/c.txt"},
    {"Empty", "", ""},
    {"JapaneseName", "フォルダ\\ファイル.txt", "フォルダ/ファイル.txt"},
    {"BlanksKept", " a \\ b ", " a / b "},
};

class ConversionTest : public testing::TestWithParam<ConversionRow>
{};

TEST_P(ConversionTest, RoundTrips)
{
    EXPECT_EQ(RelNameToNative(GetParam().relName), GetParam().native);
    EXPECT_EQ(NativeToRelName(GetParam().native), GetParam().relName);
    EXPECT_EQ(NativeToRelName(RelNameToNative(GetParam().relName)), GetParam().relName);
}

INSTANTIATE_TEST_SUITE_P(Rows, ConversionTest, testing::ValuesIn(kConversionRows),
                         [](const auto& info) { return std::string(info.param.name); });

// One folder and name go through both joins. The expected device path may therefore look mixed,
// because the folder part is kept as given.
struct JoinRow
{
    const char* name;
    std::string folder;
    std::string relName;
    std::string pcPath;
    std::string devicePath;
};

void PrintTo(const JoinRow& row, std::ostream* out)
{
    *out << row.name;
}

// For "/pc/f" and "a\b.txt" the PC join also converts the name, giving "/pc/f/a/b.txt", while the
// device join only puts a backslash between the two. An empty name returns the folder unchanged,
// and a leading backslash in the name does not double the separator.
const JoinRow kJoinRows[] = {
    {"FolderWithoutSeparator", "/pc/f", "a\\b.txt", "/pc/f/a/b.txt", "/pc/f\\a\\b.txt"},
    {"EmptyNameIsTheFolder", "/pc/f/", "", "/pc/f/", "/pc/f/"},
    {"LeadingBackslashDropped", "/pc/f", "\\a", "/pc/f/a", "/pc/f\\a"},
};

class JoinTest : public testing::TestWithParam<JoinRow>
{};

TEST_P(JoinTest, OneSeparatorBetween)
{
    EXPECT_EQ(JoinPcPath(GetParam().folder, GetParam().relName), GetParam().pcPath);
    EXPECT_EQ(JoinDevicePath(GetParam().folder, GetParam().relName), GetParam().devicePath);
}

INSTANTIATE_TEST_SUITE_P(Rows, JoinTest, testing::ValuesIn(kJoinRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct DeviceJoinRow
{
    const char* name;
    std::string folder;
    std::string relName;
    std::string path;
};

void PrintTo(const DeviceJoinRow& row, std::ostream* out)
{
    *out << row.name;
}

// A folder that already ends in a backslash gets no second one, and an empty folder counts as the
// root, so "" and "a" give "\a".
const DeviceJoinRow kDeviceJoinRows[] = {
    {"FolderWithoutSeparator", "\\My Documents", "a\\b.txt", "\\My Documents\\a\\b.txt"},
    {"FolderWithSeparator", "\\My Documents\\", "a", "\\My Documents\\a"},
    {"Root", "\\", "a", "\\a"},
    {"EmptyFolderIsTheRoot", "", "a", "\\a"},
};

class DeviceJoinTest : public testing::TestWithParam<DeviceJoinRow>
{};

TEST_P(DeviceJoinTest, JoinsUnderTheDeviceFolder)
{
    EXPECT_EQ(JoinDevicePath(GetParam().folder, GetParam().relName), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(Rows, DeviceJoinTest, testing::ValuesIn(kDeviceJoinRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Unlike the device join, an empty PC folder adds no separator. The result stays relative; with a
// leading slash it would name a file under the system's root.
TEST(JoinPcPath, EmptyFolderNeverBecomesTheRoot)
{
    EXPECT_EQ(JoinPcPath("", "etc\\passwd"), "etc/passwd");
}

struct SafeNameRow
{
    const char* name;
    std::string relName;
    bool safe;
};

void PrintTo(const SafeNameRow& row, std::ostream* out)
{
    *out << row.name;
}

// Names are judged by whole components: "a..b" only contains dots and passes, while ".." or "." as
// a component is refused. So are empty components, which a leading, trailing or doubled backslash
// creates. A slash is refused because it would act as a separator on the PC. The empty name
// passes, as it stands for the folder itself.
const SafeNameRow kSafeNameRows[] = {
    {"Empty", "", true},
    {"Plain", "a\\b.txt", true},
    {"DotsInsideName", "a..b\\.hidden", true},
    {"ParentStep", "a\\..\\..\\b", false},
    {"OnlyParent", "..", false},
    {"CurrentStep", ".\\a", false},
    {"SlashInDeviceName", "a\\b/c", false},
    {"LeadingSlash", "/etc", false},
    {"DoubledBackslash", "a\\\\b", false},
    {"LeadingBackslash", "\\a", false},
    {"TrailingBackslash", "a\\", false},
    {"Nul", std::string("a\0b", 3), false},
};

class SafeNameTest : public testing::TestWithParam<SafeNameRow>
{};

// The joining function must agree with the check for each row. On refusal it leaves the output as
// it was, so a caller has to look at the returned value and not at the string.
TEST_P(SafeNameTest, RefusesNamesThatLeaveTheFolder)
{
    EXPECT_EQ(IsSafeRelName(GetParam().relName), GetParam().safe);
    std::string out = "untouched";
    EXPECT_EQ(TryJoinPcPath("/pc/f", GetParam().relName, out), GetParam().safe);
    if (GetParam().safe)
        EXPECT_EQ(out, JoinPcPath("/pc/f", GetParam().relName));
    else
        EXPECT_EQ(out, "untouched");
}

INSTANTIATE_TEST_SUITE_P(Rows, SafeNameTest, testing::ValuesIn(kSafeNameRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Each side refuses its own separator and takes the other's as an ordinary character. Empty names,
// "." and ".." are refused on both.
TEST(Components, SingleComponentRules)
{
    EXPECT_TRUE(IsSinglePcComponent("a\\b")); // a backslash is an ordinary character on the PC
    EXPECT_FALSE(IsSinglePcComponent("a/b"));
    EXPECT_TRUE(IsSingleDeviceComponent("a/b"));
    EXPECT_FALSE(IsSingleDeviceComponent("a\\b"));
    for (const std::string name : {"", ".", ".."}) {
        EXPECT_FALSE(IsSinglePcComponent(name)) << name;
        EXPECT_FALSE(IsSingleDeviceComponent(name)) << name;
    }
    EXPECT_FALSE(IsSinglePcComponent(std::string("a\0", 2)));
    EXPECT_TRUE(IsSinglePcComponent("...")); // only the two special names are refused
}

struct DeviceNameRow
{
    const char* Text;
    bool Name;
    bool Path;
};

// No text is both a name and a path here: a path starts with a backslash, a name holds none. A
// path may end in one backslash, but each component must itself be acceptable, so "\Docs\a:b*"
// fails through its last part. "a/b" is refused although it counts as a single device component
// above.
const DeviceNameRow kDeviceNameRows[] = {
    {"Docs", true, false},       {"My Files", true, false},      {"a:b*", false, false},
    {"what?", false, false},     {"a\"b", false, false},         {"a|b", false, false},
    {"a<b>", false, false},      {"a/b", false, false},          {"tab\tname", false, false},
    {"\\", false, true},         {"\\Docs", false, true},        {"\\Docs\\Sub", false, true},
    {"\\Docs\\", false, true},   {"\\Docs\\a:b*", false, false}, {"\\Docs\\\\Sub", false, false},
    {"\\..\\Sub", false, false}, {"Docs\\Sub", false, false},    {"", false, false},
};

TEST(Components, WhatTheDeviceCanHold)
{
    for (const DeviceNameRow& row : kDeviceNameRows) {
        EXPECT_EQ(DeviceCanHoldName(row.Text), row.Name) << row.Text;
        EXPECT_EQ(DeviceCanHoldPath(row.Text), row.Path) << row.Text;
    }
}

// The first argument is tested against the folder in the second. Letter case is ignored, and a
// matching beginning counts only if it ends at a component boundary.
TEST(Components, SameOrBelowADeviceFolder)
{
    EXPECT_TRUE(IsSameOrBelowDevicePath("\\Docs", "\\docs"));
    EXPECT_TRUE(IsSameOrBelowDevicePath("\\Docs\\Recycle", "\\DOCS"));
    EXPECT_FALSE(IsSameOrBelowDevicePath("\\Docs2", "\\Docs")); // a longer name, not below
    EXPECT_FALSE(IsSameOrBelowDevicePath("\\Do", "\\Docs"));
    EXPECT_TRUE(IsSameOrBelowDevicePath("sub\\a.txt", "")); // the empty folder holds all
    EXPECT_TRUE(IsSameOrBelowDevicePath("", ""));
}

struct TrailingRow
{
    const char* name;
    std::string path;
    std::string included;
    std::string excluded;
};

void PrintTo(const TrailingRow& row, std::ostream* out)
{
    *out << row.name;
}

// Adding leaves a path alone if it already ends in a slash, even in two, while removing strips
// them all: "/a//" becomes "/a". The root keeps its slash, and an empty path stays empty both
// ways.
const TrailingRow kPcTrailingRows[] = {
    {"Without", "/a", "/a/", "/a"},
    {"With", "/a/", "/a/", "/a"},
    {"Several", "/a//", "/a//", "/a"},
    {"Root", "/", "/", "/"},
    {"Empty", "", "", ""},
};

class PcTrailingTest : public testing::TestWithParam<TrailingRow>
{};

TEST_P(PcTrailingTest, AddsAndRemoves)
{
    EXPECT_EQ(IncludeTrailingPcSeparator(GetParam().path), GetParam().included);
    EXPECT_EQ(ExcludeTrailingPcSeparator(GetParam().path), GetParam().excluded);
}

INSTANTIATE_TEST_SUITE_P(Rows, PcTrailingTest, testing::ValuesIn(kPcTrailingRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Here the empty path is the root, so adding gives "\", yet removing leaves it empty.
const TrailingRow kDeviceTrailingRows[] = {
    {"Without", "\\a", "\\a\\", "\\a"},
    {"With", "\\a\\", "\\a\\", "\\a"},
    {"Root", "\\", "\\", "\\"},
    {"EmptyIsRoot", "", "\\", ""},
};

class DeviceTrailingTest : public testing::TestWithParam<TrailingRow>
{};

TEST_P(DeviceTrailingTest, AddsAndRemoves)
{
    EXPECT_EQ(IncludeTrailingDeviceSeparator(GetParam().path), GetParam().included);
    EXPECT_EQ(ExcludeTrailingDeviceSeparator(GetParam().path), GetParam().excluded);
}

INSTANTIATE_TEST_SUITE_P(Rows, DeviceTrailingTest, testing::ValuesIn(kDeviceTrailingRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct SplitPathRow
{
    const char* name;
    std::string pcPath;
    std::string fileName;
    std::string parent;
};

void PrintTo(const SplitPathRow& row, std::ostream* out)
{
    *out << row.name;
}

// A trailing slash is dropped before splitting, so "/a/b/" gives "b" and "/a". The root has
// neither a name nor a parent, and a single relative name has an empty parent, unlike "/a", whose
// parent is "/".
const SplitPathRow kSplitPathRows[] = {
    {"File", "/a/b/c.txt", "c.txt", "/a/b"},
    {"TrailingSeparatorIgnored", "/a/b/", "b", "/a"},
    {"UnderRoot", "/a", "a", "/"},
    {"Root", "/", "", ""},
    {"RelativeSingle", "a", "a", ""},
    {"RelativeNested", "a/b", "b", "a"},
};

class SplitPathTest : public testing::TestWithParam<SplitPathRow>
{};

TEST_P(SplitPathTest, LastComponentAndParent)
{
    const SplitPathRow& row = GetParam();
    EXPECT_EQ(PcFileName(row.pcPath), row.fileName);
    EXPECT_EQ(PcParentFolder(row.pcPath), row.parent);
    // The device forms behave the same with backslashes.
    EXPECT_EQ(DeviceFileName(NativeToRelName(row.pcPath)), NativeToRelName(row.fileName));
    // The same rows serve the device side after conversion: "/a/b/c.txt" becomes "\a\b\c.txt",
    // whose parent must be "\a\b".
    EXPECT_EQ(DeviceParentFolder(NativeToRelName(row.pcPath)), NativeToRelName(row.parent));
}

INSTANTIATE_TEST_SUITE_P(Rows, SplitPathTest, testing::ValuesIn(kSplitPathRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tervane::common
