// tervane-run keeping folders in step: both ways, Copy and Move styles, failures and the
// question before a job.
#include "run_fixture.h"

#include "engine/records.h"

namespace tervane::integration {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr int64_t kOld = 1700000000;
constexpr int64_t kNew = 1700003600; // one hour later

// Three runs in a row: the first fills both sides, the second carries one change each way and a
// deletion, and the third must find nothing left to do.
TEST_F(RunFixture, TwoWayFirstSyncThenAChangeOnEachSide)
{
    AddJob("docs", 0);
    Write(Pc("docs", "pc.txt"), "from the PC", kOld);
    Write(Dev("docs", "sub/dev.txt"), "from the device", kOld);
    // It has to reach the device in the first run. Only then does its later absence on the PC mean
    // a deletion rather than a new file on the device.
    Write(Pc("docs", "gone.txt"), "to be deleted", kOld);

    ProcessResult first = Run({"pda:docs"});
    ASSERT_EQ(first.ExitCode, 0) << first.Err;
    EXPECT_THAT(Files(Pc("docs")), ElementsAre("gone.txt", "pc.txt", "sub/dev.txt"));
    EXPECT_THAT(Files(Dev("docs")), ElementsAre("gone.txt", "pc.txt", "sub/dev.txt"));
    EXPECT_EQ(Read(Pc("docs", "sub/dev.txt")), "from the device");

    // A newer file on each side, and a deletion on the PC.
    Write(Pc("docs", "pc.txt"), "changed on the PC", kNew);
    Write(Dev("docs", "sub/dev.txt"), "changed on the device", kNew);
    fs::remove(Pc("docs", "gone.txt"));

    ProcessResult second = Run({"pda:docs"});
    ASSERT_EQ(second.ExitCode, 0) << second.Err;
    EXPECT_EQ(Read(Dev("docs", "pc.txt")), "changed on the PC");
    EXPECT_EQ(Read(Pc("docs", "sub/dev.txt")), "changed on the device");
    EXPECT_FALSE(Exists(Dev("docs", "gone.txt")));
    // One copy to the device (pc.txt), one to the PC (sub/dev.txt) and one deletion on the device
    // (gone.txt).
    EXPECT_THAT(second.Out, HasSubstr("3 command(s) executed, 0 failed"));

    ProcessResult third = Run({"pda:docs"});
    EXPECT_EQ(third.ExitCode, 0);
    EXPECT_THAT(third.Out, HasSubstr("0 command(s) executed"));
    EXPECT_THAT(StoredStatus("docs"), HasSubstr("Complete"));
}

TEST_F(RunFixture, CopyStyleAddsAndOverwritesButNeverDeletes)
{
    AddJob("docs", 0, [](storage::JobSettings& s) {
        s.Path = storage::kPathPcToCe;
        s.OnewayMode = storage::kOnewayCopy;
    });
    Write(Pc("docs", "a.txt"), "new", kNew);
    Write(Dev("docs", "a.txt"), "old", kOld);
    Write(Dev("docs", "device-only.txt"), "stays", kOld);

    ProcessResult result = Run({"pda:docs"});

    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(Read(Dev("docs", "a.txt")), "new");
    EXPECT_EQ(Read(Dev("docs", "device-only.txt")), "stays");
    // The job runs from the PC to the device, so device-only.txt must not be brought back either.
    EXPECT_THAT(Files(Pc("docs")), ElementsAre("a.txt"));
}

TEST_F(RunFixture, MoveStyleEmptiesTheSource)
{
    AddJob("docs", 0, [](storage::JobSettings& s) {
        s.Path = storage::kPathPcToCe;
        s.OnewayMode = storage::kOnewayMove;
    });
    Write(Pc("docs", "a.txt"), "alpha", kOld);
    // Two folder levels, so the move also has to clear away the folders it leaves empty.
    Write(Pc("docs", "deep/er/b.txt"), "beta", kOld);

    ProcessResult result = Run({"pda:docs"});

    ASSERT_EQ(result.ExitCode, 0) << result.Out << result.Err;
    EXPECT_THAT(Files(Dev("docs")), ElementsAre("a.txt", "deep/er/b.txt"));
    EXPECT_EQ(Read(Dev("docs", "deep/er/b.txt")), "beta");
    // Folders count as content for is_empty, so a leftover deep or deep/er fails here. The job's
    // own folder must remain, since is_empty throws on a missing path.
    EXPECT_TRUE(fs::is_empty(Pc("docs")));
}

TEST_F(RunFixture, FailedCopyIsLoggedWithItsReasonAndRecordedAtCalendarZero)
{
    AddJob("docs", 0, [](storage::JobSettings& s) { s.Path = storage::kPathCeToPc; });
    Write(Dev("docs", "a.txt"), "alpha", kOld);

    // The fault is set for this run only; the retry below runs without it.
    ProcessResult result = Run({"pda:docs"}, {{"TERVANE_DEVSIM_FAIL_OPEN", "1"}});

    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_FALSE(Exists(Pc("docs", "a.txt")));
    // Equality with the whole file means exactly one entry, ended by a carriage return and a line
    // feed.
    EXPECT_EQ(Read(JobFile("docs", ".errorlog")), "\\docs\\a.txt : Failed to open(CE)\r\n");
    EXPECT_THAT(result.Out, HasSubstr("error log: " + JobFile("docs", ".errorlog")));
    EXPECT_THAT(result.Out, HasSubstr("'docs','\\docs\\a.txt -->> " + Pc("docs", "a.txt") +
                                      "','Failed to open(CE)'"));
    // The failed item still gets a record, but with calendar zero as its time. That differs from
    // the file's real time, kOld, which is how the retry comes to see it as changed.
    const auto record = LastRecord("docs");
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(engine::FileTimeToU64(record[0].Time), engine::kCalendarZeroFileTime);
    EXPECT_THAT(StoredStatus("docs"), HasSubstr("1 item(s) failed"));

    // The next run sees the item as changed and copies it.
    ProcessResult retry = Run({"pda:docs"});
    EXPECT_EQ(retry.ExitCode, 0) << retry.Err;
    EXPECT_EQ(Read(Pc("docs", "a.txt")), "alpha");
    // A run without failures leaves no error log, so the one from the failed run must be gone.
    EXPECT_FALSE(Exists(JobFile("docs", ".errorlog")));
}

TEST_F(RunFixture, DeclinedQuestionKeepsTheLastRecord)
{
    AddJob("docs", 0, [](storage::JobSettings& s) { s.DialogImmediatelyBefore = true; });
    Write(Pc("docs", "a.txt"), "alpha", kOld);
    // Answers the question with yes, so that there is a record and a status for the declined run
    // to leave alone.
    ASSERT_EQ(Run({"--yes", "pda:docs"}).ExitCode, 0);
    // Read between the two runs: later, the declined run could already have altered what it is
    // compared with.
    const std::string record = Read(JobFile("docs", ".lastrecord"));
    const std::string status = StoredStatus("docs");
    Write(Pc("docs", "a.txt"), "changed", kNew);

    // No terminal to ask on: the answer is no, and the run says it did not do the job.
    ProcessResult result = Run({"pda:docs"});

    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_THAT(result.Err, HasSubstr("The job 'docs' has 1 item(s) to be processed."));
    EXPECT_THAT(result.Err, HasSubstr("1 job(s) skipped"));
    EXPECT_EQ(Read(Dev("docs", "a.txt")), "alpha");
    // If the record took in the new time without the copy being made, the next run could take the
    // change for already done.
    EXPECT_EQ(Read(JobFile("docs", ".lastrecord")), record);
    EXPECT_EQ(StoredStatus("docs"), status);
}

// The first job is sound and would copy a.txt; the fault lies in the second. That a.txt stays off
// the device shows that all jobs are checked before one starts.
TEST_F(RunFixture, MissingDeviceRecycleFolderEndsTheRunBeforeAnyJob)
{
    AddJob("first", 0, [](storage::JobSettings& s) { s.Path = storage::kPathPcToCe; });
    Write(Pc("first", "a.txt"), "alpha", kOld);
    AddJob("second", 1, [](storage::JobSettings& s) {
        s.CeRecycle = true;
        s.CeRecycleFolder = "\\Recycled";
    });

    ProcessResult result = Run({"--all", "pda"});

    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_THAT(result.Err, HasSubstr("There is no virtual recycle bin on the CE device."));
    EXPECT_FALSE(Exists(Dev("first", "a.txt")));
    const auto log = SessionLog();
    // The exact count also guards the index below: the reason is the third of five lines, and no
    // line for a processed item may be among them.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[2], "-,-,There is no virtual recycle bin on the CE device.");
}

TEST_F(RunFixture, AllJobsRunInListOrder)
{
    // Created in the opposite order to the list positions 2 and 1, so running jobs as they were
    // created would fail.
    AddJob("late", 2, [](storage::JobSettings& s) { s.Path = storage::kPathPcToCe; });
    AddJob("early", 1, [](storage::JobSettings& s) { s.Path = storage::kPathPcToCe; });
    Write(Pc("late", "x.txt"), "x", kOld);
    Write(Pc("early", "y.txt"), "y", kOld);

    ProcessResult result = Run({"--all", "pda"});

    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const size_t early = result.Out.find("'early'");
    const size_t late = result.Out.find("'late'");
    ASSERT_NE(early, std::string::npos);
    // npos is the largest size_t, so without this check a missing 'late' would pass the comparison
    // below.
    ASSERT_NE(late, std::string::npos);
    EXPECT_LT(early, late);
}

} // namespace
} // namespace tervane::integration
