// tervane-run in the states users are really in: files saved again right after a run, edits on
// both sides, a device clock that is wrong, a job pointed at other folders, a PC folder without
// a usable trash, a folder replaced by a file, nested jobs, a copy cut off by kill -9 and names
// that are not UTF-8. One row per situation: what the user had, what changed, what must hold.
#include "run_fixture.h"

#include <regex>

namespace tervane::integration {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::Not;

// The rows give file times as offsets from this moment, in seconds, so that the distance between
// two saves can be read off directly.
constexpr int64_t kT = 1700000000;
constexpr int64_t kHour = 3600;

// Declared ahead because the two types need each other: a row's functions take the test by
// reference, and the test class is parameterised with the row.
class RunTrustTest;

// The steps of one situation as functions, run in the order before, first run, change, second run,
// check.
struct TrustRow
{
    // Also serves as the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* intent;
    // The job "docs" (two-way) exists; the world before the first run.
    std::function<void(RunTrustTest&)> before;
    // What the user does after the first run.
    std::function<void(RunTrustTest&)> change;
    // What must hold after the second run, given its result.
    std::function<void(RunTrustTest&, const ProcessResult&)> check;
    // Used for both runs. Rows that leave it out run the docs job alone; the row with nested jobs
    // replaces it to run them all.
    std::vector<std::string> args = {"pda:docs"};
};

// GoogleTest finds this by argument lookup and prints the name; without it a failure would show
// the row as raw bytes.
void PrintTo(const TrustRow& row, std::ostream* out)
{
    *out << row.intent;
}

class RunTrustTest : public RunFixture, public testing::WithParamInterface<TrustRow>
{
public:
    // The rows reach the world through these.
    using RunFixture::AddJob;
    using RunFixture::Dev;
    using RunFixture::Exists;
    using RunFixture::Files;
    using RunFixture::JobFile;
    using RunFixture::Path;
    using RunFixture::Pc;
    using RunFixture::Read;
    using RunFixture::Run;
    using RunFixture::StoredStatus;
    using RunFixture::Write;

