// The run: its session frame, status texts, last records and error logs, and which jobs a run
// takes.
#include "job_exec_fixture.h"

#include <ostream>

namespace tervane::engine::test {
namespace {

using ::testing::ElementsAre;

const std::string kStart = "[-SessionStart-]";
const std::string kTime = "[ NOW]";
const std::string kEnd = "[-SessionEnd-]";

// With no jobs, the log is just the two markers with the start time and the end time between them.
TEST_F(JobExecTest, EmptyJobListWritesOnlyTheSessionFrame)
{
    const RunSummary summary = Run();

    EXPECT_THAT(SessionLog(), ElementsAre(kStart, kTime, kTime, kEnd));
    // The last stage is still reached, although there is no record to save.
    EXPECT_EQ(m_observer.ProgressLabel, "Saving Last Record");
    EXPECT_EQ(m_observer.Ends, 1);
    EXPECT_TRUE(summary.Ended);
    EXPECT_FALSE(summary.Forced);
}

TEST_F(JobExecTest, JobWithNothingToDoIsCompleteAndRewritesItsRecord)
{
    AddJob("docs");
    // An error log left from an earlier run, which a run without failures must remove.
    WriteFile(JobFile("docs", ".errorlog"), "old failure\r\n");

    Run();

    // The full list of status texts in order: planning starts, planning ends, the job is done.
    EXPECT_THAT(m_observer.Statuses[0],
                ElementsAre("Searching changed parts", "No changed file. NOW", "Complete NOW"));
    std::vector<TLogData> record;
    storage::TRecordPair pair;
    storage::ReadLastLog(record, storage::IniFile(JobFile("docs", ".jobdat")), &pair);
    EXPECT_TRUE(record.empty());
    // An empty record could also mean that nothing was written. The stored folder pair shows that
    // the record was rewritten.
    EXPECT_EQ(pair.PCFolder, PcDir("docs"));
    EXPECT_FALSE(Exists(JobFile("docs", ".errorlog")));
    EXPECT_EQ(StoredStatus("docs"), "Complete NOW");
}

TEST_F(JobExecTest, ExecutedCommandsAreCountedLoggedAndRecorded)
{
    AddJob("docs", [](storage::JobSettings& s) { s.Path = storage::kPathPcToCe; });
    WriteFile(PcDir("docs") + "/a.txt", "alpha");
    // A fixed time, so that the time in the record can be checked below.
    SetTime(PcDir("docs") + "/a.txt", At(10, 0, 0));

    const RunSummary summary = Run();

    EXPECT_THAT(m_observer.Statuses[0],
                ElementsAre("Searching changed parts", "1 item(s) found. NOW",
                            "1/1 item Synchronizing", "Complete NOW"));
    EXPECT_EQ(ReadFile(DevDir("docs") + "/a.txt"), "alpha");
    // The PC path keeps its forward slashes, while the device path is written with backslashes
    // from the device root.
    const std::string line =
        "'docs','" + PcDir("docs") + "/a.txt -->> \\docs\\a.txt','Success of the copy'";
    EXPECT_THAT(SessionLog(), ElementsAre(kStart, kTime, line, kTime, kEnd));
    // The front end receives the same text as the session log.
    EXPECT_THAT(m_observer.CommandLines, ElementsAre(line));
    const auto record = LastRecord("docs");
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(record[0].Name, "a.txt");
    EXPECT_TRUE(SameTime(record[0].Time, At(10, 0, 0)));
    EXPECT_EQ(m_observer.ProgressMax, 2); // one job and one command
    EXPECT_EQ(m_observer.ProgressPosition, 2);
    EXPECT_EQ(summary.CommandsExecuted, 1);
    EXPECT_EQ(summary.CommandsFailed, 0);
}

// A failed item stays in the record, but with a time that marks it as not synchronised.
// DecideBothPresent treats such an entry as no record, so the item is decided afresh.
TEST_F(JobExecTest, FailedCommandsAreLinkedLoggedAndRecordedAtCalendarZero)
{
    AddJob("docs", [](storage::JobSettings& s) {
        s.Path = storage::kPathCeToPc;
        s.OnewayMode = storage::kOnewayCopy;
    });
    WriteFile(DevDir("docs") + "/a.txt", "alpha");
    WriteFile(DevDir("docs") + "/b.txt", "beta");
    // The first and second open on the device fail, which hits both files.
    m_device->Inject("TERVANE_DEVSIM_FAIL_OPEN", "1,2");

    const RunSummary summary = Run();

    EXPECT_EQ(m_observer.LastStatus(0), "<A HREF=\"file:///error\">2 item(s) failed</A> NOW");
    // The stored status is the shown one, link included.
    EXPECT_EQ(StoredStatus("docs"), m_observer.LastStatus(0));
    // One line for each failed item, each ended with a carriage return and a line feed.
    EXPECT_EQ(ReadFile(JobFile("docs", ".errorlog")),
              "\\docs\\a.txt : Failed to open(CE)\r\n\\docs\\b.txt : Failed to open(CE)\r\n");
    const auto record = LastRecord("docs");
    ASSERT_EQ(record.size(), 2u);
    for (const auto& entry : record)
        EXPECT_EQ(FileTimeToU64(entry.Time), kCalendarZeroFileTime) << entry.Name;
    EXPECT_FALSE(Exists(PcDir("docs") + "/a.txt"));
    EXPECT_EQ(summary.CommandsFailed, 2);
    EXPECT_THAT(summary.ErrorLogs, ElementsAre(JobFile("docs", ".errorlog")));
}

// With the detail view on, the rows, their completion and the file label are reported too.
TEST_F(JobExecTest, DetailViewFollowsEveryItemWhenShown)
{
    AddJob("docs", [](storage::JobSettings& s) { s.Path = storage::kPathPcToCe; });
    WriteFile(PcDir("docs") + "/a.txt", "alpha");

    Run({}, true);

    EXPECT_EQ(m_observer.DetailClears, 1);
    EXPECT_THAT(m_observer.DetailRows, ElementsAre("a.txt"));
    EXPECT_THAT(m_observer.DoneRows, ElementsAre(0));
    // Planning adds a status with the running count of items, which the run without the detail
    // view does not show.
    EXPECT_EQ(m_observer.Statuses[0].at(1), "Searching changed parts (1)");
    EXPECT_EQ(m_observer.DetailCloses, 1);
    // The label is cleared at the end, so no file name stays on display.
    EXPECT_EQ(m_observer.FileLabels.back(), "");
}

// One way to make a job impossible to load. Break receives the job's settings and the device root
// as a folder on the host.
struct LoadingProblem
{
    const char* Name;
    std::function<void(storage::JobSettings&, const std::string& devRoot)> Break;
    // Without the time, which the test appends.
    const char* Status;
};

// Test names and failure messages show the row's name.
void PrintTo(const LoadingProblem& row, std::ostream* out)
{
    *out << row.Name;
}

class JobExecLoadingTest : public JobExecTest, public ::testing::WithParamInterface<LoadingProblem>
{
};

// A job that cannot be loaded is left out with its reason on its own row; the run goes on.
TEST_P(JobExecLoadingTest, JobIsLeftOutWithItsReasonOnItsOwnRow)
{
    // A sound job on row 0, so that the broken one is on row 1 and its effect on its neighbour can
    // be seen.
    AddJob("first", [](storage::JobSettings& s) { s.Path = storage::kPathPcToCe; });
    WriteFile(PcDir("first") + "/a.txt", "alpha");
    const std::string devRoot = m_device->Host("");
    AddJob("broken", [&](storage::JobSettings& s) { GetParam().Break(s, devRoot); });

    const RunSummary summary = Run();

    // The reason is the single status of this row, so planning did not begin for this job.
    EXPECT_THAT(m_observer.Statuses[1], ElementsAre(std::string(GetParam().Status) + kNow));
    EXPECT_EQ(m_observer.LastStatus(0), "Complete NOW");
    EXPECT_FALSE(Exists(JobFile("broken", ".lastrecord")));
    // A job left out while loading counts as a problem and not as executed.
    EXPECT_EQ(summary.JobsExecuted, 1);
    EXPECT_EQ(summary.JobsWithProblems, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Problems, JobExecLoadingTest,
    ::testing::Values(LoadingProblem{"PcFolderEmpty", [](auto& s, auto&) { s.PCFolder.clear(); },
                                     "Please specify the folder to be used on the PC side of the "
                                     "synchronization."},
                      LoadingProblem{"PcFolderMissing",
                                     [](auto& s, auto&) { s.PCFolder += "-gone"; },
                                     "There is no PC folder."},
                      LoadingProblem{"CeFolderMissing",
                                     [](auto& s, auto&) { s.CeFolder = "\\gone"; },
                                     "There is no CE folder."},
                      LoadingProblem{"CeFolderIsAFile",
                                     [](auto& s, const std::string& root) {
                                         // The folder setting points at a plain file, so the path
                                         // exists but is not a directory.
                                         WriteFile(root + "/plain", "x");
                                         s.CeFolder = "\\plain";
                                     },
                                     "The specified folder on the CE device is not a directory."}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(JobExecTest, MissingJobFileIsReportedInABoxAndSkipped)
{
    AddJob("docs");
    // Put in front of docs without creating a job file. This moves docs to row 1, so a row number
    // that skipped the missing job would show up in the status check.
    m_observer.Captions.insert(m_observer.Captions.begin(), "ghost");

    const RunSummary summary = Run();

    EXPECT_THAT(m_observer.StatusBoxes, ElementsAre("ghost No Data File NOW"));
    EXPECT_EQ(m_observer.LastStatus(1), "Complete NOW");
    EXPECT_EQ(summary.JobsExecuted, 1);
}

TEST_F(JobExecTest, BrokenConversionEntryIsReportedAndSkipped)
{
    AddJob("docs", [](storage::JobSettings& s) {
        s.UseFilter = true;
        // This text cannot be split into the fields of a conversion entry. The entry is dropped
        // with a message, and the job runs without it.
        s.Filters = {"no separators here"};
    });

    Run();

    EXPECT_THAT(m_observer.ErrorBoxes,
                ElementsAre("Filter-setting has broken. One Setting is deleted."));
    EXPECT_EQ(m_observer.LastStatus(0), "Complete NOW");
}

// A kind of run with its selection, and the jobs it is expected to take.
struct TakingPart
{
    const char* Name;
    int RunKind;
    // Rows count from zero, so {2} means the third job.
    std::vector<int> SelectedRows;
    bool FirstAutomaticRun;
    std::vector<bool> Ran; // per job: every check, first run only, by hand only
};

// Test names and failure messages show the row's name.
void PrintTo(const TakingPart& row, std::ostream* out)
{
    *out << row.Name;
}

class JobExecSelectionTest : public JobExecTest, public ::testing::WithParamInterface<TakingPart>
{
};

// The jobs have nothing to copy, but a job that runs writes its record even then. The presence of
// the record file therefore tells whether the run took the job.
TEST_P(JobExecSelectionTest, RunTakesTheJobsItsKindAndTheirTimingsSay)
{
    // The order must match the entries of Ran, since both are read with the same index.
    const int timings[] = {storage::kTimingEveryCheck, storage::kTimingFirstRunOnly,
                           storage::kTimingManualOnly};
    for (int i = 0; i < 3; ++i)
        AddJob("job" + std::to_string(i),
               [&](storage::JobSettings& s) { s.SyncTiming = timings[i]; });

    JobSelection selection;
    selection.RunKind = GetParam().RunKind;
    selection.SelectedRows = GetParam().SelectedRows;
    selection.FirstAutomaticRun = GetParam().FirstAutomaticRun;
    Run(selection);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Exists(JobFile("job" + std::to_string(i), ".lastrecord")),
                  GetParam().Ran[static_cast<size_t>(i)])
            << "job" << i;
    // The end is reported once, even when the selection leaves no job to run.
    EXPECT_EQ(m_observer.Ends, 1);
}

// The row with {2} picks the job that is run by hand, so an explicit selection also goes past the
// timings. An empty selection takes nothing rather than everything.
INSTANTIATE_TEST_SUITE_P(
    Kinds, JobExecSelectionTest,
    ::testing::Values(
        TakingPart{"AutomaticFirstRunTakesEveryCheckAndFirstRunJobs",
                   kRunAutomatic,
                   {},
                   true,
                   {true, true, false}},
        TakingPart{"LaterAutomaticRunTakesOnlyEveryCheckJobs",
                   kRunAutomatic,
                   {},
                   false,
                   {true, false, false}},
        TakingPart{"AllJobsIgnoresTimings", kRunAll, {}, false, {true, true, true}},
        TakingPart{"SelectedRowsOnly", kRunSelected, {2}, false, {false, false, true}},
        TakingPart{
            "SelectedWithoutRowsLoadsNothing", kRunSelected, {}, false, {false, false, false}}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace tervane::engine::test
