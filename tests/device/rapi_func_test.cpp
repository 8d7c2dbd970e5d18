/*
 * Exercises the binding that loads the device library at run time: loading, starting, restarting
 * and closing it, the messages shown on failure, the pause before forwarded calls, and the
 * defaults for pause and library path. The fixture opens the fake library and resets its state
 * before a test creates a binding on the same file, so both share one set of counters, even after
 * the binding has unloaded. Tests script the fake through state, then read the outcome from its
 * counters and from the recording notifier and sleeper. The tests of the defaults load nothing and
 * control the environment variables instead.
 */
#include "device/rapi_func.h"

#include "device_test_support.h"
#include "scoped_env.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tervane::device::testing {
namespace {

constexpr const char* kLoadFailed = "RapiFunc::failed to load rapi.dll.";
constexpr const char* kGetFunctionsFailed = "RapiFunc::failed to get functions.";
constexpr const char* kInitFailed = "RapiFunc::failed to initialize.";
constexpr const char* kReloadError = "RapiFunc::Error on Reload";

class RapiFuncTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, where state-> would go through a null
    // pointer.
    void SetUp() override { ASSERT_TRUE(state.valid()); }

    FakeLibraryState state{FAKE_RAPI_LIBRARY};
    RecordingNotifier notifier;
    RecordingSleeper sleeper;
    TempFolder temp;
};

// The library is given as a function because two of the rows need a path inside the temporary
// folder, which exists only once the fixture has been built.
struct LoadFailureRow
{
    const char* name;
    // The library to load, given the temporary folder.
    std::string (*library)(const std::filesystem::path& temp);
    const char* message;
};

std::string PartialLibrary(const std::filesystem::path&)
{
    return FAKE_RAPI_PARTIAL_LIBRARY;
}

std::string MissingFile(const std::filesystem::path& temp)
{
    return temp / "libmissing.so";
}

// The file exists and can be read, so the failure comes from its content. The temporary stream
// closes at the end of its statement, which puts the text on disk before the load.
std::string NotALibrary(const std::filesystem::path& temp)
{
    const auto path = temp / "libtext.so";
    std::ofstream(path) << "not a shared library\n";
    return path;
}

void PrintTo(const LoadFailureRow& row, std::ostream* os)
{
    *os << row.name;
}

// Adds the parameter through WithParamInterface because RapiFuncTest already derives from Test;
// TestWithParam would bring in a second Test base.
class RapiFuncLoadFailureTest : public RapiFuncTest,
                                public ::testing::WithParamInterface<LoadFailureRow>
{
};