    // Joins the log's lines into one string, so that a row can search all of it without knowing
    // the line.
    std::string SessionText() const
    {
        std::string text;
        for (const std::string& line : SessionLog())
            text += line + "\n";
        return text;
    }
    // Files whose names have the conflict form, below root.
    std::vector<std::string> ConflictCopies(const std::string& root) const
    {
        std::vector<std::string> found;
        // Matched against the whole relative path. a.conflict-12345678-123456.txt fits, and so
        // does the same name with -2 before .txt; a.conflict-1234.txt does not, for want of
        // digits.
        const std::regex form(R"(.*\.conflict-\d{8}-\d{6}(-\d+)?(\..*)?)");
        for (const std::string& name : Files(root)) {
            if (std::regex_match(name, form))
                found.push_back(name);
        }
        return found;
    }
    // Changes the one key in the job file and nothing beside it, so the record of the last run
    // still describes the former folder when the next run starts.
    void PointJobAt(const std::string& job, const std::string& pcFolder)
    {
        storage::IniFile ini(JobFile(job));
        ini.WriteStr("JobData", "PCFolder", pcFolder);
    }
};

// Each row goes through the same two runs, and the first is what gives the second a record to
// compare with.
TEST_P(RunTrustTest, KeepsWhatTheUserDid)
{
    const TrustRow& row = GetParam();
    AddJob("docs", 0);
    row.before(*this);
    const ProcessResult first = Run(row.args);
    // Code 1 is let through because a row may start with an item that fails. A refused, stopped or
    // conflicting first run ends the test here, before the change is made.
    ASSERT_LE(first.ExitCode, 1) << first.Out << first.Err;
    row.change(*this);
    const ProcessResult second = Run(row.args);
    row.check(*this, second);
}

// Each entry lists the name, the world before, the user's change and the check, then the arguments
// where they differ from the default.
const TrustRow kRows[] = {
    {"PcSavedAgainTwoSecondsAfterTheCopyReachesTheDevice",
     [](RunTrustTest& t) { t.Write(t.Pc("docs", "a.txt"), "first", kT); },
     [](RunTrustTest& t) { t.Write(t.Pc("docs", "a.txt"), "second save", kT + 2); },
     [](RunTrustTest& t, const ProcessResult& r) {
         // Just 2 seconds lie between the saves, so a comparison that took such a gap for equal
         // times would leave "first" on the device.
         EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
         EXPECT_EQ(t.Read(t.Dev("docs", "a.txt")), "second save");
     }},
    {"DeviceSavedAgainTwoSecondsAfterTheCopyReachesThePc",
     [](RunTrustTest& t) { t.Write(t.Pc("docs", "a.txt"), "first", kT); },
     [](RunTrustTest& t) { t.Write(t.Dev("docs", "a.txt"), "second save", kT + 2); },
     [](RunTrustTest& t, const ProcessResult& r) {
         // The PC file is the original and the device file the copy, yet a save on the copy has to
         // travel back. Since one side alone changed, this is no conflict and the code is 0.
         EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
         EXPECT_EQ(t.Read(t.Pc("docs", "a.txt")), "second save");
     }},
    {"BothEditedThePcNewerWinsAndTheDeviceEditIsKept",
     [](RunTrustTest& t) { t.Write(t.Pc("docs", "a.txt"), "first", kT); },
     [](RunTrustTest& t) {
         // Both times lie after the first run's kT, so both sides count as changed; the PC's is
         // 600 seconds later and wins.
         t.Write(t.Dev("docs", "a.txt"), "device edit", kT + 600);
         t.Write(t.Pc("docs", "a.txt"), "pc edit", kT + 1200);
     },
     [](RunTrustTest& t, const ProcessResult& r) {
         // Code 5 sets a run that finished with a conflict apart from one with failures, which
         // ends with 1.
         EXPECT_EQ(r.ExitCode, 5) << r.Out << r.Err;
         EXPECT_EQ(t.Read(t.Dev("docs", "a.txt")), "pc edit");
         EXPECT_EQ(t.Read(t.Pc("docs", "a.txt")), "pc edit");
         const std::vector<std::string> kept = t.ConflictCopies(t.Dev("docs"));
         ASSERT_EQ(kept.size(), 1u);
         // ConflictCopies returns names relative to the folder it was given, so they can be passed
         // straight back to Dev.
         EXPECT_EQ(t.Read(t.Dev("docs", kept[0])), "device edit");
         EXPECT_THAT(t.StoredStatus("docs"), HasSubstr("Complete, 1 conflict"));
         EXPECT_THAT(r.Out, HasSubstr("1 conflict(s)"));
         EXPECT_THAT(t.SessionText(), HasSubstr("Conflict"));
         // The kept copy starts nothing of its own: the next run has nothing to do.
         const ProcessResult third = t.Run({"pda:docs"});
         EXPECT_EQ(third.ExitCode, 0) << third.Out;
         EXPECT_THAT(third.Out, HasSubstr("0 command(s) executed"));
         // The losing edit is kept on the device, where it was made, and must not spread to the PC
         // in the third run.
         EXPECT_EQ(t.ConflictCopies(t.Pc("docs")).size(), 0u);
     }},
    {"DeviceEditWinsThoughTheDeviceClockIsAnHourBehind",
     [](RunTrustTest& t) { t.Write(t.Pc("docs", "a.txt"), "first", kT); },
     [](RunTrustTest& t) { t.Write(t.Dev("docs", "a.txt"), "device edit", kT - kHour); },
     [](RunTrustTest& t, const ProcessResult& r) {
         // The edit carries a time 3600 seconds before the PC file's, so taking the newer file
         // would discard it. It wins because the device file differs from the last record and the
         // PC file does not.
         EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
         EXPECT_EQ(t.Read(t.Pc("docs", "a.txt")), "device edit");
         EXPECT_EQ(t.Read(t.Dev("docs", "a.txt")), "device edit");
     }},
    {"DeviceEditWinsOverAnUnchangedPcCopyFromTheFuture",
     [](RunTrustTest& t) { t.Write(t.Pc("docs", "a.txt"), "first", kT + 24 * kHour); },
     [](RunTrustTest& t) { t.Write(t.Dev("docs", "a.txt"), "device edit", kT); },
     [](RunTrustTest& t, const ProcessResult& r) {
         // Here the PC file is stamped a full day after the edit. Again what counts is which side
         // changed since the last run, not which time is later.
         EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
         EXPECT_EQ(t.Read(t.Pc("docs", "a.txt")), "device edit");
     }},
    {"JobPointedAtAnotherPcFolderPlansAsNeverSynchronised",
     [](RunTrustTest& t) {
         for (int i = 0; i < 20; ++i)
             t.Write(t.Pc("docs", "f" + std::to_string(i) + ".txt"), "x", kT);
     },
     [](RunTrustTest& t) {
         // Copies of f0 to f11, alike in content and time, so f12 to f19 are the 8 names the new
         // folder lacks.
         for (int i = 0; i < 12; ++i)
             t.Write(t.Path("other/f" + std::to_string(i) + ".txt"), "x", kT);
         t.PointJobAt("docs", t.Path("other"));
     },
     [](RunTrustTest& t, const ProcessResult& r) {
         EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
         // Judged by the old folder's record, the 8 missing files would look deleted on the PC and
         // be removed from the device. Planned as a first run, they are copied to the new folder,
         // and both sides end with 20.
         EXPECT_EQ(t.Files(t.Dev("docs")).size(), 20u);
         EXPECT_EQ(t.Files(t.Path("other")).size(), 20u);
     }},
    {"WithoutAUsableTrashAnOverwrittenPcFileStays",
     [](RunTrustTest& t) {
         // With this setting a PC file goes to the trash before it is overwritten, so the row
         // depends on it.
         storage::IniFile(t.JobFile("docs")).WriteBool("JobData", "PCRecycle", true);
         t.Write(t.Pc("docs", "a.txt"), "first", kT);
     },
     [](RunTrustTest& t) {
         t.Write(t.Dev("docs", "a.txt"), "device edit", kT + kHour);
         // The trash's folder cannot be made: a file holds its name.
         fs::create_directories(t.Path("xdg"));
         t.Write(t.Path("xdg/Trash"), "not a folder");
     },
     [](RunTrustTest& t, const ProcessResult& r) {
         // The device edit is an hour newer and would normally be copied. Since the old PC file
         // cannot be put in the trash, the item fails and the file stays.
         EXPECT_EQ(r.ExitCode, 1) << r.Out << r.Err;
         EXPECT_EQ(t.Read(t.Pc("docs", "a.txt")), "first");
     }},
    {"PcFolderReplacedByAFileFailsAndEmptiesNothing",
     [](RunTrustTest& t) {
         t.Write(t.Pc("docs", "box/one.txt"), "1", kT);
         t.Write(t.Pc("docs", "box/two.txt"), "2", kT);
     },
     [](RunTrustTest& t) {
         // The folder has to go first, since a file cannot be written under a name that a folder
         // holds.
         fs::remove_all(t.Pc("docs", "box"));
         t.Write(t.Pc("docs", "box"), "now a file", kT + kHour);
     },
     [](RunTrustTest& t, const ProcessResult& r) {
         EXPECT_EQ(r.ExitCode, 1) << r.Out << r.Err;
         // Both files are gone from the PC, which could pass for two deletions. A file standing
         // where the folder was must be reported as a failure instead, and the device keeps its
         // two files.
         EXPECT_THAT(t.Files(t.Dev("docs")), ElementsAre("box/one.txt", "box/two.txt"));
         EXPECT_EQ(t.Read(t.Pc("docs", "box")), "now a file");
         // And again: it fails every run until one of them goes.
         EXPECT_EQ(t.Run({"pda:docs"}).ExitCode, 1);
     }},
    {"NestedJobsPlanOnWhatTheJobBeforeLeft",
     [](RunTrustTest& t) {
         // Its PC folder lies inside that of docs, so sub/a.txt reaches the device twice, as
         // \docs\sub\a.txt and as \inner\a.txt. Position 1 puts it after docs, which has 0.
         t.AddJob("inner", 1, [&t](storage::JobSettings& s) {
             s.PCFolder = t.Pc("docs", "sub");
             s.CeFolder = "\\inner";
         });
         t.Write(t.Pc("docs", "sub/a.txt"), "a", kT);
         t.Write(t.Pc("docs", "sub/b.txt"), "b", kT);
     },
     [](RunTrustTest& t) {
         // Deleted on the device through both jobs' folders: the outer job deletes it on the
         // PC first, then the inner job meets a PC without it.
         fs::remove(t.Dev("docs", "sub/a.txt"));
     },
     [](RunTrustTest& t, const ProcessResult& r) {
         EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
         EXPECT_FALSE(t.Exists(t.Pc("docs", "sub/a.txt")));
         // This file goes only if the inner job looks at the PC after the outer one has finished.
         // A plan made for both jobs at the start would still see a.txt on the PC and keep it.
         EXPECT_FALSE(t.Exists(t.Dev("inner", "a.txt")));
         // b.txt was not touched, so its survival shows that the deletion stayed with the one
         // file.
         EXPECT_TRUE(t.Exists(t.Dev("inner", "b.txt")));
     },
     {"--all", "pda"}},
    {"FileSetAsideByAKilledCopyIsBackAndInStepInOneRun",
     [](RunTrustTest& t) { t.Write(t.Pc("docs", "a.txt"), "first", kT); },
     [](RunTrustTest& t) {
         // kill -9 after the old device file was set aside, before the new one took its name.
         fs::rename(t.Dev("docs", "a.txt"), t.Dev("docs", ".a.txt.tervane-old"));
         t.Write(t.Pc("docs", "a.txt"), "pc edit", kT + kHour);
     },
     [](RunTrustTest& t, const ProcessResult& r) {
         EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
         // To the second run the device seems to lack a.txt, which could be read as a deletion
         // there. The set-aside file has to count as a.txt, so that the PC's edit is simply copied
         // over it.
         EXPECT_EQ(t.Read(t.Dev("docs", "a.txt")), "pc edit");
         EXPECT_FALSE(t.Exists(t.Dev("docs", ".a.txt.tervane-old")));
         const ProcessResult third = t.Run({"pda:docs"});
         EXPECT_THAT(third.Out, HasSubstr("0 command(s) executed"));
     }},
    {"PcTwinsByTheDevicesFoldingFailAndNeitherIsTouched",
     [](RunTrustTest& t) { t.Write(t.Pc("docs", "ok.txt"), "x", kT); },
     [](RunTrustTest& t) {
         t.Write(t.Pc("docs", "\xC3\x89t\xC3\xA9.txt"), "upper", kT); // Été.txt
         t.Write(t.Pc("docs", "\xC3\xA9t\xC3\xA9.txt"), "lower", kT); // été.txt
     },
     [](RunTrustTest& t, const ProcessResult& r) {
         EXPECT_EQ(r.ExitCode, 1) << r.Out << r.Err;
         // The two names fold to one on the device, so the pair counts as a single refused item.
         EXPECT_THAT(r.Out, HasSubstr("1 item(s) refused"));
         EXPECT_THAT(t.Files(t.Dev("docs")), ElementsAre("ok.txt"));
         EXPECT_EQ(t.Read(t.Pc("docs", "\xC3\x89t\xC3\xA9.txt")), "upper");
         EXPECT_EQ(t.Read(t.Pc("docs", "\xC3\xA9t\xC3\xA9.txt")), "lower");
         // The refusal is not remembered as settled: as long as both names exist, each run reports
         // it again and copies neither.
         const ProcessResult third = t.Run({"pda:docs"});
         EXPECT_THAT(third.Out, HasSubstr("1 item(s) refused"));
         EXPECT_THAT(t.Files(t.Dev("docs")), ElementsAre("ok.txt"));
     }},
    {"CounterpartFoundByTheDevicesFoldingBeyondAscii",
     [](RunTrustTest& t) { t.Write(t.Pc("docs", "Übersicht.txt"), "pc", kT); },
     [](RunTrustTest& t) {
         // The device copy is renamed to lower case there and edited.
         fs::rename(t.Dev("docs", "Übersicht.txt"), t.Dev("docs", "übersicht.txt"));
         // The names now differ in a letter outside ASCII, and the edit is an hour newer. Folding
         // ASCII letters alone would see a deleted file and a new one instead of a pair.
         t.Write(t.Dev("docs", "übersicht.txt"), "device edit", kT + kHour);
     },
     [](RunTrustTest& t, const ProcessResult& r) {
         EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
         EXPECT_EQ(t.Files(t.Pc("docs")).size(), 1u);
         EXPECT_EQ(t.Files(t.Dev("docs")).size(), 1u);
         // The content crosses over but the name does not: the PC keeps its capital letter.
         EXPECT_EQ(t.Read(t.Pc("docs", "Übersicht.txt")), "device edit");
         const ProcessResult third = t.Run({"pda:docs"});
         EXPECT_THAT(third.Out, HasSubstr("0 command(s) executed"));
     }},
    {"FolderRenamedOnlyInCaseKeepsTheUsersSpelling",
     [](RunTrustTest& t) {
         // A hex escape takes in as many hex digits as follow. It ends properly here because r is
         // not one; a name that went on with a letter from a to f would need the literal split.
         t.Write(t.Pc("docs", "\xC3\x84rger/a.txt"), "a", kT); // Ärger
         t.Write(t.Pc("docs", "\xC3\x84rger/b.txt"), "b", kT);
         // Turned on so that a PC file removed on account of the new spelling would turn up in the
         // trash, where the last check looks.
         storage::IniFile(t.JobFile("docs")).WriteBool("JobData", "PCRecycle", true);
     },
     [](RunTrustTest& t) {
         fs::rename(t.Pc("docs", "\xC3\x84rger"), t.Pc("docs", "\xC3\xA4rger")); // ärger
     },
     [](RunTrustTest& t, const ProcessResult& r) {
         EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
         // The device still has the old spelling, but the folded names match, so the rename alone
         // must cause no command on either side.
         EXPECT_THAT(r.Out, HasSubstr("0 command(s) executed"));
         const ProcessResult third = t.Run({"pda:docs"});
         EXPECT_EQ(third.ExitCode, 0) << third.Out;
         EXPECT_THAT(t.Files(t.Pc("docs")),
                     ElementsAre("\xC3\xA4rger/a.txt", "\xC3\xA4rger/b.txt"));
         EXPECT_EQ(t.Files(t.Dev("docs")).size(), 2u);
         EXPECT_FALSE(t.Exists(t.Path("xdg/Trash/files")));
     }},
    {"NamesThatAreNotUtf8AreEscapedInTheLogs",
     [](RunTrustTest& t) { t.Write(t.Pc("docs", "ok.txt"), "x", kT); },
     [](RunTrustTest& t) { t.Write(t.Pc("docs", "caf\xE9.txt"), "latin-1 name", kT); },
     [](RunTrustTest& t, const ProcessResult&) {
         const std::string log = t.Read(t.Path("data/tervane.log"));
         // The lone byte E9 is not valid UTF-8, so it may not reach the log as it is. Expected
         // instead are the four characters backslash, x, E and 9, for which the next literal
         // doubles the backslash.
         EXPECT_THAT(log, Not(HasSubstr("caf\xE9")));
         EXPECT_THAT(log, HasSubstr("caf\\xE9"));
     }},
};

INSTANTIATE_TEST_SUITE_P(Rows, RunTrustTest, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<TrustRow>& info) {
                             return std::string(info.param.intent);
                         });

} // namespace
} // namespace tervane::integration
