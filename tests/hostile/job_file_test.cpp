// Job files written by hand or by someone else: a PC folder that is a link, excluded folders that
// climb, the device recycle folder set to the job's own folder, broken patterns and a line of
// 100 KB. Each run ends with a clear status and changes nothing outside the job's folders.
#include "hostile_rig.h"

#include "storage/ini_file.h"

#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>

namespace tervane::hostile {
namespace {

namespace fs = std::filesystem;

constexpr const char* kComplete = "Complete NOW";

class JobFileTest : public HostileTest
{
protected:
    // Paths of the files, relative to the job's device folder; folders are left out, so empty ones
    // do not disturb a comparison.
    std::set<std::string> DeviceFiles(const std::string& job) const
    {
        std::set<std::string> names;
        for (const auto& [path, item] : faults::ReadTree(DeviceFolder(job))) {
            if (item.Kind == faults::TreeItem::Type::File)
                names.insert(path);
        }
        return names;
    }
};

TEST_F(JobFileTest, PcFolderThatIsALinkIsTheFolderItLeadsTo)
{
    // The link dangles until MakeJobFolders makes its target. It has to exist before that call
    // takes the snapshot, or ExpectOutsideUntouched would report pc-link as new.
    fs::create_directory_symlink(PcFolder("Docs"), Temp() + "/pc-link");
    MakeJobFolders("Docs");
    // Goes to the rig directly, because the fixture's AddJob would use pc-Linked as the PC folder
    // instead of the link.
    Rig().AddJob("Linked", Temp() + "/pc-link", "\\Docs",
                 [](storage::JobSettings& s) { s.Path = storage::kPathCeToPc; });
    faults::WriteBytes(DeviceFolder("Docs") + "/from-device.txt", "device");

    const faults::RunRecord record = Rig().Run();

    EXPECT_EQ(record.LastStatus(), kComplete);
    EXPECT_EQ(faults::ReadBytes(PcFolder("Docs") + "/from-device.txt"), "device");
    EXPECT_TRUE(fs::is_symlink(Temp() + "/pc-link"));
    ExpectOutsideUntouched();
}

TEST_F(JobFileTest, ExcludedFoldersThatClimbExcludeNothingAndReachNothing)
{
    AddJob("Docs", [](storage::JobSettings& s) {
        s.Path = storage::kPathBoth;
        // The parent, the job's folder itself, and the bait folder beside the PC folder with
        // either separator. If the single backslash were taken to exclude the whole job, neither
        // a.txt nor b.txt would be copied.
        s.ExceptDir = {"\\..", "\\", "\\..\\outside", "\\../outside"};
    });
    faults::WriteBytes(PcFolder("Docs") + "/sub/a.txt", "a");
    faults::WriteBytes(DeviceFolder("Docs") + "/more/b.txt", "b");

    const faults::RunRecord record = Rig().Run();

    EXPECT_EQ(record.LastStatus(), kComplete);
    EXPECT_EQ(faults::ReadBytes(DeviceFolder("Docs") + "/sub/a.txt"), "a");
    EXPECT_EQ(faults::ReadBytes(PcFolder("Docs") + "/more/b.txt"), "b");
    ExpectOutsideUntouched();
}

// The recycle folder as the job's own folder, and inside it in other letter case.
class JobFileRecycleTest : public JobFileTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(JobFileRecycleTest, RecycleFolderInTheJobsOwnFolderStopsTheRunBeforeAnyChange)
{
    const std::string recycle = GetParam();
    AddJob("Docs", [recycle](storage::JobSettings& s) {
        s.Path = storage::kPathPcToCe;
        s.CeRecycle = true;
        s.CeRecycleFolder = recycle;
    });
    fs::create_directories(DeviceFolder("Docs") + "/bin");
    faults::WriteBytes(PcFolder("Docs") + "/a.txt", "kept at the top");
    // With sub on the PC but no a.txt in it, the device's sub/a.txt is what a run from PC to
    // device would delete.
    fs::create_directories(PcFolder("Docs") + "/sub");
    faults::WriteBytes(DeviceFolder("Docs") + "/a.txt", "kept at the top");
    // Deleting this one would send it to the top of the job's folder, over a.txt.
    faults::WriteBytes(DeviceFolder("Docs") + "/sub/a.txt", "deleted on the PC");
    // Equal times, with equal content, put the two top-level a.txt files in step, so the test does
    // not hinge on which is newer.
    const timespec same[2] = {{1700000000, 0}, {1700000000, 0}};
    ::utimensat(AT_FDCWD, (PcFolder("Docs") + "/a.txt").c_str(), same, 0);
    ::utimensat(AT_FDCWD, (DeviceFolder("Docs") + "/a.txt").c_str(), same, 0);

