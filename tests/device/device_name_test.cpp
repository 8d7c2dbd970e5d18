/*
 * Tests reading the device's name from its registry through a fake library whose failures and data
 * are set in shared state. A parameterised test makes opening the key or reading the value fail a
 * given number of times, then checks the name, the recorded waits and the number of keys closed.
 * The other tests vary the stored bytes to cover conversion to UTF-8, a missing terminator, the
 * longest name and broken text.
 */
#include "device/device_name.h"

#include "device_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tervane::device::testing {
namespace {

// The buffer is cleared first, so a zero follows a shorter name in either case; the byte count
// alone says whether it belongs to the value. "Pocket One" counts 22 bytes with the terminator and
// 20 without. The copy has no bounds check, so the name must fit the buffer.
void SetName(FakeLibraryState& state, const std::u16string& name, bool withTerminator)
{
    std::memset(state->deviceName, 0, sizeof state->deviceName);
    std::memcpy(state->deviceName, name.data(), name.size() * sizeof(char16_t));
    state->deviceNameBytes =
        static_cast<uint32_t>((name.size() + (withTerminator ? 1 : 0)) * sizeof(char16_t));
}

struct NameRow
{
    const char* name;
    // How many calls fail before one succeeds; 3 uses up all the attempts.
    int keyFailures;
    int valueFailures;
    bool read;
    std::string deviceName;
    std::vector<uint32_t> waits;
    int keysClosed;
};

void PrintTo(const NameRow& row, std::ostream* os)
{
    *os << row.name;
}

class GetDeviceNameTest : public ::testing::TestWithParam<NameRow>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(state.valid());
        ASSERT_TRUE(rapi.RapiInit());
        SetName(state, u"Pocket One", true);
    }

    FakeLibraryState state{FAKE_RAPI_LIBRARY};
    RecordingNotifier notifier;
    RecordingSleeper sleeper;
    // Declared after the notifier and sleeper it is built from. The sleeper is also handed to
    // GetDeviceName, so RapiInit must add no waits of its own, or the row expecting none would
    // fail.
    TRapiFunc rapi{notifier, sleeper, FAKE_RAPI_LIBRARY, 0};
};

TEST_P(GetDeviceNameTest, RetriesThreeTimesThenGivesUpWithADash)
{
    state->regCreateFailures = GetParam().keyFailures;
    state->regQueryFailures = GetParam().valueFailures;

    std::string name;
    EXPECT_EQ(GetDeviceName(name, rapi, sleeper), GetParam().read);

    EXPECT_EQ(name, GetParam().deviceName);
    EXPECT_EQ(sleeper.waits, GetParam().waits);
    EXPECT_EQ(state->regCloseCalls, GetParam().keysClosed);
}

// Each failed attempt adds a wait of 500 and then one of 20. The last failure is followed by them
// as well, so three failures give six entries.
const std::vector<uint32_t> kOneRetry{500, 20};
const std::vector<uint32_t> kTwoRetries{500, 20, 500, 20};
const std::vector<uint32_t> kThreeRetries{500, 20, 500, 20, 500, 20};

// A key that never opens is never closed. Once open, it stays open across failed reads and is
// closed once, even when the value is never read.
INSTANTIATE_TEST_SUITE_P(
    Rows, GetDeviceNameTest,
    ::testing::Values(
        NameRow{"ReadAtOnce", 0, 0, true, "Pocket One", {}, 1},
        NameRow{"KeyOpensAtTheThirdAttempt", 2, 0, true, "Pocket One", kTwoRetries, 1},
        NameRow{"KeyNeverOpens", 3, 0, false, "-", kThreeRetries, 0},
        NameRow{"ValueReadAtTheSecondAttempt", 0, 1, true, "Pocket One", kOneRetry, 1},
        NameRow{"ValueMissingClosesTheKey", 0, 3, false, "-", kThreeRetries, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GetDeviceNameTest, AsksForTheIdentKey)
{
    state->regQueryFailures = 3;
    std::string name;
    GetDeviceName(name, rapi, sleeper);
    EXPECT_EQ(LastPath(state), u"\\Ident");
}

TEST_F(GetDeviceNameTest, NameIsConvertedToUtf8)
{
    SetName(state, u"\u65E5\u672C", true);
    std::string name;
    ASSERT_TRUE(GetDeviceName(name, rapi, sleeper));
    // Each of the two UTF-16 units becomes three UTF-8 bytes, so the result is six bytes long.
    EXPECT_EQ(name, "\xE6\x97\xA5\xE6\x9C\xAC");
}

TEST_F(GetDeviceNameTest, ValueWithoutTerminatorIsReadAsFarAsItGoes)
{
    SetName(state, u"Pocket", false);
    std::string name;
    ASSERT_TRUE(GetDeviceName(name, rapi, sleeper));
    EXPECT_EQ(name, "Pocket");
}

TEST_F(GetDeviceNameTest, LongestNameFillsTheWholeBuffer)
{
    // With its terminator this is 261 units, or 522 bytes, and none of the 260 letters may be cut
    // off.
    SetName(state, std::u16string(260, u'n'), true);
    std::string name;
    ASSERT_TRUE(GetDeviceName(name, rapi, sleeper));
    EXPECT_EQ(name, std::string(260, 'n'));
}

TEST_F(GetDeviceNameTest, UndecodableNameGivesTheDash)
{
    // D800 is the first half of a surrogate pair with no second half. The read itself succeeds,
    // but the whole name is dropped, including the valid letter before it.
    SetName(state, std::u16string{u'a', char16_t(0xD800)}, true);
    std::string name;
    EXPECT_FALSE(GetDeviceName(name, rapi, sleeper));
    EXPECT_EQ(name, "-");
}

} // namespace
} // namespace tervane::device::testing
