// tervane-run's early ends, refusals and exit codes, and the dry run.
#include "run_fixture.h"

#include "engine/run_lock.h"

#include <csignal>

#include <ostream>

namespace tervane::integration {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// File times handed to Write, in seconds. The pair lies one hour apart, so in a two-way job it is
// plain which side is the newer one.
constexpr int64_t kOld = 1700000000;
constexpr int64_t kNew = 1700003600;

// The session log line a stopped run leaves. The tests look for it third from the end, so two more
// lines must follow it.
const std::string kForced = "-,-,Forced termination";

// Returns the tail of the log in its original order. The min keeps the start iterator inside the
// vector: of 5 lines a count of 3 gives indexes 2 to 4, while of 2 lines it gives both, so the
// result can be shorter than count.
std::vector<std::string> LastLines(const std::vector<std::string>& lines, size_t count)
{
    return {lines.end() - static_cast<std::ptrdiff_t>(std::min(count, lines.size())), lines.end()};
}

// Cuts the connection inside a copy and then repeats the run. The device already has an a.bin but
// no b.bin, which covers both an interrupted overwrite and a file whose turn had not come.
TEST_F(RunFixture, DeviceUnpluggedMidCopyEndsTheRunAsStoppedWithoutPartialFiles)
{
    AddJob("docs", 0, [](storage::JobSettings& s) { s.Path = storage::kPathPcToCe; });
    Write(Pc("docs", "a.bin"), std::string(64 * 1024, 'a'), kOld);
    Write(Pc("docs", "b.bin"), std::string(64 * 1024, 'b'), kOld);
    // One hour older than the PC file, so a.bin is due to be overwritten, and with different
    // content, so a replaced or truncated file would show.
    Write(Dev("docs", "a.bin"), "previous", kOld - 3600);

    // Each file has 65536 bytes, so a limit of 10000 falls inside the first copy. That is why
    // a.bin is the name expected in the error log.
    ProcessResult result = Run({"pda:docs"}, {{"TERVANE_DEVSIM_DISCONNECT_AFTER_BYTES", "10000"}});

    EXPECT_EQ(result.ExitCode, 3);
    EXPECT_THAT(result.Out, HasSubstr("the run was stopped"));
    EXPECT_EQ(LastLines(SessionLog(), 3)[0], kForced);
    // What the window would show is kept; the failed copy is in the job's error log.
    EXPECT_THAT(StoredStatus("docs"), testing::StartsWith("Sync Stopped"));
    EXPECT_THAT(Read(JobFile("docs", ".errorlog")), HasSubstr("a.bin"));
    // The destination keeps its old content; the interrupted copy never reached its name.
    EXPECT_EQ(Read(Dev("docs", "a.bin")), "previous");
    EXPECT_FALSE(Exists(Dev("docs", "b.bin")));

    // Plugged in again, the next run completes both copies and leaves nothing half-written.
    ASSERT_EQ(Devsim({"connect", "pda"}).ExitCode, 0);
    // The variable is set for the first run alone; with it, this run would be cut off in the same
    // way.
    ProcessResult again = Run({"pda:docs"});
    EXPECT_EQ(again.ExitCode, 0) << again.Err;
    // Lists the whole device folder rather than docs, so a temporary file left anywhere on the
    // device would break the exact match.
    EXPECT_THAT(Files(Path("device")), ElementsAre("docs/a.bin", "docs/b.bin"));
    EXPECT_EQ(Read(Dev("docs", "a.bin")), std::string(64 * 1024, 'a'));
}

// One signal to try. Name becomes the end of the test's name, Number is what is sent to the child
// process.
struct StopSignal
{
    const char* Name;
    int Number;
};

// Test names and failure messages show the row's name.
void PrintTo(const StopSignal& row, std::ostream* out)
{
    *out << row.Name;
}

class RunSignalTest : public RunFixture, public ::testing::WithParamInterface<StopSignal>
{
};

// The signal arrives after the first command: the run ends as a stopped run.
TEST_P(RunSignalTest, SignalStopsTheRun)
{
    AddJob("docs", 0, [](storage::JobSettings& s) { s.Path = storage::kPathPcToCe; });
    constexpr int kFiles = 40;
    // Counting from 100 gives names of equal length, f100.txt to f139.txt, so their text order is
    // also their number order.
    for (int i = 0; i < kFiles; ++i)
        Write(Pc("docs", "f" + std::to_string(100 + i) + ".txt"), std::string(100, 'x'), kOld);
    // A real pause before each device call keeps the run busy long enough to be interrupted.
    ChildProcess child(RunProgram(), {"pda:docs"}, Env({{"TERVANE_DEVICE_PAUSE_MS", "20"}}));
    ASSERT_TRUE(child.Started());
    std::string line;
    // Blocks until the run has reported a finished copy. A signal sent earlier could arrive before
    // any work was done, and the test would no longer cover a run stopped halfway.
    ASSERT_TRUE(child.ReadLine(line)); // the first executed command
    EXPECT_THAT(line, HasSubstr("Success of the copy"));
    child.Signal(GetParam().Number);
    ProcessResult result = child.Wait();

    EXPECT_EQ(result.ExitCode, 3) << result.Out << result.Err;
    const auto log = SessionLog();
    EXPECT_EQ(LastLines(log, 3)[0], kForced);
    EXPECT_THAT(result.Out, HasSubstr("Sync Stopped"));
    const auto copied = Files(Dev("docs"));
    EXPECT_LT(copied.size(), static_cast<size_t>(kFiles));
    // However many copies were finished, each name present must hold all 100 bytes; a half-written
    // file under any name fails here.
    for (const std::string& name : copied) {
        EXPECT_EQ(Read(Dev("docs", name)), std::string(100, 'x')) << name;
    }
    // The job's status says what the terminal said; its record is left as it was.
    EXPECT_THAT(StoredStatus("docs"), testing::StartsWith("Sync Stopped"));
    // This was the job's first run, so "left as it was" means empty, even though some files did
    // reach the device.
    EXPECT_TRUE(LastRecord("docs").empty());
}

// The last argument turns each row into a test name suffix, which GoogleTest requires to be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Signals, RunSignalTest,
                         ::testing::Values(StopSignal{"Interrupt", SIGINT},
                                           StopSignal{"Terminate", SIGTERM}),
                         [](const auto& info) { return std::string(info.param.Name); });

