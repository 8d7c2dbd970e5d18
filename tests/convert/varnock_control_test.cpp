/*
 * Exercises the control that loads the component and forwards calls to its entry points. The load
 * tests use a control of their own and check that a failed or absent load leaves a usable object
 * that refuses calls and gives a reason. The catalogue tests use the fixture's control to compare
 * file types, filter identifiers and filter details with fixed lists. The last test chains those
 * lookups to find which PC extensions can be converted to the device and back.
 */
#include "component_fixture.h"

#include "engine/filter_records.h"
#include "engine/varnock_control.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

namespace tervane::convert::test {
namespace {

using engine::kVarnockToDevice;
using engine::kVarnockToPc;
using engine::TFilterInfo;
using engine::TFilterType;
using engine::TVarnockControl;

// The component and the program must agree on these byte for byte.
static_assert(sizeof(TFilterType) == 377);
// A changed field length or packing stops the build here, before the two sides could read each
// other's records at wrong offsets.
static_assert(sizeof(TFilterInfo) == 716);
// 18850 is 50 times 377, so this also fixes the table limit at 50 entries.
static_assert(sizeof(TFilterType[engine::kMaxFilterTypes]) == 18850);

// A bare file name would leave the choice of folder to the system's library search, so it has to
// be turned down before anything is loaded.
TEST(VarnockLoad, RefusesARelativePath)
{
    TVarnockControl control;
    EXPECT_FALSE(control.Load("libtervane-convert.so"));
    EXPECT_FALSE(control.IsLoaded());
    EXPECT_NE(control.LoadError().find("absolute"), std::string::npos);
}

TEST(VarnockLoad, NamesTheLibraryThatIsMissing)
{
    TempFolder temp;
    // The folder is new and empty, so the path is absolute and valid in form, and only the file is
    // absent.
    const std::string missing = temp.File("libtervane-convert.so");
    TVarnockControl control;
    EXPECT_FALSE(control.Load(missing));
    EXPECT_NE(control.LoadError().find(missing), std::string::npos);
}

TEST(VarnockLoad, NamesTheMissingEntryPointAndKeepsNothingLoaded)
{
    TVarnockControl control;
    // This library exists and exports five other entry points, so the failure comes from looking
    // up GetInfo and not from opening the file. The later call shows that no half-loaded state can
    // be used.
    EXPECT_FALSE(control.Load((BinDir() / "libtervane-convert-partial.so").string()));
    EXPECT_NE(control.LoadError().find("GetInfo"), std::string::npos) << control.LoadError();
    EXPECT_FALSE(control.IsLoaded());
    TFilterInfo info{};
    EXPECT_FALSE(control.GetInfo(kPngToBmp, kVarnockToDevice, info));
}

TEST(VarnockLoad, CallsOnAnUnloadedControlFailQuietly)
{
    TVarnockControl control;
    EXPECT_FALSE(control.FilterInit(nullptr));
    EXPECT_TRUE(control.GetFilterTypes(kVarnockToDevice).empty());
    EXPECT_EQ(control.GetFiltersGUID(kVarnockToDevice, ".png"), "");
    EXPECT_FALSE(control.ConvertFile(kPngToBmp, "/nonexistent/a.png", "/nonexistent/a.bmp"));
}

struct ExpectedType
{
    const char* Ext;
    const char* DefaultFilter;
    const char* TypeName;
};

// The order of the list counts, as entries are compared by position. A wrong size ends only this
// helper, not the calling test, and keeps the loop from reading past the shorter list.
void ExpectTypes(const std::vector<TFilterType>& types, const std::vector<ExpectedType>& expected)
{
    ASSERT_EQ(types.size(), expected.size());
    for (std::size_t i = 0; i < types.size(); ++i) {
        SCOPED_TRACE(expected[i].Ext);
        EXPECT_STREQ(types[i].Ext, expected[i].Ext);
        EXPECT_STREQ(types[i].DefaultFilter, expected[i].DefaultFilter);
        EXPECT_STREQ(types[i].TypeName, expected[i].TypeName);
    }
}

using VarnockCatalogue = ComponentTest;

// The two JPEG extensions are separate entries with their own default filters, though they share a
// type name.
TEST_F(VarnockCatalogue, PcFileTypesHaveTheirDefaultFilters)
{
    ExpectTypes(m_control.GetFilterTypes(kVarnockToDevice),
                {{".png", kPngToBmp, "PNG Image"},
                 {".jpg", kJpgToBmp, "JPEG Image"},
                 {".jpeg", kJpegToBmp, "JPEG Image"},
                 {".md", kMarkdownToText, "Markdown Document"},
                 {".txt", kPcTextToText, "Text Document (UTF-8)"}});
}

TEST_F(VarnockCatalogue, DeviceFileTypesHaveTheirDefaultFilters)
{
    ExpectTypes(
        m_control.GetFilterTypes(kVarnockToPc),
        {{".bmp", kBmpToPng, "Bitmap Image"}, {".txt", kTextToPcText, "Text Document (UTF-16)"}});
}

// The catalogue has five types in this direction, but the return value is the number stored, 2,
// and not the number available. The entries kept are the first ones in catalogue order.
TEST_F(VarnockCatalogue, FileTypesStopAtTheBufferSize)
{
    std::vector<TFilterType> buffer(2);
    EXPECT_EQ(m_control.GetFilterTypes(kVarnockToDevice, buffer.data(), 2), 2);
    EXPECT_STREQ(buffer[1].Ext, ".jpg");
}

struct GuidCase
{
    const char* Name;
    int Direction;
    const char* Extension;
    // Owns its text because the two-filter case is joined at run time.
    std::string Expected;
};

class VarnockFiltersGuid : public ComponentTest, public ::testing::WithParamInterface<GuidCase>
{
};

TEST_P(VarnockFiltersGuid, JoinsTheIdentifiersForAnExtension)
{
    EXPECT_EQ(m_control.GetFiltersGUID(GetParam().Direction, GetParam().Extension),
              GetParam().Expected);
}

// No match gives an empty string, whether the extension is unknown, empty or known only in the
// other direction. In the joined case the default filter for the extension comes first.
INSTANTIATE_TEST_SUITE_P(
    Cases, VarnockFiltersGuid,
    ::testing::Values(GuidCase{"OneFilter", kVarnockToDevice, ".png", kPngToBmp},
                      GuidCase{"TwoFiltersJoinedByABar", kVarnockToPc, ".txt",
                               std::string(kTextToPcText) + "|" + kTextToMarkdown},
                      GuidCase{"LetterCaseIgnored", kVarnockToDevice, ".MD", kMarkdownToText},
                      GuidCase{"DotOptional", kVarnockToPc, "bmp", kBmpToPng},
                      GuidCase{"OnlyTheAskedDirection", kVarnockToPc, ".png", ""},
                      GuidCase{"UnknownExtension", kVarnockToDevice, ".doc", ""},
                      GuidCase{"EmptyExtension", kVarnockToDevice, "", ""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(VarnockCatalogue, InfoDescribesAFilterInItsDirection)
{
    TFilterInfo info{};
    ASSERT_TRUE(m_control.GetInfo(kMarkdownToText, kVarnockToDevice, info));
    EXPECT_STREQ(info.Filter, kMarkdownToText);
    EXPECT_STREQ(info.SrcExt, ".md");
    EXPECT_STREQ(info.SrcTypeName, "Markdown Document");
    EXPECT_STREQ(info.DstExt, ".txt");
    EXPECT_STREQ(info.DstTypeName, "Text Document (UTF-16)");
}

TEST_F(VarnockCatalogue, InfoIgnoresTheLetterCaseOfTheIdentifier)
{
    std::string lower = kBmpToPng;
    for (char& c : lower) {
        // The cast to unsigned char is needed because tolower is undefined for negative values
        // other than EOF.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    TFilterInfo info{};
    ASSERT_TRUE(m_control.GetInfo(lower, kVarnockToPc, info));
    // The record carries the catalogue's spelling and not the caller's, so identifiers taken from
    // it can be compared exactly.
    EXPECT_STREQ(info.Filter, kBmpToPng);
}

TEST_F(VarnockCatalogue, InfoRefusesUnknownIdentifiersAndTheOtherDirection)
{
    TFilterInfo info{};
    // The identifier is a real one here, so this shows that the direction takes part in the
    // lookup.
    EXPECT_FALSE(m_control.GetInfo(kPngToBmp, kVarnockToPc, info));
    EXPECT_FALSE(
        m_control.GetInfo("{00000000-0000-0000-0000-000000000000}", kVarnockToDevice, info));
    EXPECT_FALSE(m_control.GetInfo("", kVarnockToDevice, info));
}

// Empty input gives no items, since the first getline fails at once. A caller can therefore loop
// over the result for an unknown extension without a special case.
std::vector<std::string> SplitAtBars(const std::string& joined)
{
    std::vector<std::string> items;
    std::stringstream stream(joined);
    for (std::string item; std::getline(stream, item, '|');) {
        items.push_back(item);
    }
    return items;
}

// The job editor lists a both-ways type only when a filter leads back to the same PC extension.
TEST_F(VarnockCatalogue, EveryBothWaysTypeHasAWayBack)
{
    // Follows each filter from the PC extension to its device extension, then each filter from
    // there back, until one ends at the start. For .md the device side is .txt, which has two
    // filters back, so testing only the first could miss the match. For .jpg the device side is
    // .bmp, whose one filter leads to .png, so the answer is false.
    auto leadsBack = [this](const std::string& pcExt) {
        for (const std::string& there :
             SplitAtBars(m_control.GetFiltersGUID(kVarnockToDevice, pcExt))) {
            TFilterInfo out{};
            if (!m_control.GetInfo(there, kVarnockToDevice, out)) {
                continue;
            }
            for (const std::string& back :
                 SplitAtBars(m_control.GetFiltersGUID(kVarnockToPc, out.DstExt))) {
                TFilterInfo in{};
                // With a std::string on the left the comparison is by content, and unlike the
                // catalogue lookups it respects letter case.
                if (m_control.GetInfo(back, kVarnockToPc, in) && pcExt == in.DstExt) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(leadsBack(".png"));
    EXPECT_TRUE(leadsBack(".md"));
    EXPECT_TRUE(leadsBack(".txt"));
    EXPECT_FALSE(leadsBack(".jpg")) << "JPEG converts one way only";
}

} // namespace
} // namespace tervane::convert::test