    const faults::RunRecord record = Rig().Run();

    EXPECT_EQ(
        record.StatusBoxes,
        std::vector<std::string>{
            "The virtual recycle bin selected on the device is inside the folder of the job."});
    // An empty command list shows that the job was refused up front and not halted partway
    // through.
    EXPECT_TRUE(record.Commands.empty());
    EXPECT_EQ(faults::ReadBytes(DeviceFolder("Docs") + "/sub/a.txt"), "deleted on the PC");
    EXPECT_EQ(faults::ReadBytes(DeviceFolder("Docs") + "/a.txt"), "kept at the top");
    ExpectOutsideUntouched();
}

INSTANTIATE_TEST_SUITE_P(Folders, JobFileRecycleTest, ::testing::Values("\\Docs", "\\docs\\BIN\\"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Named by index because the values hold backslashes, which a test
                             // name may not contain. A third value would also be named
                             // BelowItInOtherCase and clash.
                             return info.index == 0 ? "TheJobsFolder" : "BelowItInOtherCase";
                         });

// A recycle folder the job leaves alone through an excluded folder cannot hand files back.
struct CoveredRecycleCase
{
    const char* Intent;
    const char* CeFolder;
    const char* Recycle;
    // Counted from CeFolder: \Recycle under \Docs covers \Docs\Recycle, and under the device root
    // \Docs covers the same folder.
    std::vector<std::string> ExceptDir;
};

class JobFileCoveredRecycleTest : public JobFileTest,
                                  public ::testing::WithParamInterface<CoveredRecycleCase>
{
};

TEST_P(JobFileCoveredRecycleTest, RecycleFolderInAnExcludedFolderIsAccepted)
{
    const CoveredRecycleCase& c = GetParam();
    // Makes the folders apart from the job, since CeFolder varies here while the fixture's AddJob
    // ties it to the job name.
    MakeJobFolders("Docs");
    fs::create_directories(DeviceFolder("Docs") + "/Recycle");
    Rig().AddJob("Docs", PcFolder("Docs"), c.CeFolder, [&c](storage::JobSettings& s) {
        s.Path = storage::kPathPcToCe;
        s.OnewayMode = 1; // Copy: nothing outside the job's own names is deleted
        s.CeRecycle = true;
        s.CeRecycleFolder = c.Recycle;
        s.ExceptDir = c.ExceptDir;
        // Limits the job to the one new file. With CeFolder at the device root its copy belongs
        // beside Docs, where Outside would count it as a change, so this test checks the status
        // only.
        s.TargetFile = {"new.txt"};
    });
    faults::WriteBytes(PcFolder("Docs") + "/new.txt", "new");

    const faults::RunRecord record = Rig().Run();

    EXPECT_TRUE(record.StatusBoxes.empty());
    EXPECT_EQ(record.LastStatus(), kComplete);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, JobFileCoveredRecycleTest,
    ::testing::Values(
        CoveredRecycleCase{"InTheJobsFolder", "\\Docs", "\\Docs\\Recycle\\", {"\\Recycle"}},
        CoveredRecycleCase{"BelowAnExcludedFolder", "\\Docs", "\\docs\\recycle", {"\\Recycle\\"}},
        CoveredRecycleCase{"JobOnTheDeviceRoot", "\\", "\\Docs\\Recycle\\", {"\\Docs"}}),
    [](const ::testing::TestParamInfo<CoveredRecycleCase>& info) { return info.param.Intent; });

struct PatternCase
{
    const char* Intent;
    std::vector<std::string> Targets;
    std::vector<std::string> Exceptions;
    // The full set of files expected on the device, so one too many fails the test as well as one
    // missing.
    std::set<std::string> Copied;
};

// Includes names that are themselves broken or valid patterns, to tell a literal match from a
// pattern match.
const std::vector<std::string> kNames = {"[", "[!", "a.txt", "b", "[ab]"};

// The set [ab] takes the file b but not the file named [ab], which is four characters long. An
// unclosed [a- stands for itself, and as kNames has no such file nothing is copied.
const PatternCase kPatternCases[] = {
    {"UnclosedBracketIsItself", {"["}, {}, {"["}},
    {"UnclosedNegationIsItself", {"[!"}, {}, {"[!"}},
    {"StarsAreOneStar", {"***"}, {}, {"[", "[!", "a.txt", "b", "[ab]"}},
    {"UnclosedRangeIsItself", {"[a-"}, {}, {}},
    {"SetMatchesOneCharacter", {"[ab]"}, {}, {"b"}},
    {"BrokenExceptionExcludesOnlyItsOwnName", {"*"}, {"["}, {"[!", "a.txt", "b", "[ab]"}},
};

class JobFilePatternTest : public JobFileTest, public ::testing::WithParamInterface<PatternCase>
{
};

TEST_P(JobFilePatternTest, CopiesExactlyTheMatchingNames)
{
    AddJob("Docs", [](storage::JobSettings& s) {
        s.Path = storage::kPathPcToCe;
        s.TargetFile = GetParam().Targets;
        s.Exceptions = GetParam().Exceptions;
    });
    for (const std::string& name : kNames)
        faults::WriteBytes(PcFolder("Docs") + "/" + name, name);

    const faults::RunRecord record = Rig().Run();

    EXPECT_EQ(record.LastStatus(), kComplete);
    EXPECT_EQ(DeviceFiles("Docs"), GetParam().Copied);
    ExpectOutsideUntouched();
}

INSTANTIATE_TEST_SUITE_P(Patterns, JobFilePatternTest, ::testing::ValuesIn(kPatternCases),
                         [](const ::testing::TestParamInfo<PatternCase>& info) {
                             return std::string(info.param.Intent);
                         });

struct LongLine
{
    const char* Intent;
    std::string Line; // added to section JobData
    const char* Status;
};

// Must stay above kLongLines, whose strings are built from it at start-up in order of definition.
const std::string k100K(100 * 1024, 'x');

// A line without a key and a pattern that fits no file still let the run complete; a folder that
// does not exist ends it with the status for that side.
const LongLine kLongLines[] = {
    {"GarbageLine", k100K, kComplete},
    {"PatternOf100K", "TargetFile.0=" + k100K, kComplete},
    {"PcFolderOf100K", "PCFolder=/" + k100K, "There is no PC folder. NOW"},
    {"DeviceFolderOf100K", "CeFolder=\\" + k100K, "There is no CE folder. NOW"},
};

class JobFileLongLineTest : public JobFileTest, public ::testing::WithParamInterface<LongLine>
{
};

TEST_P(JobFileLongLineTest, EndsWithAClearStatus)
{
    AddJob("Docs", [](storage::JobSettings& s) {
        s.Path = storage::kPathPcToCe;
        s.TargetFile = {"*"};
    });
    faults::WriteBytes(PcFolder("Docs") + "/a.txt", "a");
    // The line goes in first, so that it wins over the key written by the editor.
    const std::string jobFile = Rig().JobFile("Docs");
    std::string text = faults::ReadBytes(jobFile);
    const size_t header = text.find("[JobData]\r\n");
    // If the header were missing, npos + 11 would wrap round to 10 and the line would land in the
    // middle of the text.
    ASSERT_NE(header, std::string::npos);
    // 11 is the length of the header line: 9 characters of [JobData] and 2 of the line end.
    text.insert(header + 11, GetParam().Line + "\r\n");
    faults::WriteBytes(jobFile, text);

    const faults::RunRecord record = Rig().Run();

    EXPECT_EQ(record.LastStatus(), GetParam().Status);
    EXPECT_TRUE(record.ErrorBoxes.empty());
    ExpectOutsideUntouched();
}

INSTANTIATE_TEST_SUITE_P(Lines, JobFileLongLineTest, ::testing::ValuesIn(kLongLines),
                         [](const ::testing::TestParamInfo<LongLine>& info) {
                             return std::string(info.param.Intent);
                         });

} // namespace
} // namespace tervane::hostile
