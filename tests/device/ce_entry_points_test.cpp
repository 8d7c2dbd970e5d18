// The table of entry points itself: what the compiler cannot see in it.
#include "device/ce_api.h"
#include "device/rapi_func.h"

#include "device_test_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tervane::device::testing {
namespace {

struct TableLine
{
    const char* name;
    const char* parameters; // as written, e.g. "(HANDLE file, DWORD* sizeHigh)"
    const char* arguments;  // e.g. "(file, sizeHigh)"
};

#define TERVANE_TABLE_LINE(name, ret, params, args, unbound) TableLine{#name, #params, #args},
const std::vector<TableLine> kTable = {TERVANE_CE_ENTRY_POINTS(TERVANE_TABLE_LINE)};
#undef TERVANE_TABLE_LINE

// "(const WCHAR* a, DWORD b)" -> "(a, b)": the last word of each parameter.
std::string ParameterNames(std::string_view parameters)
{
    parameters.remove_prefix(1);
    parameters.remove_suffix(1);
    std::string names = "(";
    while (!parameters.empty()) {
        const std::size_t comma = parameters.find(',');
        std::string_view one = parameters.substr(0, comma);
        std::size_t begin = one.size();
        while (begin > 0 && (std::isalnum(static_cast<unsigned char>(one[begin - 1])) != 0 ||
                             one[begin - 1] == '_'))
            --begin;
        if (names.size() > 1)
            names += ", ";
        names += one.substr(begin);
        parameters =
            comma == std::string_view::npos ? std::string_view() : parameters.substr(comma + 1);
    }
    return names + ")";
}

TEST(CeEntryPointsTest, EveryLineForwardsItsParametersInOrder)
{
    for (const TableLine& line : kTable)
        EXPECT_EQ(ParameterNames(line.parameters), line.arguments) << line.name;
}

TEST(CeEntryPointsTest, NamesAreUniqueAndInLookupOrder)
{
    ASSERT_EQ(kTable.size(), std::size(ce::kEntryPointNames));
    std::set<std::string> seen;
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        EXPECT_STREQ(kTable[i].name, ce::kEntryPointNames[i]);
        EXPECT_TRUE(seen.insert(kTable[i].name).second) << kTable[i].name;
    }
    EXPECT_STREQ(ce::kEntryPointNames[0], "CeRapiInit");
    EXPECT_STREQ(ce::kEntryPointNames[34], "CeRegSetValueEx");
}

// The records and the pointers the entry points pass keep the layout the libraries expect.
TEST(CeEntryPointsTest, RecordLayoutsAreThoseOfTheDevice)
{
    EXPECT_EQ(sizeof(ce::CE_FIND_DATA), 560u);
    EXPECT_EQ(sizeof(ce::CEOSVERSIONINFO), 276u);
    EXPECT_EQ(sizeof(ce::RAPIINIT), 12u);
    EXPECT_EQ(sizeof(ce::FILETIME), 8u);
}

// With no library loaded every forwarder fails the way its type fails, without a crash.
TEST(CeEntryPointsTest, UnloadedBindingAnswersEachCallsFailureValue)
{
    RecordingNotifier notifier;
    RecordingSleeper sleeper;
    TRapiFunc rapi(notifier, sleeper, "no-such-library.so", 0);
    ce::DWORD high = 7;
    ce::HKEY key = 0;

    EXPECT_EQ(rapi.CeRapiInit(), static_cast<ce::HRESULT>(0x80004005));
    EXPECT_EQ(rapi.CeRapiFreeBuffer(nullptr), static_cast<ce::HRESULT>(0x80004005));
    EXPECT_EQ(rapi.CeGetVersionEx(nullptr), 0);
    EXPECT_EQ(rapi.CeFindFirstFile(u"\\*", nullptr), ce::INVALID_HANDLE_VALUE);
    EXPECT_EQ(rapi.CeCreateFile(u"\\a", 0, 0, nullptr, 0, 0, nullptr), ce::INVALID_HANDLE_VALUE);
    EXPECT_EQ(rapi.CeGetFileSize(nullptr, &high), 0xFFFFFFFFu);
    EXPECT_EQ(high, 7u) << "nothing written";
    EXPECT_EQ(rapi.CeGetFileAttributes(u"\\a"), 0xFFFFFFFFu);
    EXPECT_EQ(rapi.CeGetTempPath(0, nullptr), 0u);
    EXPECT_EQ(rapi.CeRegOpenKeyEx(ce::HKEY_LOCAL_MACHINE, u"x", 0, 0, &key), 21); // not ready
    EXPECT_EQ(rapi.CeRegDeleteValue(key, u"x"), 21);
    EXPECT_EQ(rapi.CeCopyFile(u"\\a", u"\\b", 0), 0);
    EXPECT_TRUE(notifier.shown.empty()) << "a forwarded call shows nothing";
}

} // namespace
} // namespace tervane::device::testing