// One file on the PC alone, one on the device alone and one on both with the PC newer give three
// planned commands.
TEST_F(RunFixture, DryRunPrintsThePlanAndChangesNothing)
{
    AddJob("docs", 0);
    Write(Pc("docs", "pc.txt"), "pc", kOld);
    Write(Dev("docs", "dev.txt"), "dev", kOld);
    Write(Pc("docs", "both.txt"), "newer", kNew);
    Write(Dev("docs", "both.txt"), "older", kOld);
    // Taken after the files are written and before the run, so anything the dry run created, a log
    // included, would make the two listings differ.
    const auto before = TreeListing(m_root.string());

    ProcessResult result = Run({"--dry-run", "pda:docs"});

    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    // Compared as a whole, so the order is part of the check: the copy to the PC comes before
    // those to the device. The PC path stands first in each line, whatever the direction.
    EXPECT_EQ(result.Out, "job docs: 3 command(s)\n"
                          "ckCopyToPC\t" +
                              Pc("docs", "dev.txt") + "\t\\docs\\dev.txt\n" + "ckCopyToCE\t" +
                              Pc("docs", "both.txt") + "\t\\docs\\both.txt\n" + "ckCopyToCE\t" +
                              Pc("docs", "pc.txt") + "\t\\docs\\pc.txt\n");
    EXPECT_EQ(TreeListing(m_root.string()), before);
}

TEST_F(RunFixture, DryRunPlansANameTheDeviceCannotHoldAsAFailedItem)
{
    AddJob("docs", 0);
    Write(Pc("docs", "a:b*.txt"), "pc", kOld);
    Write(Pc("docs", "fine.txt"), "pc", kOld);

    ProcessResult result = Run({"--dry-run", "pda:docs"});

    // The refused name alone makes the exit code 1, though a dry run executes nothing. The plan
    // still lists fine.txt and counts one command, while the refusal goes to the error output.
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Out, "job docs: 1 command(s)\nckCopyToCE\t" + Pc("docs", "fine.txt") +
                              "\t\\docs\\fine.txt\n");
    EXPECT_THAT(result.Err, HasSubstr(Pc("docs", "a:b*.txt") + ": Invalid Filename."));
}

