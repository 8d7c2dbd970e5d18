// A version 1 device that cannot take a file's time: every copy keeps the time the device gave
// it. The runs still converge, the PC's times stay as they were, and an edit on the PC is a
// plain change of the PC.
#include "run_fixture.h"
#include "storage/device_times_file.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tervane::integration {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr int64_t kOld = 1700000000;
constexpr int64_t kNew = 1700003600;

struct OwnTimesCase
{
    const char* Name;
    int32_t Path;
    int32_t OnewayMode;
};

void PrintTo(const OwnTimesCase& row, std::ostream* out)
{
    *out << row.Name;
}

int64_t Mtime(const std::string& path)
{
    struct stat info
    {
    };
    ::stat(path.c_str(), &info);
    return static_cast<int64_t>(info.st_mtim.tv_sec);
}

class WireOwnTimesTest : public RunFixture, public ::testing::WithParamInterface<OwnTimesCase>
{
protected:
    bool OverWire() const override { return true; }
    std::vector<std::string> DeviceOptions() const override { return {"--rapi", "1"}; }

    // The library's trial of version 1's set-time call is left off: the device cannot take a
    // file's time.
    ProcessResult RunJob() { return Run({"pda:docs"}, {{"TERVANE_RAPI_V1_FILE_TIMES", "0"}}); }
};

TEST_P(WireOwnTimesTest, RunsConvergeAndKeepThePcTimes)
{
    AddJob("docs", 0, [](storage::JobSettings& s) {
        s.Path = GetParam().Path;
        s.OnewayMode = GetParam().OnewayMode;
    });
    Write(Pc("docs", "a.txt"), "alpha", kOld);
    Write(Pc("docs", "sub/b.txt"), "beta", kOld);
    if (GetParam().Path == storage::kPathBoth)
        Write(Dev("docs", "c.txt"), "gamma", kOld);

    ProcessResult first = RunJob();
    ASSERT_EQ(first.ExitCode, 0) << first.Out << first.Err;
    ASSERT_NE(Mtime(Dev("docs", "a.txt")), kOld) << "the device took the PC's time";
    // Where the pairs are kept: a two-way job's record, a one-way job's own file.
    const bool twoWay = GetParam().Path == storage::kPathBoth;
    EXPECT_EQ(Exists(JobFile("docs", ".devtimes")), !twoWay);
    std::vector<storage::TLogData> record = LastRecord("docs");
    if (!twoWay) {
        record.clear();
        storage::TRecordPair pair;
        ASSERT_TRUE(storage::ReadDeviceTimes(JobFile("docs"), record, pair));
    }
    const auto a = std::find_if(record.begin(), record.end(),
                                [](const storage::TLogData& e) { return e.Name == "a.txt"; });
    ASSERT_NE(a, record.end());
    EXPECT_TRUE(a->HasCeTime());

    // An edit on the PC after the first run, to a content of the same size.
    Write(Pc("docs", "a.txt"), "alphA", kNew);
    const std::vector<std::string> pcTree = TreeListing(Pc("docs"));

    ProcessResult second = RunJob();
    EXPECT_EQ(second.ExitCode, 0) << second.Out << second.Err; // 5 would be a conflict
    EXPECT_THAT(second.Out, HasSubstr("1 command(s) executed, 0 failed"));
    EXPECT_EQ(Read(Dev("docs", "a.txt")), "alphA");

    ProcessResult third = RunJob();
    EXPECT_EQ(third.ExitCode, 0) << third.Out << third.Err;
    EXPECT_THAT(third.Out, HasSubstr("0 command(s) executed"));

    EXPECT_EQ(TreeListing(Pc("docs")), pcTree);
    EXPECT_EQ(Files(Pc("docs")), Files(Dev("docs")));
    for (const std::string& name : Files(Pc("docs"))) {
        EXPECT_EQ(Read(Pc("docs", name)), Read(Dev("docs", name))) << name;
    }
    EXPECT_THAT(Files(Pc("docs")), Not(::testing::Contains(HasSubstr("conflict"))));
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, WireOwnTimesTest,
    ::testing::Values(OwnTimesCase{"TwoWay", storage::kPathBoth, storage::kOnewaySync},
                      OwnTimesCase{"OneWaySync", storage::kPathPcToCe, storage::kOnewaySync}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace tervane::integration
