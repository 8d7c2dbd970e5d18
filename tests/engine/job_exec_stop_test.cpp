// The run's early ends (stop, unplugged device, missing folders) and the question before a job.
#include "job_exec_fixture.h"

#include "engine/run_lock.h"

#include <ostream>

namespace tervane::engine::test {
namespace {

using ::testing::ElementsAre;

// The log line that marks a run ended early; the tests for other endings check that it is absent.
const std::string kForced = "-,-,Forced termination";
const std::string kTime = "[ NOW]";
const std::string kEnd = "[-SessionEnd-]";

// The last three lines of the session log.
std::vector<std::string> Tail(const std::vector<std::string>& lines, size_t count = 3)
{
    // The min keeps the start iterator inside the vector when the log has fewer lines than asked
    // for; an empty log gives an empty result.
    return {lines.end() - static_cast<std::ptrdiff_t>(std::min(count, lines.size())), lines.end()};
}

// Two commands are planned and the device goes away inside the first. The copy of a.bin must fail,
// and b.bin must not be tried.
TEST_F(JobExecTest, DeviceUnpluggedDuringACopyFailsItAndStopsBeforeTheNext)
{
    AddJob("docs", [](storage::JobSettings& s) { s.Path = storage::kPathPcToCe; });
    WriteFile(PcDir("docs") + "/a.bin", std::string(4096, 'a'));
    WriteFile(PcDir("docs") + "/b.bin", std::string(4096, 'b'));
    // The limit of 1000 bytes lies inside the 4096 bytes of a.bin, so the connection breaks in the
    // middle of that copy.
    m_device->Inject("TERVANE_DEVSIM_DISCONNECT_AFTER_BYTES", "1000");

    const RunSummary summary = Run();

    EXPECT_EQ(m_observer.LastStatus(0), "Sync Stopped NOW");
    const auto log = SessionLog();
    // Six lines are the session start, its time, the line for a.bin and the three closing lines,
    // which leaves no room for a line about b.bin.
    ASSERT_EQ(log.size(), 6u);
    // Searching backwards from position 0 can match just at the start, so this is a prefix test.
    // The failure text after the prefix is left open, and the next check rules out the success
    // text.
    EXPECT_EQ(log[2].rfind("'docs','" + PcDir("docs") + "/a.bin -->> \\docs\\a.bin','", 0), 0u);
    EXPECT_NE(log[2],
              "'docs','" + PcDir("docs") + "/a.bin -->> \\docs\\a.bin','Success of the copy'");
    EXPECT_THAT(Tail(log), ElementsAre(kForced, kTime, kEnd));
    // The part of a.bin that was already sent must not stay behind as if it were a whole file.
    EXPECT_FALSE(Exists(DevDir("docs") + "/a.bin"));
    EXPECT_FALSE(Exists(DevDir("docs") + "/b.bin"));
    EXPECT_FALSE(Exists(JobFile("docs", ".lastrecord"))); // the job was not done
    EXPECT_TRUE(summary.Forced);
    // A command counts as executed once it was tried, even if it failed.
    EXPECT_EQ(summary.CommandsExecuted, 1);
    // The status the window showed is kept, and the failed copy is in the job's error log.
    EXPECT_EQ(storage::IniFile(JobFile("docs", ".jobdat")).ReadStr("JobData", "LastStatus", ""),
              "Sync Stopped NOW");
    EXPECT_NE(ReadFile(JobFile("docs", ".errorlog")).find(PcDir("docs") + "/a.bin"),
              std::string::npos);
}

// The job docs has a single command, so no later command of that job can notice the lost device.
// The run has to notice it before it goes on to notes.
TEST_F(JobExecTest, DeviceUnpluggedDuringTheLastCopyOfAJobStopsTheRunThere)
{
    AddJob("docs", [](storage::JobSettings& s) { s.Path = storage::kPathPcToCe; });
    WriteFile(PcDir("docs") + "/a.bin", std::string(4096, 'a'));
    AddJob("notes", [](storage::JobSettings& s) { s.Path = storage::kPathPcToCe; });
    WriteFile(PcDir("notes") + "/n.txt", "note");
    m_device->Inject("TERVANE_DEVSIM_DISCONNECT_AFTER_BYTES", "1000");

    const RunSummary summary = Run();

    EXPECT_EQ(m_observer.LastStatus(0), "Sync Stopped NOW");
    // The next job is not attempted: it keeps its planning status.
    EXPECT_EQ(m_observer.LastStatus(1).find("There is no"), std::string::npos);
    EXPECT_EQ(m_observer.LastStatus(1).find("Sync Stopped"), std::string::npos);
    EXPECT_THAT(Tail(SessionLog()), ElementsAre(kForced, kTime, kEnd));
    EXPECT_FALSE(Exists(JobFile("docs", ".lastrecord")));
    EXPECT_TRUE(summary.Forced);
    // Just the broken copy is counted; the copy planned for notes was not started.
    EXPECT_EQ(summary.CommandsExecuted, 1);
}

// The executor is built by hand because the stop request has to arrive between its construction
// and Start. It must survive Start and end the run before a command is executed.
TEST_F(JobExecTest, StopBeforePlanningEndsTheRunAsStoppedAtTheFirstJob)
{
    AddJob("docs", [](storage::JobSettings& s) { s.Path = storage::kPathPcToCe; });
    WriteFile(PcDir("docs") + "/a.txt", "alpha");
    AddJob("second");
    m_observer.OnInitProgress = [] { ADD_FAILURE() << "execution must not start"; };
    system::FolderRecycleBin recycleBin(m_temp / "trash");
    JobExecOptions options;
    options.DeviceFolder = DeviceFolder();
    options.DataDir = DataDir();
    options.SessionLogPath = m_temp / "data/tervane.log";
    // A fixed time text lets the status and log lines be compared literally.
    options.Now = [] { return std::string(kNow); };
    TJobExec exec(std::move(options), m_device->Api(), m_sleeper, recycleBin, m_observer);

    // The device pass sees the request at once; the check after it ends the run.
    exec.Terminate();
    // An assertion, so that the test does not go on to wait for a run that did not start.
    ASSERT_EQ(exec.Start(), StartResult::Started);
    exec.WaitFor();

    EXPECT_EQ(m_observer.LastStatus(0), "Sync Stopped NOW");
    // The stop is shown on the first job's row, and the second job gets no status text at all, not
    // even one from planning.
    EXPECT_TRUE(m_observer.Statuses[1].empty());
    EXPECT_EQ(storage::IniFile(JobFile("docs", ".jobdat")).ReadStr("JobData", "LastStatus", ""),
              "Sync Stopped NOW");
    EXPECT_FALSE(Exists(JobFile("docs", ".errorlog"))); // nothing failed
    EXPECT_THAT(Tail(SessionLog()), ElementsAre(kForced, kTime, kEnd));
    EXPECT_FALSE(Exists(DevDir("docs") + "/a.txt"));
    EXPECT_TRUE(exec.Summary().Forced);
}

// One way in which the device recycle folder can be unusable, with the message the user must see
// for it.
struct RecycleProblem
{
    const char* Name;
    bool FolderIsAFile;
    // The same text is expected in the status box and, behind the "-,-," prefix, in the session
    // log.
    const char* Message;
};

// Test names and failure messages show the row's name.
void PrintTo(const RecycleProblem& row, std::ostream* out)
{
    *out << row.Name;
}

class JobExecRecycleTest : public JobExecTest, public ::testing::WithParamInterface<RecycleProblem>
{
};

// The second job's device recycle folder is wrong: the run ends while planning, no job runs.
TEST_P(JobExecRecycleTest, RunEndsBeforeAnyJob)
{
    // This job is sound and has a file to copy, so a missing copy shows that the fault in the
    // second job ended the whole run.
    AddJob("first", [](storage::JobSettings& s) { s.Path = storage::kPathPcToCe; });
    WriteFile(PcDir("first") + "/a.txt", "alpha");
    AddJob("second", [](storage::JobSettings& s) {
        s.CeRecycle = true;
        s.CeRecycleFolder = "\\Recycle";
    });
    // In the other row nothing is created, so the folder is simply missing.
    if (GetParam().FolderIsAFile)
        WriteFile(m_device->Host("Recycle"), "not a folder");

    const RunSummary summary = Run();

    EXPECT_THAT(m_observer.StatusBoxes, ElementsAre(GetParam().Message));
    // The whole log is compared, which also shows that the forced termination line is absent: this
    // ending is reported by its own summary flag.
    EXPECT_THAT(SessionLog(), ElementsAre("[-SessionStart-]", kTime,
                                          std::string("-,-,") + GetParam().Message, kTime, kEnd));
    EXPECT_FALSE(Exists(DevDir("first") + "/a.txt"));
    EXPECT_FALSE(Exists(JobFile("first", ".lastrecord")));
    EXPECT_TRUE(summary.RecycleFolderProblem);
    EXPECT_FALSE(summary.Forced);
}

INSTANTIATE_TEST_SUITE_P(
    Problems, JobExecRecycleTest,
    ::testing::Values(
        RecycleProblem{"Missing", false, "There is no virtual recycle bin on the CE device."},
        RecycleProblem{"NotAFolder", true,
                       "The virtual recycle bin selected on the device is not a directory."}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(JobExecTest, PcFolderGoneBeforeItsJobRunsEndsTheRunAsStopped)
{
    AddJob("first", [](storage::JobSettings& s) { s.Path = storage::kPathPcToCe; });
    WriteFile(PcDir("first") + "/a.txt", "alpha");
    AddJob("second");
    // The hook runs after planning and before the first command. If the folder were gone earlier,
    // loading would leave out this one job and the run would go on to the next.
    m_observer.OnInitProgress = [&] { std::filesystem::remove_all(PcDir("first")); };

    const RunSummary summary = Run();

    EXPECT_EQ(m_observer.LastStatus(0), "There is no PC folder. NOW");
    EXPECT_THAT(Tail(SessionLog()), ElementsAre(kForced, kTime, kEnd));
    // The second job has nothing to copy, but it would still have written a record if it had run.
    EXPECT_FALSE(Exists(JobFile("second", ".lastrecord")));
    EXPECT_TRUE(summary.Forced);
}

// Both folders are empty, so the setting alone must not raise a question.
TEST_F(JobExecTest, NoQuestionForAJobWithoutCommands)
{
    AddJob("docs", [](storage::JobSettings& s) { s.DialogImmediatelyBefore = true; });

    Run();

    EXPECT_TRUE(m_observer.Questions.empty());
    EXPECT_EQ(m_observer.LastStatus(0), "Complete NOW");
}

TEST_F(JobExecTest, DecliningOneOfThreeJobsSkipsItEntirely)
{
    for (const char* name : {"one", "two", "three"}) {
        AddJob(name, [&](storage::JobSettings& s) {
            s.Path = storage::kPathPcToCe;
            s.DialogImmediatelyBefore = std::string(name) == "two";
        });
        WriteFile(PcDir(name) + "/a.txt", name);
    }
    // A job that runs without failures removes its old error log, so finding this text unchanged
    // shows that a declined job is left untouched.
    WriteFile(JobFile("two", ".errorlog"), "kept\r\n");
    m_observer.OnPause = [](PauseAnswer& answer) {
        answer.Accepted = false;
        answer.DialogOpen = false;
    };

    const RunSummary summary = Run();

    EXPECT_THAT(m_observer.Questions, ElementsAre("two:1"));
    // The declined job keeps the status that planning gave it.
    EXPECT_EQ(m_observer.LastStatus(1), "1 item(s) found. NOW");
    EXPECT_FALSE(Exists(DevDir("two") + "/a.txt"));
    EXPECT_FALSE(Exists(JobFile("two", ".lastrecord")));
    EXPECT_EQ(ReadFile(JobFile("two", ".errorlog")), "kept\r\n");
    EXPECT_EQ(m_observer.LastStatus(2), "Complete NOW");
    EXPECT_TRUE(Exists(DevDir("three") + "/a.txt"));
    // Job one took two steps (its command and its record); the skipped job adds 1 + 1.
    EXPECT_THAT(m_observer.PositionsSet, ElementsAre(4));
    // Three jobs with one command each make six steps. Job one brings the position to 2, the skip
    // sets it to 4, and job three ends it at 6.
    EXPECT_EQ(m_observer.ProgressPosition, m_observer.ProgressMax);
    EXPECT_EQ(summary.JobsDeclined, 1);
}

// What happens at the third poll while the question is still open.
enum class WhileAsking
{
    Accept,
    Stop,
    Unplug
};

struct QuestionCase
{
    const char* Name;
    WhileAsking Action;
    bool Executed;
    bool Stopped;
    // How often the run itself has to close the question; this is needed when the device goes away
    // under it.
    int Closes;
};

// Test names and failure messages show the row's name.
void PrintTo(const QuestionCase& row, std::ostream* out)
{
    *out << row.Name;
}

class JobExecQuestionTest : public JobExecTest, public ::testing::WithParamInterface<QuestionCase>
{
};

// The question stays open for three polls; then the user answers, the run is stopped, or the
// device goes away.
TEST_P(JobExecQuestionTest, OpenQuestionIsPolledEvery100Ms)
{
    AddJob("docs", [](storage::JobSettings& s) {
        s.Path = storage::kPathPcToCe;
        s.DialogImmediatelyBefore = true;
    });
    WriteFile(PcDir("docs") + "/a.txt", "alpha");
    m_observer.OnPause = nullptr; // leave it open
    std::vector<uint32_t> polls;
    // The sleeper is called by the waiting run, so this hook can count the polls and act for the
    // user without real time passing.
    m_sleeper.OnSleep = [&](uint32_t ms) {
        // Sleeps outside the question are ignored, so that polls holds just the waits of the open
        // question.
        if (m_observer.OpenAnswer == nullptr)
            return;
        polls.push_back(ms);
        if (polls.size() < 3)
            return;
        switch (GetParam().Action) {
        case WhileAsking::Accept:
            // Accepted must be set along with the closing of the dialog, because a closed dialog
            // that was not accepted means the job is declined.
            m_observer.OpenAnswer->Accepted = true;
            m_observer.OpenAnswer->DialogOpen = false;
            break;
        case WhileAsking::Stop:
            m_exec->Terminate();
            break;
        case WhileAsking::Unplug:
            m_device->Tool("disconnect");
            break;
        }
    };

    const RunSummary summary = Run();

    // Exactly three entries also show that the wait ends right after the action, with no further
    // poll.
    EXPECT_THAT(polls, ElementsAre(100, 100, 100));
    EXPECT_EQ(Exists(DevDir("docs") + "/a.txt"), GetParam().Executed);
    EXPECT_EQ(summary.Forced, GetParam().Stopped);
    EXPECT_EQ(m_observer.PauseCloses, GetParam().Closes);
    EXPECT_EQ(m_observer.LastStatus(0), GetParam().Stopped ? "Sync Stopped NOW" : "Complete NOW");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, JobExecQuestionTest,
    ::testing::Values(QuestionCase{"UserGoesOn", WhileAsking::Accept, true, false, 0},
                      QuestionCase{"StopEndsTheWait", WhileAsking::Stop, false, true, 0},
                      QuestionCase{"UnpluggedDeviceClosesTheQuestion", WhileAsking::Unplug, false,
                                   true, 1}),
    [](const auto& info) { return std::string(info.param.Name); });

// The test plays the front end: it takes the hand-off, lets one poll interval pass and then
// delivers the converted file.
TEST_F(JobExecTest, ConversionIsHandedToTheFrontEndAndAwaitedInHalfSeconds)
{
    AddJob("docs", [](storage::JobSettings& s) {
        s.Path = storage::kPathPcToCe;
        s.UseFilter = true;
        s.ControlFilterMessage = true;
        // The entry turns .md into .txt, and its third field is the filter id that the hand-off
        // must carry.
        s.Filters = {storage::FormatFilterEntry({".md", ".txt", "{MD-TO-TXT}", ""})};
    });
    WriteFile(PcDir("docs") + "/note.md", "# note");
    ConversionHandOff* pending = nullptr;
    m_observer.OnConversion = [&](ConversionHandOff& handOff) {
        EXPECT_EQ(handOff.FilterId, "{MD-TO-TXT}");
        EXPECT_TRUE(handOff.QuietMessages);
        // The job's ControlFilterMessage setting reaches the front end under this name.
        pending = &handOff;
    };
    uint64_t waited = 0;
    m_sleeper.OnSleep = [&](uint32_t ms) {
        if (pending == nullptr)
            return;
        // Adds up the sleeps, so the test holds whether the run waits for one poll interval in one
        // piece or in slices.
        waited += ms;
        if (waited < HandOffConverter::kPollMs)
            return;
        // The file is written before Done is set, since the run goes on with the result once it
        // sees Done. The pointer is then dropped so that later sleeps do not touch the hand-off
        // again.
        WriteFile(pending->Dest, "note");
        pending->Succeeded = true;
        pending->Done = true;
        pending = nullptr;
    };

    Run();

    ASSERT_EQ(m_observer.Conversions.size(), 1u);
    EXPECT_EQ(waited, HandOffConverter::kPollMs);
    EXPECT_EQ(ReadFile(DevDir("docs") + "/note.txt"), "note");
    EXPECT_EQ(m_observer.LastStatus(0), "Complete NOW");
}

TEST_F(JobExecTest, SecondRunOnTheSameDataDirectoryIsRefused)
{
    std::filesystem::create_directories(DataDir());
    RunLock held;
    // The test holds the lock in place of a first run, so the executor below meets a data
    // directory already in use.
    ASSERT_EQ(held.Acquire(DataDir()), RunLockResult::Acquired);
    system::FolderRecycleBin recycleBin(m_temp / "trash");
    JobExecOptions options;
    options.DeviceFolder = DeviceFolder();
    options.DataDir = DataDir();
    options.SessionLogPath = m_temp / "data/tervane.log";
    TJobExec exec(std::move(options), m_device->Api(), m_sleeper, recycleBin, m_observer);

    EXPECT_EQ(exec.Start(), StartResult::Busy);
    // A refused start must not even create the session log, which belongs to the run that holds
    // the lock.
    EXPECT_FALSE(Exists(m_temp / "data/tervane.log"));

    held.Release();
    // The same executor can be started again after a refusal.
    EXPECT_EQ(exec.Start(), StartResult::Started);
    exec.WaitFor();
    // One end is reported, for the run that started; the refused start reports none.
    EXPECT_EQ(m_observer.Ends, 1);
    // The lock is free again once the run has ended.
    EXPECT_EQ(held.Acquire(DataDir()), RunLockResult::Acquired);
}

} // namespace
} // namespace tervane::engine::test
