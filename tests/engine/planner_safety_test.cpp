// What the planner must never do: delete on one side because the other side could not be read,
// reach through a PC link, take an untouched PC file for a converted one, or complain about
// items the job does not cover.
#include "planner_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>

namespace tervane::engine {
namespace {

namespace fs = std::filesystem;

// Both sides and the record share this one time, so a command planned in these tests cannot come
// from a difference in times.
const ce::FILETIME kT0 = At(10, 0, 0);

class PlannerSafetyTest : public PlannerFixture, public testing::Test
{
protected:
    // "sub" with "sub\a.txt" and "sub\b.txt" on both sides, in step and recorded.
    void InStepSubfolder()
    {
        PcFolder("sub", kT0);
        CeFolder("sub", kT0);
        for (const char* name : {"sub\\a.txt", "sub\\b.txt"}) {
            // Index 3 is the backslash after "sub", so "sub\a.txt" becomes "sub/a.txt" for the PC;
            // the device and the record keep the backslash.
            PcFile(std::string(name).replace(3, 1, "/"), kT0);
            CeFile(name, kT0);
            Recorded(name, kT0);
        }
        Recorded("sub", kT0);
        // A pair outside "sub" shows that the rest of the job is still planned and recorded when
        // "sub" fails.
        PcFile("top.txt", kT0);
        CeFile("top.txt", kT0);
        Recorded("top.txt", kT0);
    }

    // The separator is part of the prefix, so "sub" covers "sub" and "sub\a.txt" but would not
    // cover "subway.txt". Searching backwards from position 0 tests the start of the name alone.
    bool CommandBelow(const std::string& folder) const
    {
        for (const TCopyCommand& command : m_job.Commands) {
            if (command.RelName == folder || command.RelName.rfind(folder + "\\", 0) == 0)
                return true;
        }
        return false;
    }

    // Sorted, because the order of the new log depends on which pass recorded an entry and when.
    std::vector<std::string> KeptNames() const
    {
        std::vector<std::string> names;
        for (const TLogData& entry : m_job.NewLog)
            names.push_back(entry.Name);
        std::sort(names.begin(), names.end());
        return names;
    }