// One refused command line: what to pass, whether to unplug the device first, and the exit code
// and part of the error text to expect.
struct ExitCase
{
    const char* Name;
    std::vector<std::string> Args;
    bool Disconnect;
    int ExitCode;
    const char* Message;
};

// Test names and failure messages show the row's name.
void PrintTo(const ExitCase& row, std::ostream* out)
{
    *out << row.Name;
}

class RunExitCodeTest : public RunFixture, public ::testing::WithParamInterface<ExitCase>
{
};

TEST_P(RunExitCodeTest, RefusalsEndWithTheirCode)
{
    AddJob("docs", 0);
    // Makes a second device known by giving it a folder under data. The job is created for the
    // usual device first and its file is then moved, so the folder must exist before the rename.
    fs::create_directories(Path("data/other"));
    AddJob("elsewhere", 0);
    fs::rename(JobFile("elsewhere"), Path("data/other/elsewhere.jobdat"));
    if (GetParam().Disconnect) {
        ASSERT_EQ(Devsim({"disconnect"}).ExitCode, 0);
    }

    ProcessResult result = Run(GetParam().Args);

    EXPECT_EQ(result.ExitCode, GetParam().ExitCode) << result.Err;
    EXPECT_THAT(result.Err, HasSubstr(GetParam().Message));
    // A refusal comes before the session log is started, so no log file may appear.
    EXPECT_FALSE(Exists(Path("data/tervane.log")));
}

// Code 2 covers what is wrong with the command line or the names in it, code 3 a device that is
// absent or not the one asked for. The row for "other" gets as far as the connection check because
// that device has a folder; "nobody" has none.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunExitCodeTest,
    ::testing::Values(
        ExitCase{"NothingToRun", {}, false, 2, "usage:"},
        ExitCase{"UnknownOption", {"--fast", "pda:docs"}, false, 2, "unknown option --fast"},
        ExitCase{"JobWithoutDevice", {"docs"}, false, 2, "expected DEVICE:JOB"},
        ExitCase{"UnknownDevice", {"nobody:docs"}, false, 2, "unknown device 'nobody'"},
        ExitCase{"UnknownJob", {"pda:nothing"}, false, 2, "unknown job 'nothing'"},
        ExitCase{"NotConnected", {"pda:docs"}, true, 3, "no device is connected"},
        ExitCase{"OtherDeviceConnected",
                 {"other:elsewhere"},
                 false,
                 3,
                 "the connected device is 'pda'"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(RunFixture, SecondRunIsRefusedWhileOneIsActive)
{
    AddJob("docs", 0);
    Write(Pc("docs", "a.txt"), "alpha", kOld);
    // The test process itself holds the lock on the same data folder, so the started program meets
    // it as another active run.
    engine::RunLock held;
    ASSERT_EQ(held.Acquire(Path("data")), engine::RunLockResult::Acquired);

    ProcessResult refused = Run({"pda:docs"});

    EXPECT_EQ(refused.ExitCode, 4);
    EXPECT_THAT(refused.Err, HasSubstr("another run is active"));
    EXPECT_FALSE(Exists(Dev("docs", "a.txt")));
    EXPECT_FALSE(Exists(Path("data/tervane.log")));

    // Released by hand because the next run must succeed while held is still in scope.
    held.Release();
    EXPECT_EQ(Run({"pda:docs"}).ExitCode, 0);
    EXPECT_TRUE(Exists(Dev("docs", "a.txt")));
}

TEST_F(RunFixture, QuietRunPrintsNothing)
{
    AddJob("docs", 0);
    Write(Pc("docs", "a.txt"), "alpha", kOld);

    ProcessResult result = Run({"--quiet", "pda:docs"});

    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_THAT(result.Out, IsEmpty());
    EXPECT_THAT(result.Err, IsEmpty());
    // Silence alone could also mean that nothing ran; the copied file shows that the job was done.
    EXPECT_TRUE(Exists(Dev("docs", "a.txt")));
}

} // namespace
} // namespace tervane::integration
