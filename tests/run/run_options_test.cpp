#include "run/run_options.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tervane::run {
namespace {

struct ParseCase
{
    const char* Name;
    std::vector<std::string> Args;
    bool Ok;
    // Target, Device and Job are compared only when Ok is true; a rejected row ends once the error
    // text is known to be non-empty.
    RunTarget Target;
    std::string Device;
    std::string Job;
};

// Test names and failure messages show the row's name.
void PrintTo(const ParseCase& row, std::ostream* out)
{
    *out << row.Name;
}

class ParseRunOptionsTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseRunOptionsTest, ReadsTheTarget)
{
    RunOptions options;
    std::string error;
    ASSERT_EQ(ParseRunOptions(GetParam().Args, options, error), GetParam().Ok) << error;
    if (!GetParam().Ok) {
        EXPECT_FALSE(error.empty());
        return;
    }
    EXPECT_EQ(options.Target, GetParam().Target);
    EXPECT_EQ(options.Device, GetParam().Device);
    EXPECT_EQ(options.Job, GetParam().Job);
}

// The last colon separates the device from the job, so a:b:Docs gives device a:b and job Docs.
// After a bare -- an argument that starts with a dash counts as a target, which is how -pda:x
// becomes device -pda and job x.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseRunOptionsTest,
    ::testing::Values(
        ParseCase{"OneJob", {"pda:Docs"}, true, RunTarget::OneJob, "pda", "Docs"},
        ParseCase{"DeviceNameWithColonSplitsAtTheLast",
                  {"a:b:Docs"},
                  true,
                  RunTarget::OneJob,
                  "a:b",
                  "Docs"},
        ParseCase{"AllJobs", {"--all", "pda"}, true, RunTarget::AllJobs, "pda", ""},
        ParseCase{"Automatic", {"pda", "--auto"}, true, RunTarget::Automatic, "pda", ""},
        ParseCase{"DashDashEndsOptions", {"--", "-pda:x"}, true, RunTarget::OneJob, "-pda", "x"},
        ParseCase{"NoColon", {"pda"}, false, RunTarget::OneJob, "", ""},
        ParseCase{"EmptyJob", {"pda:"}, false, RunTarget::OneJob, "", ""},
        ParseCase{"EmptyDevice", {":Docs"}, false, RunTarget::OneJob, "", ""},
        ParseCase{"AllAndAuto", {"--all", "--auto", "pda"}, false, RunTarget::OneJob, "", ""},
        ParseCase{"TwoTargets", {"a:b", "c:d"}, false, RunTarget::OneJob, "", ""},
        ParseCase{"Nothing", {}, false, RunTarget::OneJob, "", ""},
        ParseCase{"UnknownOption", {"--fast", "a:b"}, false, RunTarget::OneJob, "", ""},
        ParseCase{"DataDirWithoutValue", {"a:b", "--data-dir"}, false, RunTarget::OneJob, "", ""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(RunOptionsTest, FlagsAndDataDirInBothSpellings)
{
    RunOptions options;
    std::string error;
    ASSERT_TRUE(ParseRunOptions({"--dry-run", "--yes", "--quiet", "--data-dir", "/d", "a:b"},
                                options, error));
    EXPECT_TRUE(options.DryRun);
    EXPECT_TRUE(options.Yes);
    EXPECT_TRUE(options.Quiet);
    EXPECT_EQ(options.DataDir, "/d");
    // Parses into the same options object without clearing it here. DryRun must come back as
    // false, so the parser may not keep values from an earlier call.
    ASSERT_TRUE(ParseRunOptions({"--data-dir=/e", "a:b"}, options, error));
    EXPECT_EQ(options.DataDir, "/e");
    EXPECT_FALSE(options.DryRun);
}

TEST(RunOptionsTest, OnlyItsOwnOptionAllowsMassDeletion)
{
    RunOptions options;
    std::string error;
    // Answering questions in advance with --yes must not switch on mass deletion as well.
    ASSERT_TRUE(ParseRunOptions({"--yes", "a:b"}, options, error));
    EXPECT_FALSE(options.AllowMassDelete);
    ASSERT_TRUE(ParseRunOptions({"--allow-mass-delete", "a:b"}, options, error));
    EXPECT_TRUE(options.AllowMassDelete);
}

TEST(RunOptionsTest, HelpNeedsNoTarget)
{
    RunOptions options;
    std::string error;
    ASSERT_TRUE(ParseRunOptions({"--help"}, options, error));
    EXPECT_TRUE(options.Help);
}

} // namespace
} // namespace tervane::run