TEST_P(RapiFuncLoadFailureTest, IsShownOnceAndLeavesTheBindingUnloaded)
{
    TRapiFunc rapi(notifier, sleeper, GetParam().library(temp.path()), 0);

    EXPECT_FALSE(rapi.RapiInit());

    // Comparing the whole list checks the number of messages as well as the text, so a message
    // shown twice would fail.
    EXPECT_EQ(notifier.shown, (std::vector<Shown>{{Icon::Error, GetParam().message}}));
    EXPECT_FALSE(rapi.IsLoaded());
    EXPECT_FALSE(rapi.LoadError().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RapiFuncLoadFailureTest,
    ::testing::Values(LoadFailureRow{"LibraryLackingOneUnusedEntryPointIsRefused", PartialLibrary,
                                     kGetFunctionsFailed},
                      LoadFailureRow{"MissingLibraryFileCannotBeLoaded", MissingFile, kLoadFailed},
                      LoadFailureRow{"FileThatIsNoLibraryCannotBeLoaded", NotALibrary,
                                     kLoadFailed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RapiFuncTest, MissingEntryPointIsNamedForTheLog)
{
    TRapiFunc rapi(notifier, sleeper, FAKE_RAPI_PARTIAL_LIBRARY, 0);
    ASSERT_FALSE(rapi.LoadRapi());
    EXPECT_NE(rapi.LoadError().find("CeCreateProcess"), std::string::npos);
}

// Loading and starting fail separately: all entry points were found, so a refused start leaves the
// library loaded, unlike the load failures above.
TEST_F(RapiFuncTest, FailedStartIsShownAndKeepsTheLibraryLoaded)
{
    state->initExResult = -1;
    TRapiFunc rapi(notifier, sleeper, FAKE_RAPI_LIBRARY, 0);

    EXPECT_FALSE(rapi.LoadRapi());

    EXPECT_EQ(notifier.shown, (std::vector<Shown>{{Icon::Error, kInitFailed}}));
    EXPECT_TRUE(rapi.IsLoaded());
}

TEST_F(RapiFuncTest, ConnectionFollowsTheDeviceWithoutStartingAgain)
{
    TRapiFunc rapi(notifier, sleeper, FAKE_RAPI_LIBRARY, 0);
    ASSERT_TRUE(rapi.RapiInit());

    // The reset state is disconnected, so a successful start does not by itself mean that a device
    // is there.
    EXPECT_FALSE(rapi.FConnect());
    state->connected = 1;
    EXPECT_TRUE(rapi.FConnect());
    EXPECT_TRUE(rapi.Connected());
    state->connected = 0;
    EXPECT_FALSE(rapi.FConnect());

    EXPECT_EQ(state->initExCalls, 1);
    EXPECT_EQ(state->initCalls, 0);
    EXPECT_TRUE(notifier.shown.empty());
}

TEST_F(RapiFuncTest, UninitStopsTheLibraryAndLaterCallsFailQuietly)
{
    // With these set the fake would report a connection and attributes 0x10, so the failing
    // answers after the close must come from the binding itself.
    state->connected = 1;
    state->attributes = 0x10;
    TRapiFunc rapi(notifier, sleeper, FAKE_RAPI_LIBRARY, 0);
    ASSERT_TRUE(rapi.RapiInit());

    rapi.RapiUninit();

    // Still readable after the binding has unloaded, because the fixture's own handle keeps the
    // library mapped.
    EXPECT_EQ(state->uninitCalls, 1);
    EXPECT_FALSE(rapi.IsLoaded());
    EXPECT_FALSE(rapi.FConnect());
    EXPECT_EQ(rapi.CeGetFileAttributes(u"\\x"), ce::INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(rapi.CeFindFirstFile(u"\\*.*", nullptr), ce::INVALID_HANDLE_VALUE);
    rapi.RapiUninit(); // a second close does nothing
    EXPECT_EQ(state->uninitCalls, 1);
}

TEST_F(RapiFuncTest, RestartReloadsAndStartsAgain)
{
    TRapiFunc rapi(notifier, sleeper, FAKE_RAPI_LIBRARY, 0);
    ASSERT_TRUE(rapi.RapiInit());

    EXPECT_TRUE(rapi.ReStart());

    EXPECT_EQ(state->uninitCalls, 1);
    // One start comes from RapiInit and the second from ReStart.
    EXPECT_EQ(state->initExCalls, 2);
    EXPECT_TRUE(rapi.IsLoaded());
    EXPECT_TRUE(notifier.shown.empty());
}

TEST_F(RapiFuncTest, RestartWhoseStartFailsShowsBothMessagesInOrder)
{
    TRapiFunc rapi(notifier, sleeper, FAKE_RAPI_LIBRARY, 0);
    ASSERT_TRUE(rapi.RapiInit());
    // Set after the first start has succeeded, so that just the restart fails.
    state->initExResult = -1;

    EXPECT_FALSE(rapi.ReStart());

    EXPECT_EQ(notifier.shown,
              (std::vector<Shown>{{Icon::Error, kInitFailed}, {Icon::Plain, kReloadError}}));
}

TEST_F(RapiFuncTest, RestartWhoseLibraryVanishedShowsBothMessagesInOrder)
{
    // A private copy, so that the file can go while the test's own handle keeps nothing alive.
    const auto copy = temp.path() / "libvanishing.so";
    // A copy at another path is loaded as a separate library with its own state, so the fixture's
    // counters see nothing of this test and the notifier is what gets checked.
    std::filesystem::copy_file(FAKE_RAPI_PLAIN_LIBRARY, copy);
    TRapiFunc rapi(notifier, sleeper, copy, 0);
    ASSERT_TRUE(rapi.RapiInit());
    // The loaded code stays mapped after its file is removed; the loss shows when ReStart unloads
    // it and looks for the path again.
    std::filesystem::remove(copy);

    EXPECT_FALSE(rapi.ReStart());

    EXPECT_EQ(notifier.shown,
              (std::vector<Shown>{{Icon::Error, kLoadFailed}, {Icon::Plain, kReloadError}}));
    EXPECT_FALSE(rapi.IsLoaded());
}

TEST_F(RapiFuncTest, EveryForwardedCallWaitsThePauseFirst)
{
    state->connected = 1;
    state->attributes = 0x21;
    TRapiFunc rapi(notifier, sleeper, FAKE_RAPI_LIBRARY, 20);
    ASSERT_TRUE(rapi.RapiInit());
    // Drops any waits from the start, leaving one entry for each of the two calls below.
    sleeper.waits.clear();

    EXPECT_TRUE(rapi.FConnect());
    EXPECT_EQ(rapi.CeGetFileAttributes(u"\\My Documents\\a.txt"), 0x21u);

    EXPECT_EQ(sleeper.waits, (std::vector<uint32_t>{20, 20}));
    EXPECT_EQ(LastPath(state), u"\\My Documents\\a.txt");
}

// A pause of 0 skips the sleeper altogether instead of asking it to sleep for 0 milliseconds.
TEST_F(RapiFuncTest, NoPauseNeverReachesTheSleeper)
{
    state->connected = 1;
    TRapiFunc rapi(notifier, sleeper, FAKE_RAPI_LIBRARY, 0);
    ASSERT_TRUE(rapi.RapiInit());

    EXPECT_TRUE(rapi.FConnect());
    rapi.CeGetFileAttributes(u"\\x");

    EXPECT_TRUE(sleeper.waits.empty());
}

struct PauseRow
{
    const char* name;
    const char* environment; // null: unset
    uint32_t expected;
};

void PrintTo(const PauseRow& row, std::ostream* os)
{
    *os << row.name;
}

class DevicePauseTest : public ::testing::TestWithParam<PauseRow>
{
};

// The setting of 35 differs from the default of 20, so falling back to the setting cannot be
// mistaken for falling back to the default.
TEST_P(DevicePauseTest, EnvironmentWinsOverTheSettingWhenItIsANumber)
{
    ScopedEnv env("TERVANE_DEVICE_PAUSE_MS", GetParam().environment);
    EXPECT_EQ(DevicePauseMs(35), GetParam().expected);
}

// The whole text has to be a number: 5ms is not read as 5, and -1 does not wrap to a huge unsigned
// pause. Zero is a valid number and wins, while empty text counts as unset.
INSTANTIATE_TEST_SUITE_P(Rows, DevicePauseTest,
                         ::testing::Values(PauseRow{"UnsetKeepsTheSetting", nullptr, 35},
                                           PauseRow{"EmptyKeepsTheSetting", "", 35},
                                           PauseRow{"ZeroTurnsThePauseOff", "0", 0},
                                           PauseRow{"NumberReplacesTheSetting", "5", 5},
                                           PauseRow{"GarbageKeepsTheSetting", "5ms", 35},
                                           PauseRow{"NegativeKeepsTheSetting", "-1", 35}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DevicePauseDefaultTest, IsTwentyMilliseconds)
{
    // Clears the variable, so a value from the environment the tests were started in cannot change
    // the result.
    ScopedEnv env("TERVANE_DEVICE_PAUSE_MS", nullptr);
    EXPECT_EQ(DevicePauseMs(), 20u);
}

// The file name decides, not the path: the last case has a folder with the simulator's name, yet
// its file is librapi.so and keeps the 20 ms pause.
TEST(DevicePauseDefaultTest, TheSimulatorNeedsNoPause)
{
    EXPECT_EQ(DefaultDevicePauseMs("/opt/tervane/bin/libtervane-devsim.so"), 0u);
    EXPECT_EQ(DefaultDevicePauseMs("libtervane-devsim.so"), 0u);
    EXPECT_EQ(DefaultDevicePauseMs("/opt/device/librapi.so"), 20u);
    EXPECT_EQ(DefaultDevicePauseMs("/opt/libtervane-devsim.so/librapi.so"), 20u);
}

TEST(DefaultRapiLibraryPathTest, EnvironmentNamesTheLibrary)
{
    ScopedEnv env("TERVANE_RAPI_LIBRARY", "/opt/device/libother.so");
    EXPECT_EQ(DefaultRapiLibraryPath(), "/opt/device/libother.so");
}

// The expected path depends on whether the simulator lies beside the running test program, so it
// is worked out here the same way and the test holds in both layouts.
TEST(DefaultRapiLibraryPathTest, OtherwiseTheSimulatorBesideTheProgramOrByName)
{
    ScopedEnv env("TERVANE_RAPI_LIBRARY", nullptr);
    const auto beside =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "libtervane-devsim.so";
    const std::string expected =
        std::filesystem::exists(beside) ? beside.string() : std::string("libtervane-devsim.so");
    EXPECT_EQ(DefaultRapiLibraryPath(), expected);
}

} // namespace
} // namespace tervane::device::testing
