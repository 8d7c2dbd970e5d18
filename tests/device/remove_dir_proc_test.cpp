/*
 * Checks that removing a device folder is retried after restarting the connection, up to three
 * times with a two-second wait each, and that an overlong path is refused first. The fake library
 * is told how many removals to fail, and its counters and the recorded waits show the retries.
 */
#include "device/device_tree.h"

#include "device_test_support.h"

#include <gtest/gtest.h>

namespace tervane::device::testing {
namespace {

struct RemoveRow
{
    const char* name;
    int failures;
    bool removed;
    int restarts;
};

void PrintTo(const RemoveRow& row, std::ostream* os)
{
    *os << row.name;
}

class CeRemoveDirProcTest : public ::testing::TestWithParam<RemoveRow>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(state.valid());
        ASSERT_TRUE(rapi.RapiInit());
    }

    // Declared before rapi, so the state is reset before the binding starts and outlives it.
    FakeLibraryState state{FAKE_RAPI_LIBRARY};
    RecordingNotifier notifier;
    RecordingSleeper sleeper;
    TRapiFunc rapi{notifier, sleeper, FAKE_RAPI_LIBRARY, 0};
};

TEST_P(CeRemoveDirProcTest, RestartsTheConnectionBetweenRetries)
{
    state->removeDirFailures = GetParam().failures;

    EXPECT_EQ(CeRemoveDirProc("\\My Documents\\Old", rapi, sleeper), GetParam().removed);

    EXPECT_EQ(state->lastSetAttributes, ce::FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(LastPath(state), u"\\My Documents\\Old");
    // With 2 failures the third call succeeds: 3 removals, 2 restarts and waits of 2000, 2000.
    // With 4, the first call and all three retries fail.
    EXPECT_EQ(state->removeDirCalls, GetParam().restarts + 1);
    EXPECT_EQ(state->uninitCalls, GetParam().restarts);
    EXPECT_EQ(state->initCalls, GetParam().restarts);
    EXPECT_EQ(sleeper.waits, std::vector<uint32_t>(GetParam().restarts, 2000));
}

INSTANTIATE_TEST_SUITE_P(Rows, CeRemoveDirProcTest,
                         ::testing::Values(RemoveRow{"RemovedAtOnce", 0, true, 0},
                                           RemoveRow{"RemovedAfterTwoRestarts", 2, true, 2},
                                           RemoveRow{"GivesUpAfterThreeRestarts", 4, false, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// The path is 301 characters long. This test has no parameter, so it must not call GetParam().
TEST_F(CeRemoveDirProcTest, PathTheDeviceCannotTakeIsNotTried)
{
    EXPECT_FALSE(CeRemoveDirProc("\\" + std::string(300, 'a'), rapi, sleeper));
    EXPECT_EQ(state->removeDirCalls, 0);
}

} // namespace
} // namespace tervane::device::testing
