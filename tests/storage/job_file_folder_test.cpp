/*
 * Checks the operations on a folder of job files: listing, renaming, deleting, pasting, saving the
 * order, and two writers sharing one job file. The tests build real files in a temporary folder,
 * call the storage functions and compare the names and contents left on disk with what is
 * expected. A job is a .jobdat file plus companions with the same base name (.lastrecord,
 * .errorlog, .devtimes), so the rename and delete tests ask what happens to the whole group,
 * including when one step fails halfway.
 */
#include "storage/job_folder.h"

#include "storage/ini_file.h"
#include "storage/last_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace tervane::storage {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Gives each test its own temporary root holding an empty Device folder, so files of one test
// cannot show up in the listing of another. The helpers take an empty folder argument to mean this
// Device folder.
class JobFolderTest : public ::testing::Test
{
protected:
    JobFolderTest()
    {
        // mkdtemp needs the six trailing X characters and overwrites them in place, so the pattern
        // must be a writable string. After the call the same string holds the real path.
        std::string pattern = (fs::temp_directory_path() / "tervane-jobs-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_root = pattern;
        fs::create_directory(m_root / "Device");
        m_device = (m_root / "Device").string();
    }
    ~JobFolderTest() override
    {
        // The overload with an error code does not throw when a file cannot be removed, which
        // matters in a destructor.
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    std::string PathOf(const std::string& fileName, const std::string& folder = {}) const
    {
        return ((folder.empty() ? fs::path(m_device) : fs::path(folder)) / fileName).string();
    }
    void Put(const std::string& fileName, const std::string& bytes,
             const std::string& folder = {}) const
    {
        std::ofstream(PathOf(fileName, folder), std::ios::binary) << bytes;
    }
    std::string Get(const std::string& fileName, const std::string& folder = {}) const
    {
        // Binary mode keeps line ends as stored. A missing file reads as an empty string, just
        // like an empty one, so tests check presence with Listing.
        std::ifstream in(PathOf(fileName, folder), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // A job file with a status, a last-record marker and the given index.
    void PutJob(const std::string& name, int index = 0, const std::string& folder = {}) const
    {
        // LastStatus and BinData mark a job that has already run. The paste tests rely on both
        // being set here, because a pasted copy has to lose them.
        IniFile job(PathOf(name + ".jobdat", folder));
        job.WriteStr("JobData", "PCFolder", "/pc/" + name);
        job.WriteStr("JobData", "CeFolder", "\\" + name);
        job.WriteInt("JobData", "Index", index);
        job.WriteStr("JobData", "LastStatus", "Complete");
        job.WriteBool("LastLogData", "BinData", true);
    }
    Strings Listing(const std::string& folder = {}) const
    {
        // Directory iteration has no defined order, so the names are sorted bytewise, which puts
        // capitals before small letters. Expected lists must be written in that order. Folders are
        // listed too, which the tests with a folder in the way depend on.
        Strings names;
        for (const auto& entry : fs::directory_iterator(folder.empty() ? m_device : folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_root;
    std::string m_device;
};

TEST_F(JobFolderTest, ListsEveryJobFileSortedByIndex)
{
    // The files are written in the index order 1, 2, 0, so the order of creation is not the
    // expected result.
    PutJob("Second", 1);
    PutJob("Third", 2);
    PutJob("First", 0);
    // None of the next four may be listed: another extension, the extension in capitals, a
    // companion file, and a folder whose name ends in .jobdat.
    Put("notes.txt", "[JobData]\r\n");
    Put("Upper.JOBDAT", "[JobData]\r\n");
    Put("First.lastrecord", "");
    fs::create_directory(PathOf("Folder.jobdat"));

    const std::vector<JobData> jobs = ListDeviceJobs(m_device);
    Strings names;
    for (const JobData& job : jobs)
        names.push_back(job.Name);
    EXPECT_EQ(names, (Strings{"First", "Second", "Third"}));
    EXPECT_EQ(jobs[1].PCFolder, "/pc/Second");
    EXPECT_EQ(jobs[1].CeFolder, "\\Second");
    EXPECT_EQ(jobs[1].LastStatus, "Complete");
    EXPECT_EQ(jobs[1].Index, 1);
}

TEST_F(JobFolderTest, JobsWithEmptyFoldersAreStillListed)
{
    // An empty file still counts as a job: its folders read as empty strings and its absent status
    // reads as "-". A folder that does not exist gives an empty list and no error.
    Put("Empty.jobdat", "");
    const std::vector<JobData> jobs = ListDeviceJobs(m_device);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].PCFolder, "");
    EXPECT_EQ(jobs[0].CeFolder, "");
    EXPECT_EQ(jobs[0].LastStatus, "-");
    EXPECT_TRUE(ListDeviceJobs(PathOf("missing")).empty());
}

// One row of the rename test. The expected names must be in the sorted order that Listing returns.
struct RenameCase
{
    const char* intent;
    Strings companions; // extensions present under the old name
    Strings expected;   // the folder afterwards
};

class JobFolderRenameTest : public JobFolderTest, public ::testing::WithParamInterface<RenameCase>
{
};

TEST_P(JobFolderRenameTest, CompanionsTravelWithTheJob)
{
    PutJob("Reports");
    // Each companion holds its own extension as content, so a mix-up between two companions during
    // the rename shows when the contents are read back below.
    for (const std::string& extension : GetParam().companions)
        Put("Reports" + extension, extension);

    ASSERT_EQ(RenameJobFiles(m_device, "Reports", "Reports2"), RenameJobResult::Ok);
    EXPECT_EQ(Listing(), GetParam().expected);
    for (const std::string& extension : GetParam().companions)
        EXPECT_EQ(Get("Reports2" + extension), extension);
    // The job file must arrive with its contents: status and record marker survive a rename,
    // unlike a paste.
    const IniFile job(PathOf("Reports2.jobdat"));
    EXPECT_EQ(job.ReadStr("JobData", "LastStatus", ""), "Complete");
    EXPECT_TRUE(job.ReadBool("LastLogData", "BinData", false));
}

// The last argument builds the test names. GoogleTest accepts no spaces in them, so "last record
// only" becomes "last_record_only". The cast to unsigned char is needed because isalnum is
// undefined for negative values.
INSTANTIATE_TEST_SUITE_P(
    Companions, JobFolderRenameTest,
    ::testing::Values(
        RenameCase{"none", {}, {"Reports2.jobdat"}},
        RenameCase{"last record only", {".lastrecord"}, {"Reports2.jobdat", "Reports2.lastrecord"}},
        RenameCase{"both", {".lastrecord", ".errorlog"},
                   {"Reports2.errorlog", "Reports2.jobdat", "Reports2.lastrecord"}},
        RenameCase{"kept device times", {".lastrecord", ".devtimes"},
                   {"Reports2.devtimes", "Reports2.jobdat", "Reports2.lastrecord"}}),
    [](const auto& info) {
        std::string name = info.param.intent;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST_F(JobFolderTest, CaseOnlyRenameKeepsTheFileAsSpelled)
{
    PutJob("Reports");
    Put("Reports.lastrecord", "record");
    // Names that differ only in case count as the same job. The call reports Ok, yet both files
    // keep the old spelling.
    EXPECT_EQ(RenameJobFiles(m_device, "Reports", "REPORTS"), RenameJobResult::Ok);
    EXPECT_EQ(Listing(), (Strings{"Reports.jobdat", "Reports.lastrecord"}));
}

TEST_F(JobFolderTest, RenamedJobNeverTakesOverAStaleRecord)
{
    PutJob("Reports");
    Put("Reports.errorlog", "own log");
    // Leftovers of an earlier job sit under the new name. Reports has no last record, so the stale
    // one must be deleted; otherwise the renamed job would take it for its own. The stale error
    // log is replaced by the job's own.
    Put("Reports2.lastrecord", "stale record");
    Put("Reports2.errorlog", "stale log");
    ASSERT_EQ(RenameJobFiles(m_device, "Reports", "Reports2"), RenameJobResult::Ok);
    EXPECT_EQ(Listing(), (Strings{"Reports2.errorlog", "Reports2.jobdat"}));
    EXPECT_EQ(Get("Reports2.errorlog"), "own log");
}

TEST_F(JobFolderTest, FailedCompanionMoveRenamesNothing)
{
    PutJob("Reports");
    Put("Reports.lastrecord", "record");
    Put("Reports.errorlog", "log");
    // A folder in the way of the error log cannot be replaced by a file.
    fs::create_directories(PathOf("Reports2.errorlog") + "/inside");

    // The last record could be moved although the error log cannot. Whatever the order of the
    // moves, it must end up under the old name again, since a job separated from its record would
    // lose its sync history.
    EXPECT_EQ(RenameJobFiles(m_device, "Reports", "Reports2"),
              RenameJobResult::CompanionMoveFailed);
    EXPECT_EQ(Listing(), (Strings{"Reports.errorlog", "Reports.jobdat", "Reports.lastrecord",
                                  "Reports2.errorlog"}));
    EXPECT_EQ(Get("Reports.lastrecord"), "record");
}

TEST_F(JobFolderTest, RenameNeverReplacesAnotherJobFile)
{
    PutJob("Reports");
    Put("Reports.lastrecord", "record");
    Put("Other.jobdat", "other");
    // The target job file exists, so the rename fails at the job file itself. Other.jobdat keeps
    // its bytes, and the last record of Reports is still under its old name.
    EXPECT_EQ(RenameJobFiles(m_device, "Reports", "Other"), RenameJobResult::JobFileMoveFailed);
    EXPECT_EQ(Get("Other.jobdat"), "other");
    EXPECT_EQ(Listing(), (Strings{"Other.jobdat", "Reports.jobdat", "Reports.lastrecord"}));
}

TEST_F(JobFolderTest, DeleteRemovesTheJobAndWhicheverCompanionsExist)
{
    PutJob("Reports");
    Put("Reports.errorlog", "log");
    Put("Reports.devtimes", "times");
    PutJob("Keep");
    EXPECT_TRUE(DeleteJobFiles(m_device, "Reports"));
    EXPECT_EQ(Listing(), Strings{"Keep.jobdat"});
    // Deleting a job that is already gone counts as success: the result tells whether anything is
    // left, not whether anything was removed.
    EXPECT_TRUE(DeleteJobFiles(m_device, "Reports"));
}

TEST_F(JobFolderTest, DeleteReportsWhatItCouldNotRemove)
{
    PutJob("Reports");
    // A folder with something inside stands where the error log would be and cannot be removed as
    // a file. The job file is deleted all the same, and the result is false.
    fs::create_directories(PathOf("Reports.errorlog") + "/inside");
    EXPECT_FALSE(DeleteJobFiles(m_device, "Reports"));
    EXPECT_EQ(Listing(), Strings{"Reports.errorlog"});
}

TEST_F(JobFolderTest, PasteIntoAnotherDeviceKeepsTheNameAndStartsWithoutRecord)
{
    const std::string other = (m_root / "Other").string();
    fs::create_directory(other);
    PutJob("Reports", 4, other);
    Put("Reports.lastrecord", "record", other);

    std::string pasted;
    // The copy keeps its folders and its index 4, but the status goes back to "-" and the BinData
    // key is gone. The last record is not copied, so the new job must not claim to have one. The
    // source file stays as it was.
    ASSERT_TRUE(PasteJobFile(PathOf("Reports.jobdat", other), m_device, pasted));
    EXPECT_EQ(pasted, "Reports");
    EXPECT_EQ(Listing(), Strings{"Reports.jobdat"});
    const IniFile job(PathOf("Reports.jobdat"));
    EXPECT_EQ(job.ReadStr("JobData", "LastStatus", ""), "-");
    EXPECT_FALSE(job.Check("LastLogData", "BinData"));
    EXPECT_EQ(job.ReadStr("JobData", "PCFolder", ""), "/pc/Reports");
    EXPECT_EQ(job.ReadInt("JobData", "Index", 0), 4);
    EXPECT_EQ(IniFile(PathOf("Reports.jobdat", other)).ReadStr("JobData", "LastStatus", ""),
              "Complete");
}

TEST_F(JobFolderTest, PasteIntoTheSameDeviceChoosesAFreeName)
{
    PutJob("Reports");
    // This leftover differs in case and has no job file, but it still blocks the name "Reports
    // (2)". The first paste therefore takes (3), and the second takes (4) because (3) now exists.
    Put("reports (2).LASTRECORD", "stale record of another name");

    std::string first, second;
    ASSERT_TRUE(PasteJobFile(PathOf("Reports.jobdat"), m_device, first));
    ASSERT_TRUE(PasteJobFile(PathOf("Reports.jobdat"), m_device, second));
    EXPECT_EQ(first, "Reports (3)");
    EXPECT_EQ(second, "Reports (4)");
    EXPECT_EQ(IniFile(PathOf(second + ".jobdat")).ReadStr("JobData", "LastStatus", ""), "-");
    EXPECT_EQ(IniFile(PathOf("Reports.jobdat")).ReadStr("JobData", "LastStatus", ""), "Complete");
}

TEST_F(JobFolderTest, FailedPasteLeavesNothingBehind)
{
    // The output name must stay untouched on failure, so it starts with a value that no paste
    // would produce.
    std::string pasted = "unchanged";
    EXPECT_FALSE(PasteJobFile(PathOf("Missing.jobdat"), m_device, pasted));
    EXPECT_FALSE(PasteJobFile(PathOf("Missing.jobdat"), PathOf("no-such-device"), pasted));
    PutJob("Reports");
    EXPECT_FALSE(PasteJobFile(PathOf("Reports.jobdat"), PathOf("no-such-device"), pasted));
    EXPECT_EQ(pasted, "unchanged");
    EXPECT_EQ(Listing(), Strings{"Reports.jobdat"});
}

TEST_F(JobFolderTest, SaveOrderStopsAtTheFirstMissingJob)
{
    PutJob("A", 7);
    PutJob("B", 7);
    PutJob("C", 7);
    // B gets index 0 and A gets 1. Gone has no file, so the numbering stops there and C keeps 7.
    // The result is still true.
    EXPECT_TRUE(SaveJobOrder(m_device, {"B", "A", "Gone", "C"}));
    EXPECT_EQ(IniFile(PathOf("B.jobdat")).ReadInt("JobData", "Index", -1), 0);
    EXPECT_EQ(IniFile(PathOf("A.jobdat")).ReadInt("JobData", "Index", -1), 1);
    EXPECT_EQ(IniFile(PathOf("C.jobdat")).ReadInt("JobData", "Index", -1), 7);
}

TEST_F(JobFolderTest, RunStoringIntoADeletedJobDoesNotBringItBack)
{
    PutJob("Daily");
    // The IniFile is opened before the delete, as in a run that is under way when its job is
    // removed. Storing the result must fail and not create the file again.
    IniFile job(PathOf("Daily.jobdat"));
    ASSERT_TRUE(DeleteJobFiles(m_device, "Daily"));

    EXPECT_FALSE(WriteLastLog({}, job, "Sync Complete"));
    EXPECT_TRUE(SaveJobOrder(m_device, {"Daily"}));
    EXPECT_EQ(Listing(), Strings{});
}

TEST_F(JobFolderTest, EditorSavesWhileARunStoresItsResultAndNeitherIsLost)
{
    PutJob("Daily");
    constexpr int kRounds = 40;
    const std::string path = PathOf("Daily.jobdat");
    // Each thread has its own IniFile on the same path, so they meet only through the file on
    // disk.
    std::thread run([&] {
        IniFile job(path);
        for (int i = 0; i < kRounds; ++i)
            WriteLastLog({}, job, "Status " + std::to_string(i));
    });
    std::thread editor([&] {
        IniFile job(path);
        for (int i = 0; i < kRounds; ++i) {
            // Each round loads the settings, adds one exception and saves. If a save by either
            // thread put back older contents, an exception or a status would be lost. After 40
            // rounds the file must hold "Status 39", index 39 and 40 exceptions.
            JobSettings settings = LoadJobSettings(job, JobDefaults::Editor);
            settings.Index = i;
            settings.Exceptions.push_back("*.e" + std::to_string(i));
            SaveJobSettings(job, settings);
        }
    });
    run.join();
    editor.join();

    const IniFile job(path);
    EXPECT_EQ(job.ReadStr("JobData", "LastStatus", ""), "Status " + std::to_string(kRounds - 1));
    EXPECT_TRUE(job.ReadBool("LastLogData", "BinData", false));
    EXPECT_EQ(job.ReadInt("JobData", "Index", -1), kRounds - 1);
    EXPECT_EQ(job.ReadInt("JobData", "Exceptions.Count", -1), kRounds);
}

TEST_F(JobFolderTest, SavedOrderChangesOnlyIndex)
{
    PutJob("A", 3);
    const std::string before = Get("A.jobdat");
    EXPECT_TRUE(SaveJobOrder(m_device, {"A"}));
    std::string expected = before;
    // "Index=3" is 7 characters long. Comparing all bytes shows that order, spacing and every
    // other key stay the same.
    expected.replace(expected.find("Index=3"), 7, "Index=0");
    EXPECT_EQ(Get("A.jobdat"), expected);
}

} // namespace
} // namespace tervane::storage