    // Repeated kinds stay in the list, so comparing it with a list of one also proves that the
    // problem was reported once.
    std::vector<TPlanIssueKind> IssueKinds() const
    {
        std::vector<TPlanIssueKind> kinds;
        for (const TPlanIssue& issue : m_job.PlanIssues)
            kinds.push_back(issue.Kind);
        return kinds;
    }
};

// A device folder whose search fails, at once or part way, in each direction that could delete.
struct UnreadableRow
{
    const char* intent;
    // 0 is both ways, 1 to the device, 2 to the PC. Mode 0 makes a one-way job delete what its
    // source lacks.
    int32_t path;
    int32_t mode;
    size_t failAfter; // entries of "sub" visited before its search fails
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
// instead of its raw bytes.
void PrintTo(const UnreadableRow& row, std::ostream* out)
{
    *out << row.intent;
}

class UnreadableDeviceFolder : public PlannerSafetyTest,
                               public testing::WithParamInterface<UnreadableRow>
{
};

TEST_P(UnreadableDeviceFolder, PlansNothingBelowItAndKeepsItsRecord)
{
    m_job.Path = GetParam().path;
    m_job.OnewayMode = GetParam().mode;
    InStepSubfolder();
    // The count includes ".", so 2 lets the search show "." and "a.txt" and fail at "b.txt", while
    // 0 fails before anything is seen. In the second case the planner holds a partial list that
    // looks like a folder from which "b.txt" was deleted.
    m_device.FailFolder(Ce("sub"), GetParam().failAfter);

    Plan();

    EXPECT_FALSE(CommandBelow("sub"));
    ASSERT_EQ(IssueKinds(), std::vector<TPlanIssueKind>{TPlanIssueKind::UnreadableFolder});
    EXPECT_EQ(m_job.PlanIssues[0].Path, Ce("sub"));
    // The old records have to survive. In a two-way job an item without one counts as new, so a
    // later deletion on one side would be undone by a copy from the other.
    EXPECT_EQ(KeptNames(),
              (std::vector<std::string>{"sub", "sub\\a.txt", "sub\\b.txt", "top.txt"}));
}

// In both directions a PC file missing from the device's list would be deleted on the PC: two-way
// because it is recorded, to the PC because the source lacks it.
const UnreadableRow kUnreadableRows[] = {
    {"BothWaysAtOnce", 0, 0, 0},
    {"BothWaysPartWay", 0, 0, 2},
    {"SyncToPcAtOnce", 2, 0, 0},
    {"SyncToPcPartWay", 2, 0, 2},
};

INSTANTIATE_TEST_SUITE_P(Rows, UnreadableDeviceFolder, testing::ValuesIn(kUnreadableRows),
                         [](const testing::TestParamInfo<UnreadableRow>& info) {
                             // The name becomes part of the test's name, so it must be unique in
                             // the table and hold only letters, digits and underscores.
                             return std::string(info.param.intent);
                         });

TEST_F(PlannerSafetyTest, UnreadableDeviceRootLeavesTheWholeJobAlone)
{
    InStepSubfolder();
    // An unrecorded PC file would be copied to a readable device. Here it must be neither planned
    // nor recorded, which is why the two logs are compared by size.
    PcFile("new.txt", kT0);
    m_device.FailFolder(kCeRoot);

    EXPECT_EQ(Plan(), 0);
    EXPECT_EQ(IssueKinds(), std::vector<TPlanIssueKind>{TPlanIssueKind::UnreadableFolder});
    EXPECT_EQ(m_job.NewLog.size(), m_job.LastLog.size());
}

TEST_F(PlannerSafetyTest, PcFolderThatCannotBeReadLeavesTheDeviceAlone)
{
    m_job.Path = 1; // Sync to the device would delete every device file
    CeFile("a.txt", kT0);
    Recorded("a.txt", kT0);
    // The folder is never created. An empty listing and a failed one must not be confused, or
    // "a.txt" would look like a file the PC no longer has.
    m_job.PCFolder = Pc("gone");

    EXPECT_EQ(Plan(), 0);
    ASSERT_EQ(IssueKinds(), std::vector<TPlanIssueKind>{TPlanIssueKind::UnreadableFolder});
    EXPECT_EQ(m_job.PlanIssues[0].Path, Pc("gone"));
    EXPECT_FALSE(m_job.PlanIssues[0].Other.empty());
    EXPECT_EQ(KeptNames(), std::vector<std::string>{"a.txt"});
}

// A PC link or special file where the device has a file or a folder: left alone on both sides.
struct LeftAloneRow
{
    const char* intent;
    int32_t path;
    bool folder; // the PC item stands where a folder was
    // Looked at only when folder is false.
    bool fifo;   // a special file instead of a link
};

void PrintTo(const LeftAloneRow& row, std::ostream* out)
{
    *out << row.intent;
}

class PcItemLeftAlone : public PlannerSafetyTest, public testing::WithParamInterface<LeftAloneRow>
{
};

TEST_P(PcItemLeftAlone, NeitherSideIsTouchedAndItIsReportedOnce)
{
    const LeftAloneRow& row = GetParam();
    m_job.Path = row.path;
    // The link's target lies outside the job's PC folder and holds real data, so a planner that
    // followed the link would find something to compare and change.
    const std::string outside = m_temp / "outside";
    fs::create_directories(outside);
    if (row.folder) {
        test::WriteFile(outside + "/a.jpg", "pc");
        fs::create_directory_symlink(outside, Pc("photos"));
        CeFolder("photos", kT0);
        CeFile("photos\\a.jpg", kT0);
        // Neither recorded nor present behind the link: followed, the link would have this file
        // copied into the outside folder or, in a sync to the device, deleted there. It gets no
        // record either, so it is missing from the kept names below.
        CeFile("photos\\new.jpg", kT0);
        Recorded("photos", kT0);
        Recorded("photos\\a.jpg", kT0);
    } else if (row.fifo) {
        // A FIFO exists under the name but is no regular file, folder or link, so it must not pass
        // for a missing PC file, which would delete the recorded device file.
        ASSERT_EQ(::mkfifo(Pc("photos").c_str(), 0600), 0);
        CeFile("photos", kT0);
        Recorded("photos", kT0);
    } else {
        test::WriteFile(outside + "/photos", "pc");
        fs::create_symlink(outside + "/photos", Pc("photos"));
        CeFile("photos", kT0);
        Recorded("photos", kT0);
    }

    EXPECT_EQ(Plan(), 0);
    ASSERT_EQ(IssueKinds(), std::vector<TPlanIssueKind>{TPlanIssueKind::LeftAlone});
    EXPECT_EQ(m_job.PlanIssues[0].Path, Pc("photos"));
    const std::vector<std::string> kept = row.folder
                                              ? std::vector<std::string>{"photos", "photos\\a.jpg"}
                                              : std::vector<std::string>{"photos"};
    EXPECT_EQ(KeptNames(), kept);
}

const LeftAloneRow kLeftAloneRows[] = {
    {"LinkedFolderBothWays", 0, true, false},    {"LinkedFolderSyncToDevice", 1, true, false},
    {"LinkedFolderSyncToPc", 2, true, false},    {"LinkedFileBothWays", 0, false, false},
    {"LinkedFileSyncToDevice", 1, false, false}, {"SpecialFileBothWays", 0, false, true},
};

INSTANTIATE_TEST_SUITE_P(Rows, PcItemLeftAlone, testing::ValuesIn(kLeftAloneRows),
                         [](const testing::TestParamInfo<LeftAloneRow>& info) {
                             return std::string(info.param.intent);
                         });

TEST_F(PlannerSafetyTest, LinksTheJobDoesNotCoverAreNotReported)
{
    m_job.TargetFile = {"*.txt"};
    m_job.RetrieveSubdir = false;
    // The target does not exist, so the link's own name has to decide: ".jpg" is outside the
    // pattern. The folder link below is out of scope because subfolders are off.
    fs::create_symlink(m_temp / "nowhere.jpg", Pc("x.jpg"));
    fs::create_directory_symlink(m_temp.Path(), Pc("folder"));
    EXPECT_EQ(Plan(), 0);
    EXPECT_TRUE(m_job.PlanIssues.empty());
}

TEST_F(PlannerSafetyTest, OldFileSetAsideWhoseNameIsFreeGoesBackAndIsNotDeletedOnThePc)
{
    // On the PC and in the record but not under its own name on the device, "a.txt" would count as
    // deleted there. The file set aside proves otherwise, so the pair stays recorded and the
    // device file is to get its name back.
    PcFile("a.txt", kT0);
    Recorded("a.txt", kT0);
    CeFile(".a.txt.tervane-old", kT0);
    CeFile("b.txt", kT0);
    PcFile("b.txt", kT0);
    CeFile(".b.txt.tervane-old", kT0);

    EXPECT_EQ(Plan(), 0);
    ASSERT_EQ(m_job.Leftovers.size(), 2u);
    EXPECT_EQ(m_job.Leftovers[0].Path, Ce(".a.txt.tervane-old"));
    EXPECT_EQ(m_job.Leftovers[0].RestoreTo, Ce("a.txt"));
    EXPECT_EQ(m_job.Leftovers[1].Path, Ce(".b.txt.tervane-old"));
    // "b.txt" is in place on the device, so the old copy has nowhere to return to.
    EXPECT_TRUE(m_job.Leftovers[1].RestoreTo.empty());
    EXPECT_EQ(KeptNames(), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(PlannerSafetyTest, DeviceFileNamedAsAPcFileIsItsCounterpartNotAConversion)
{
    // PC ".md" pairs with device ".txt". By extension alone "notes.txt" would become "notes.md",
    // which the PC lacks; the PC file of the same name has to win. "plan.txt" has no such namesake
    // and pairs with "plan.md".
    m_job.Filters.push_back({"md2txt", "txt2md", ".md", ".txt"});
    PcFile("notes.txt", kT0);
    CeFile("notes.txt", kT0);
    Recorded("notes.txt", kT0);
    PcFile("plan.md", kT0);
    CeFile("plan.txt", kT0);
    Recorded("plan.md", kT0);

    EXPECT_EQ(Plan(), 0);
    EXPECT_EQ(KeptNames(), (std::vector<std::string>{"notes.txt", "plan.md"}));
}

// Unusable names are reported only when the job covers them.
struct CoverageRow
{
    const char* intent;
    bool onDevice;
    const char* name;
    bool reported;
};

void PrintTo(const CoverageRow& row, std::ostream* out)
{
    *out << row.intent;
}

class UnusableNameCoverage : public PlannerSafetyTest,
                             public testing::WithParamInterface<CoverageRow>
{
};

TEST_P(UnusableNameCoverage, OnlyCoveredNamesAreReported)
{
    const CoverageRow& row = GetParam();
    m_job.TargetFile = {"*.txt"};
    m_job.ExceptDir = {"\\skip"};
    // The entry is marked usable, so the planner has to notice the separator in the name itself.
    if (row.onDevice)
        m_device.AddRawEntry(kCeRoot, row.name, true);
    else
        test::WriteFile(Pc(row.name), "pc");
    Plan();
    EXPECT_EQ(m_job.PlanIssues.size(), row.reported ? 1u : 0u);
}

// A slash cannot be part of a PC name, and a backslash, though legal there, separates folders in
// the job's names. Each kind of bad name comes with ".txt" and ".jpg", so the pattern alone
// decides whether it is reported.
const CoverageRow kCoverageRows[] = {
    {"DeviceNameOutsideThePatterns", true, "a/b.jpg", false},
    {"DeviceNameInsideThePatterns", true, "a/b.txt", true},
    {"PcNameOutsideThePatterns", false, "x\\y.jpg", false},
    {"PcNameInsideThePatterns", false, "x\\y.txt", true},
    {"PcNameTheDeviceCannotHold", false, "a:b*.txt", true},
    {"PcNameTheDeviceCannotHoldOutsideThePatterns", false, "a:b*.jpg", false},
};

TEST_F(PlannerSafetyTest, PcNameTheDeviceCannotHoldIsAFailedItemUnlessItStaysOnThePc)
{
    for (const int32_t path : {0, 1, 2}) {
        // The same job is planned three times, and what an earlier direction left in its lists
        // would be counted again.
        m_job.PlanIssues.clear();
        m_job.Commands.clear();
        m_job.Path = path;
        test::WriteFile(Pc("what?.txt"), "pc");
        Plan();
        // Only a job to the PC never has to create the name on the device.
        EXPECT_EQ(m_job.PlanIssues.size(), path == 2 ? 0u : 1u) << "direction " << path;
        if (!m_job.PlanIssues.empty()) {
            EXPECT_EQ(m_job.PlanIssues[0].Kind, TPlanIssueKind::UnusableName);
            EXPECT_EQ(m_job.PlanIssues[0].Path, Pc("what?.txt"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, UnusableNameCoverage, testing::ValuesIn(kCoverageRows),
                         [](const testing::TestParamInfo<CoverageRow>& info) {
                             return std::string(info.param.intent);
                         });

} // namespace
} // namespace tervane::engine
