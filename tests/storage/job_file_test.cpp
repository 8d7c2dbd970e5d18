/*
 * Checks how the keys stored in a job file become settings, a job list summary and a decision
 * about automatic runs, and how settings are saved back. The file tests put raw bytes or single
 * keys into a job file in a temporary folder, load it through IniFile, and compare what the Editor
 * and Run forms of LoadJobSettings, LoadJobData and TakesPartInAutomaticRun make of it.
 * Table-driven suites pair a row struct with a fixture built on JobFileTest, so rows carry file
 * text and expected results while the test body stays the same. The filter entry tests at the end
 * work on strings alone and touch no file.
 */
#include "storage/job_file.h"

#include "storage/ini_file.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace tervane::storage {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// One byte each, written around stored text. The two together take 2 bytes of the space a value
// may fill, which decides the limit checked in the stored length rows.
const std::string kOpen = "\xA2";
const std::string kClose = "\xA3";
// Separates the four fields of a filter entry. A tab is accepted in its place when an entry is
// parsed, but formatting writes this byte.
const std::string kDel = "\x7F";

// Gives text the form it has on disk, for building both input files and expected output. Numbers
// and list counts are stored bare, so they must not go through here.
std::string Fenced(const std::string& text)
{
    return kOpen + text + kClose;
}

// Turns a row's intent into a test name. Googletest accepts only letters, digits and underscores
// there and rejects duplicates, so two intents in one suite must still differ after each other
// character has become an underscore.
template <typename Case>
std::string IntentName(const ::testing::TestParamInfo<Case>& info)
{
    std::string name = info.param.intent;
    // The cast to unsigned char matters because isalnum is undefined for negative values, which a
    // plain char can hold.
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// Googletest builds a new fixture object for each test, so each one works in its own folder and no
// job file is shared between tests.
class JobFileTest : public ::testing::Test
{
protected:
    JobFileTest()
    {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string; afterwards it holds the name of the created folder.
        std::string pattern = (fs::temp_directory_path() / "tervane-job-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_folder = pattern;
        m_path = (m_folder / "Job.jobdat").string();
    }
    ~JobFileTest() override
    {
        // The overload taking an error code reports failure through it instead of throwing a
        // filesystem_error, which would end the program if it left a destructor.
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    // The job file holding exactly bytes.
    IniFile JobWith(const std::string& bytes)
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before IniFile opens the same path. Binary mode keeps the bytes as given, and opening
        // truncates, so a second call replaces the earlier content.
        std::ofstream(m_path, std::ios::binary) << bytes;
        return IniFile(m_path);
    }
    std::string OnDisk() const
    {
        // Binary mode again, so that line ends and fence bytes compare exactly as they were
        // written.
        std::ifstream in(m_path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path m_folder;
    // The constructor sets the path but creates no file. Tests that open IniFile on it directly
    // start from nothing and fill it through their writes.
    std::string m_path;
};

// Must stay below kOpen and kClose: strings at namespace scope are initialised in order of
// definition, and Fenced reads both.
const std::string kFoldersOnly = "[JobData]\r\nPCFolder=" + Fenced("/home/u/Data")
                                 + "\r\nCeFolder=" + Fenced("\\My Documents") + "\r\n";

// Pins the values a run uses when a job stores nothing but its two folders, then the summary of
// the same job.
TEST_F(JobFileTest, FoldersOnlyRunsBothWaysOnEveryCheckAndDeletesDeviceFilesOutright)
{
    const IniFile job = JobWith(kFoldersOnly);
    const JobSettings run = LoadJobSettings(job, JobDefaults::Run);

    EXPECT_EQ(run.PCFolder, "/home/u/Data");
    EXPECT_EQ(run.CeFolder, "\\My Documents");
    EXPECT_EQ(run.Path, kPathBoth);
    EXPECT_EQ(run.SyncTiming, kTimingEveryCheck);
    EXPECT_EQ(run.TargetFile, (Strings{"*.*", "*"}));
    EXPECT_TRUE(run.Exceptions.empty());
    EXPECT_TRUE(run.ExceptDir.empty());
    EXPECT_TRUE(run.RetrieveSubdir);
    EXPECT_TRUE(run.PCRecycle);
    // A run treats a missing CeRecycle as on, but recycling without a folder turns off again. The
    // recycle rows further down show both halves.
    EXPECT_FALSE(run.CeRecycle);
    EXPECT_EQ(run.CeRecycleFolder, "");
    EXPECT_FALSE(run.DialogImmediatelyBefore);
    EXPECT_FALSE(run.UseFilter);
    EXPECT_TRUE(run.Filters.empty());
    EXPECT_TRUE(TakesPartInAutomaticRun(job, false));

    const JobData data = LoadJobData(job, "Job");
    EXPECT_EQ(data.Name, "Job");
    EXPECT_EQ(data.LastStatus, "-");
    EXPECT_EQ(data.SyncTiming, kTimingEveryCheck);
    EXPECT_EQ(data.Path, kPathBoth);
    // The summary reports that no mode is stored, whereas loaded settings replace a missing mode
    // with kOnewaySync.
    EXPECT_EQ(data.OnewayMode, kOnewayMissing);
    EXPECT_EQ(data.Index, 0);
}

// Loading into an existing object is not a full reset. The lists are filled beforehand to show
// which ones survive when the file has no entry for them: TargetFile and ExceptDir keep the
// caller's values, Exceptions and Filters are emptied.
TEST_F(JobFileTest, EditorShowsFoldersOnlyWithDeviceRecycleOffAndKeepsItsLists)
{
    JobSettings editor;
    editor.TargetFile = {"*.doc"};
    editor.ExceptDir = {"\\old"};
    editor.Exceptions = {"*.bak"};
    editor.Filters = {"stale"};
    LoadJobSettings(JobWith(kFoldersOnly), JobDefaults::Editor, editor);

    EXPECT_EQ(editor.TargetFile, Strings{"*.doc"});
    EXPECT_EQ(editor.ExceptDir, Strings{"\\old"});
    EXPECT_TRUE(editor.Exceptions.empty());
    EXPECT_TRUE(editor.Filters.empty());
    EXPECT_FALSE(editor.CeRecycle);
    EXPECT_TRUE(editor.PCRecycle);
    EXPECT_TRUE(editor.RetrieveSubdir);
    EXPECT_EQ(editor.OnewayMode, kOnewaySync);
}

// One set of [JobData] lines with the values that each reader should derive from it, for keys that
// have an older equivalent.
struct LegacyCase
{
    const char* intent;
    std::string keys; // lines of [JobData]
    int32_t syncTiming;
    // The stored number, even an unknown one, or the one derived from AddOverwriteOnly; -1 when
    // there is neither or the job runs both ways.
    int32_t summaryOneway; // JobData.OnewayMode
    // The mode after unknown or missing values have been settled, so it can differ from the
    // summary: a stored 7 gives 7 there and 0 here.
    int32_t settingsOneway;
    bool automatic; // in a later automatic run
};

// WithParamInterface adds the parameter without a second Test base. Deriving from TestWithParam as
// well as JobFileTest would bring in Test twice.
class JobFileLegacyTest : public JobFileTest, public ::testing::WithParamInterface<LegacyCase>
{
};

// Loads one file through the summary and both kinds of settings. Timing has to be equal in all
// three; the one-way mode has its own expectation for the summary.
TEST_P(JobFileLegacyTest, EveryReaderAgrees)
{
    const IniFile job = JobWith("[JobData]\r\n" + GetParam().keys);
    const JobData data = LoadJobData(job, "Job");
    for (JobDefaults which : {JobDefaults::Editor, JobDefaults::Run}) {
        const JobSettings settings = LoadJobSettings(job, which);
        EXPECT_EQ(settings.SyncTiming, GetParam().syncTiming);
        EXPECT_EQ(settings.OnewayMode, GetParam().settingsOneway);
    }
    EXPECT_EQ(data.SyncTiming, GetParam().syncTiming);
    EXPECT_EQ(data.OnewayMode, GetParam().summaryOneway);
    EXPECT_EQ(TakesPartInAutomaticRun(job, false), GetParam().automatic);
}

// A usable SyncTiming decides alone; without one, EnablePeriodicalCheck=0 gives 2 and anything
// else here gives 0. OnewayMode=-1 counts as missing, so AddOverwriteOnly=1 then yields 1, while a
// stored 2 beats it. With Path=0 the summary drops the mode to -1, yet the settings still hold 1.
INSTANTIATE_TEST_SUITE_P(
    Keys, JobFileLegacyTest,
    ::testing::Values(
        LegacyCase{"periodic check off means manual only", "EnablePeriodicalCheck=0\r\n", 2, -1,
                   0, false},
        LegacyCase{"empty timing falls back as well", "SyncTiming=\r\nEnablePeriodicalCheck=0\r\n",
                   2, -1, 0, false},
        LegacyCase{"timing wins over the older key", "SyncTiming=1\r\nEnablePeriodicalCheck=0\r\n",
                   1, -1, 0, false},
        LegacyCase{"periodic check on", "EnablePeriodicalCheck=1\r\n", 0, -1, 0, true},
        LegacyCase{"add overwrite only means copy", "Path=1\r\nAddOverwriteOnly=1\r\n", 0, 1, 1,
                   true},
        LegacyCase{"minus one falls back too", "Path=2\r\nOnewayMode=-1\r\nAddOverwriteOnly=1\r\n",
                   0, 1, 1, true},
        LegacyCase{"stored mode wins", "Path=1\r\nOnewayMode=2\r\nAddOverwriteOnly=1\r\n", 0, 2, 2,
                   true},
        LegacyCase{"two way jobs have no mode in the summary",
                   "Path=0\r\nAddOverwriteOnly=1\r\n", 0, -1, 1, true},
        LegacyCase{"unknown mode reads as sync", "Path=1\r\nOnewayMode=7\r\n", 0, 7, 0, true}),
    IntentName<LegacyCase>);

TEST_F(JobFileTest, AutomaticRunsFollowTheStoredTiming)
{
    // Timing 1 takes part in the first automatic run and in no later one; the second argument
    // tells which of the two is asked about.
    IniFile job = JobWith("[JobData]\r\nSyncTiming=1\r\n");
    EXPECT_TRUE(TakesPartInAutomaticRun(job, true));
    EXPECT_FALSE(TakesPartInAutomaticRun(job, false));

    // An out-of-range number still counts as stored, so the older key set to 0 is not consulted
    // and the job runs at every check. The summary passes the 9 through, while the editor shows
    // kTimingEveryCheck.
    job = JobWith("[JobData]\r\nSyncTiming=9\r\nEnablePeriodicalCheck=0\r\n");
    EXPECT_TRUE(TakesPartInAutomaticRun(job, false));
    EXPECT_EQ(LoadJobData(job, "Job").SyncTiming, 9);
    EXPECT_EQ(LoadJobSettings(job, JobDefaults::Editor).SyncTiming, kTimingEveryCheck);
}

// Expected timing and run decisions for one set of lines. The two flags differ just for timing 1,
// which joins the first run and then stays out.
struct TimingCase
{
    const char* intent;
    std::string lines; // of section JobData
    int32_t timing;    // what the job list and the editor show
    bool periodic;     // whether a later automatic run includes the job
    bool firstRun;     // whether the first automatic run includes it
};

class JobFileTimingTest : public JobFileTest, public ::testing::WithParamInterface<TimingCase>
{
};

// Guards against the readers drifting apart: if one of them parsed SyncTiming differently, the
// list could show a timing that the automatic run does not follow.
TEST_P(JobFileTimingTest, ListEditorAndRunReadOneTiming)
{
    const TimingCase& c = GetParam();
    const IniFile job = JobWith("[JobData]\r\n" + c.lines);
    EXPECT_EQ(LoadJobData(job, "Job").SyncTiming, c.timing);
    EXPECT_EQ(LoadJobSettings(job, JobDefaults::Editor).SyncTiming, c.timing);
    EXPECT_EQ(LoadJobSettings(job, JobDefaults::Run).SyncTiming, c.timing);
    EXPECT_EQ(TakesPartInAutomaticRun(job, false), c.periodic);
    EXPECT_EQ(TakesPartInAutomaticRun(job, true), c.firstRun);
}

// Text that is not a number, such as x, is handled like an empty value and falls back to the older
// key. In the row without an equals sign, the first SyncTiming line counts as the key with an
// empty value and hides the SyncTiming=0 below it, so EnablePeriodicalCheck=0 decides and gives 2.
// A 0x prefix is read as hexadecimal.
INSTANTIATE_TEST_SUITE_P(
    Timing, JobFileTimingTest,
    ::testing::Values(
        TimingCase{"nothing stored runs at every check", "", 0, true, true},
        TimingCase{"older key off means by hand only", "EnablePeriodicalCheck=0\r\n", 2, false,
                   false},
        TimingCase{"empty value falls back to the older key",
                   "SyncTiming=\r\nEnablePeriodicalCheck=0\r\n", 2, false, false},
        TimingCase{"hand edited word falls back to the older key",
                   "SyncTiming=x\r\nEnablePeriodicalCheck=0\r\n", 2, false, false},
        TimingCase{"hand edited word without the older key runs at every check",
                   "SyncTiming=x\r\n", 0, true, true},
        TimingCase{"key line without equals sign is an empty value",
                   "SyncTiming\r\nSyncTiming=0\r\nEnablePeriodicalCheck=0\r\n", 2, false, false},
        TimingCase{"stored timing wins over the older key",
                   "SyncTiming=1\r\nEnablePeriodicalCheck=0\r\n", 1, false, true},
        TimingCase{"by hand only", "SyncTiming=2\r\n", 2, false, false},
        TimingCase{"hexadecimal timing", "SyncTiming=0x2\r\n", 2, false, false}),
    IntentName<TimingCase>);

struct StoredLengthCase
{
    const char* intent;
    // Length of the text itself, without the two fence bytes.
    size_t bytes;
    bool whole;
};

class JobFileStoredLengthTest : public JobFileTest,
                                public ::testing::WithParamInterface<StoredLengthCase>
{
};

// StoresWhole is a prediction made before anything is written. The test checks it against real
// writes and reads, for a single value and for a list, so the two cannot disagree unnoticed.
TEST_P(JobFileStoredLengthTest, TextThatFitsReadsBackWhole)
{
    const StoredLengthCase& c = GetParam();
    const std::string text(c.bytes, 'd');
    EXPECT_EQ(StoresWhole(text), c.whole);
    // One entry that is too long makes the whole list fail, even next to a short one.
    EXPECT_EQ(StoresWhole(Strings{"*.txt", text}), c.whole);

    IniFile job(m_path);
    job.WriteStr(kJobSection, "PCFolder", text);
    job.WriteList(kJobSection, "ExceptDir", {text});
    // Only equality is checked; for text that is too long the test requires the result to differ,
    // not what it turns into.
    EXPECT_EQ(job.ReadStr(kJobSection, "PCFolder", "") == text, c.whole);
    Strings read;
    job.ReadList(kJobSection, "ExceptDir", read);
    EXPECT_EQ(read == Strings{text}, c.whole);
}

// The boundary comes from the fences: 2045 bytes plus 2 make 2047, which fits, while 2046 plus 2
// make 2048, which does not.
INSTANTIATE_TEST_SUITE_P(
    Length, JobFileStoredLengthTest,
    ::testing::Values(StoredLengthCase{"short", 10, true},
                      StoredLengthCase{"longest that fits with its fences", 2045, true},
                      StoredLengthCase{"one byte more", 2046, false},
                      StoredLengthCase{"far too long", 5000, false}),
    IntentName<StoredLengthCase>);

// Loading derives the copy mode from AddOverwriteOnly, and saving writes it out as OnewayMode.
// From then on the stored mode decides, and the older key stays in the file untouched.
TEST_F(JobFileTest, LegacyCopyJobHoldsOnewayModeAfterTheEditorSaves)
{
    IniFile job = JobWith("[JobData]\r\nPath=1\r\nAddOverwriteOnly=1\r\n");
    SaveJobSettings(job, LoadJobSettings(job, JobDefaults::Editor));
    EXPECT_EQ(job.ReadInt(kJobSection, "OnewayMode", -1), kOnewayCopy);
    EXPECT_TRUE(job.ReadBool(kJobSection, "AddOverwriteOnly", false));
}

// Follows one device folder through its four forms: as stored, as the editor shows it, as a run
// uses it, and as it is stored after saving.
struct CeFolderCase
{
    const char* intent;
    std::string stored;
    std::string editor;
    std::string run;
    std::string saved; // after the editor saves what it showed
};

class JobFileCeFolderTest : public JobFileTest, public ::testing::WithParamInterface<CeFolderCase>
{
};

// The root is one backslash in memory and two on disk. The summary does no conversion and returns
// the stored text.
TEST_P(JobFileCeFolderTest, DeviceRootIsStoredAsTwoBackslashes)
{
    IniFile job = JobWith("[JobData]\r\nCeFolder=" + Fenced(GetParam().stored) + "\r\n");
    const JobSettings editor = LoadJobSettings(job, JobDefaults::Editor);
    EXPECT_EQ(editor.CeFolder, GetParam().editor);
    EXPECT_EQ(LoadJobSettings(job, JobDefaults::Run).CeFolder, GetParam().run);
    EXPECT_EQ(LoadJobData(job, "Job").CeFolder, GetParam().stored);

    // Saves the editor form, not the run form: a run drops the trailing backslash, and writing
    // that back would change what the user entered.
    SaveJobSettings(job, editor);
    EXPECT_EQ(job.ReadStr(kJobSection, "CeFolder", "?"), GetParam().saved);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, JobFileCeFolderTest,
    ::testing::Values(CeFolderCase{"device root", "\\\\", "\\", "\\", "\\\\"},
                      CeFolderCase{"plain folder", "\\My Documents", "\\My Documents",
                                   "\\My Documents", "\\My Documents"},
                      CeFolderCase{"trailing backslash", "\\Data\\", "\\Data\\", "\\Data",
                                   "\\Data\\"},
                      CeFolderCase{"single backslash typed by hand is the root once saved", "\\",
                                   "\\", "", "\\\\"},
                      CeFolderCase{"empty", "", "", "", ""}),
    IntentName<CeFolderCase>);

// The root is the exception to stripping: removing its only separator would leave an empty path.
// The editor form keeps whatever was stored.
TEST_F(JobFileTest, RunFormOfThePcFolderHasNoTrailingSeparatorButKeepsTheRoot)
{
    IniFile job(m_path);
    for (const auto& [stored, run] : std::vector<std::pair<std::string, std::string>>{
             {"/home/u/Data/", "/home/u/Data"}, {"/home/u/Data", "/home/u/Data"}, {"/", "/"}}) {
        // The same IniFile is rewritten on each pass, so every load must see the value just
        // written and not the previous one.
        job.WriteStr(kJobSection, "PCFolder", stored);
        EXPECT_EQ(LoadJobSettings(job, JobDefaults::Run).PCFolder, run) << stored;
        EXPECT_EQ(LoadJobSettings(job, JobDefaults::Editor).PCFolder, stored);
    }
}

struct PatternCase
{
    const char* intent;
    Strings stored;
    Strings run;
};

class JobFilePatternTest : public JobFileTest, public ::testing::WithParamInterface<PatternCase>
{
};

// Completion happens for the run alone. The editor has to show the list as stored, or saving would
// write patterns the user never typed.
TEST_P(JobFilePatternTest, RunCompletesTheTargetPatterns)
{
    IniFile job(m_path);
    job.WriteList(kJobSection, "TargetFile", GetParam().stored);
    EXPECT_EQ(LoadJobSettings(job, JobDefaults::Run).TargetFile, GetParam().run);
    EXPECT_EQ(LoadJobSettings(job, JobDefaults::Editor).TargetFile, GetParam().stored);
}

// An empty list becomes *.* and *, and *.* on its own gains *. As soon as another pattern stands
// beside *.*, or a different one stands alone, the list is left as it is.
INSTANTIATE_TEST_SUITE_P(
    Patterns, JobFilePatternTest,
    ::testing::Values(PatternCase{"none stored", {}, {"*.*", "*"}},
                      PatternCase{"star dot star alone gets star", {"*.*"}, {"*.*", "*"}},
                      PatternCase{"one other pattern", {"*.txt"}, {"*.txt"}},
                      PatternCase{"star dot star among others", {"*.*", "*.txt"}, {"*.*", "*.txt"}}),
    IntentName<PatternCase>);

// Expected device recycle switch and folder for a run and for the editor, which treat a missing
// switch and a missing folder differently.
struct RecycleCase
{
    const char* intent;
    std::string keys;
    bool runRecycle;
    std::string runFolder;
    bool editorRecycle;
    std::string editorFolder;
};

class JobFileRecycleTest : public JobFileTest, public ::testing::WithParamInterface<RecycleCase>
{
};

TEST_P(JobFileRecycleTest, DeviceRecycleFolderIsReadOnlyWhenSwitchedOn)
{
    const IniFile job = JobWith("[JobData]\r\n" + GetParam().keys);
    const JobSettings run = LoadJobSettings(job, JobDefaults::Run);
    const JobSettings editor = LoadJobSettings(job, JobDefaults::Editor);
    EXPECT_EQ(run.CeRecycle, GetParam().runRecycle);
    EXPECT_EQ(run.CeRecycleFolder, GetParam().runFolder);
    EXPECT_EQ(editor.CeRecycle, GetParam().editorRecycle);
    EXPECT_EQ(editor.CeRecycleFolder, GetParam().editorFolder);
}

INSTANTIATE_TEST_SUITE_P(
    Recycle, JobFileRecycleTest,
    ::testing::Values(
        RecycleCase{"nothing stored", "", false, "", false, ""},
        RecycleCase{"on with a folder", "CeRecycle=1\r\nCeRecycleFolder=" + Fenced("\\Trash"),
                    true, "\\Trash\\", true, "\\Trash"},
        RecycleCase{"folder with backslash", "CeRecycle=1\r\nCeRecycleFolder=" + Fenced("\\T\\"),
                    true, "\\T\\", true, "\\T\\"},
        RecycleCase{"off hides the folder", "CeRecycle=0\r\nCeRecycleFolder=" + Fenced("\\Trash"),
                    false, "", false, ""},
        RecycleCase{"missing switch differs", "CeRecycleFolder=" + Fenced("\\Trash"), true,
                    "\\Trash\\", false, ""},
        RecycleCase{"on without a folder", "CeRecycle=1\r\n", false, "", true, ""}),
    IntentName<RecycleCase>);

// An unknown direction is replaced in both forms of the settings, so code that uses them meets no
// stray number such as 5.
TEST_F(JobFileTest, PathOutsideTheDirectionsReadsAsBothWays)
{
    const IniFile job = JobWith("[JobData]\r\nPath=5\r\n");
    EXPECT_EQ(LoadJobSettings(job, JobDefaults::Editor).Path, kPathBoth);
    EXPECT_EQ(LoadJobSettings(job, JobDefaults::Run).Path, kPathBoth);
}

// With UseFilter=0 a run ignores the message flag and the filter list even though both are stored.
// The editor still reads the flag.
TEST_F(JobFileTest, RunReadsConversionDetailsOnlyWhenConversionIsOn)
{
    // The filter text has no fences here and must read back as plain x all the same.
    const std::string filters = "ControlFilterMessage=1\r\nFilters.Count=1\r\nFilters.0=x\r\n";
    IniFile job = JobWith("[FiltersInfo]\r\nUseFilter=0\r\n" + filters);
    const JobSettings off = LoadJobSettings(job, JobDefaults::Run);
    EXPECT_FALSE(off.ControlFilterMessage);
    EXPECT_TRUE(off.Filters.empty());
    EXPECT_TRUE(LoadJobSettings(job, JobDefaults::Editor).ControlFilterMessage);

    job = JobWith("[FiltersInfo]\r\nUseFilter=1\r\n" + filters);
    const JobSettings on = LoadJobSettings(job, JobDefaults::Run);
    EXPECT_TRUE(on.ControlFilterMessage);
    EXPECT_EQ(on.Filters, Strings{"x"});
}

// Compares the complete file after a save, so key order, foreign keys and foreign sections are all
// covered by one expectation.
TEST_F(JobFileTest, SaveWritesTheEditorsKeysInOrderAndLeavesTheRestAlone)
{
    // LastStatus, EnablePeriodicalCheck and [LastLogData] are not the editor's and must survive.
    // The second stored filter must vanish, since the settings hold just one.
    IniFile job = JobWith("[JobData]\r\nLastStatus=" + Fenced("Complete") + "\r\n"
                          "EnablePeriodicalCheck=0\r\n"
                          "[FiltersInfo]\r\nUseFilter=1\r\nFilters.Count=2\r\nFilters.0=a\r\n"
                          "Filters.1=b\r\n"
                          "[LastLogData]\r\nBinData=1\r\n");
    JobSettings settings;
    settings.PCFolder = "/home/u/Data";
    settings.CeFolder = "\\";
    settings.TargetFile = {"*.txt"};
    settings.ExceptDir = {"\\sub"};
    settings.SyncTiming = kTimingFirstRunOnly;
    settings.Path = kPathPcToCe;
    settings.OnewayMode = kOnewayMove;
    settings.RetrieveSubdir = false;
    settings.Index = 3;
    settings.CeRecycleFolder = "\\Trash";
    settings.DialogImmediatelyBefore = true;
    settings.UseFilter = true;
    settings.ControlFilterMessage = true;
    // Four fields with the last two empty; the closing separators have to survive the round trip.
    settings.Filters = {".txt" + kDel + ".txt" + kDel + kDel};
    SaveJobSettings(job, settings);

    // New [JobData] keys follow the ones already there. [FiltersInfo] moves behind [LastLogData]
    // because the save drops the old section and writes a new one, which is also how Filters.1
    // disappears.
    EXPECT_EQ(OnDisk(), "[JobData]\r\nLastStatus=" + Fenced("Complete") + "\r\n"
                            "EnablePeriodicalCheck=0\r\n"
                            "PCFolder=" + Fenced("/home/u/Data") + "\r\n"
                            "CeFolder=" + Fenced("\\\\") + "\r\n"
                            "TargetFile.Count=1\r\nTargetFile.0=" + Fenced("*.txt") + "\r\n"
                            "Exceptions.Count=0\r\n"
                            "ExceptDir.Count=1\r\nExceptDir.0=" + Fenced("\\sub") + "\r\n"
                            "SyncTiming=1\r\nPath=1\r\nOnewayMode=2\r\nRetrieveSubdir=0\r\n"
                            "Index=3\r\nPCRecycle=1\r\nCeRecycle=0\r\n"
                            "CeRecycleFolder=" + Fenced("\\Trash") + "\r\n"
                            "DialogImmediatelyBefore=1\r\n"
                            "[LastLogData]\r\nBinData=1\r\n"
                            "[FiltersInfo]\r\nUseFilter=1\r\nControlFilterMessage=1\r\n"
                            "Filters.Count=1\r\nFilters.0="
                            + Fenced(".txt" + kDel + ".txt" + kDel + kDel) + "\r\n");

    JobSettings loaded;
    LoadJobSettings(job, JobDefaults::Editor, loaded);
    EXPECT_EQ(loaded.CeFolder, "\\");
    EXPECT_EQ(loaded.Filters, settings.Filters);
    EXPECT_EQ(loaded.SyncTiming, settings.SyncTiming);
    // The folder was saved, but CeRecycle=0 was saved with it, and the editor does not read the
    // folder while the switch is off.
    EXPECT_EQ(loaded.CeRecycleFolder, "");
}

// Default settings have conversion off. The stored details must go as well, or they would come
// back as soon as conversion was switched on again.
TEST_F(JobFileTest, SavingWithConversionOffLeavesOnlyUseFilter)
{
    IniFile job = JobWith("[FiltersInfo]\r\nUseFilter=1\r\nControlFilterMessage=1\r\n"
                          "Filters.Count=1\r\nFilters.0=x\r\n");
    SaveJobSettings(job, JobSettings{});
    EXPECT_NE(OnDisk().find("[FiltersInfo]\r\nUseFilter=0\r\n"), std::string::npos);
    EXPECT_FALSE(job.Check(kFiltersSection, "Filters.Count"));
    EXPECT_FALSE(job.Check(kFiltersSection, "ControlFilterMessage"));
}

// One filter entry, whether it splits into four fields, and what a run makes of it in each
// direction.
struct FilterCase
{
    const char* intent;
    std::string entry;
    bool parses;
    // Also the expectation for jobs that run both ways, which are judged by their PC to device
    // filter.
    FilterUse pcToCe;
    FilterUse ceToPc;
};

class JobFileFilterTest : public ::testing::TestWithParam<FilterCase>
{
};

// The same entry is classified for all three directions, and each call parses the text anew, so
// broken entries can be passed in directly.
TEST_P(JobFileFilterTest, EntriesSplitAtDelThenTab)
{
    FilterEntry entry;
    EXPECT_EQ(ParseFilterEntry(GetParam().entry, entry), GetParam().parses);
    EXPECT_EQ(ClassifyFilterForRun(GetParam().entry, kPathPcToCe, entry), GetParam().pcToCe);
    EXPECT_EQ(ClassifyFilterForRun(GetParam().entry, kPathBoth, entry), GetParam().pcToCe);
    EXPECT_EQ(ClassifyFilterForRun(GetParam().entry, kPathCeToPc, entry), GetParam().ceToPc);
}

const std::string kGuidA = "{00000000-0000-0000-0000-00000000000A}";
const std::string kGuidB = "{00000000-0000-0000-0000-00000000000B}";

// An entry needs four fields, and an empty last one counts if its separator is there. With mixed
// separators, splitting at DEL gives two fields and at tab three, so neither works. Equal
// extensions, or no filter at all, mean there is nothing to convert and the entry is ignored. If
// just the filter for the wanted direction is missing, the entry is broken.
INSTANTIATE_TEST_SUITE_P(
    Entries, JobFileFilterTest,
    ::testing::Values(
        FilterCase{"del with both filters", ".png" + kDel + ".bmp" + kDel + kGuidA + kDel + kGuidB,
                   true, FilterUse::Use, FilterUse::Use},
        FilterCase{"tab with both filters", ".png\t.bmp\t" + kGuidA + "\t" + kGuidB, true,
                   FilterUse::Use, FilterUse::Use},
        FilterCase{"only the pc to device filter", ".png" + kDel + ".bmp" + kDel + kGuidA + kDel,
                   true, FilterUse::Use, FilterUse::Broken},
        FilterCase{"only the device to pc filter", ".png" + kDel + ".bmp" + kDel + kDel + kGuidB,
                   true, FilterUse::Broken, FilterUse::Use},
        FilterCase{"same extension any case is ignored",
                   ".TXT" + kDel + ".txt" + kDel + kGuidA + kDel + kGuidB, true, FilterUse::Ignore,
                   FilterUse::Ignore},
        FilterCase{"no filter at all is ignored", ".png" + kDel + ".bmp" + kDel + kDel, true,
                   FilterUse::Ignore, FilterUse::Ignore},
        FilterCase{"three fields are broken", ".png" + kDel + ".bmp" + kDel + kGuidA, false,
                   FilterUse::Broken, FilterUse::Broken},
        FilterCase{"mixed separators are broken", ".png" + kDel + ".bmp\t" + kGuidA + "\t" + kGuidB,
                   false, FilterUse::Broken, FilterUse::Broken},
        FilterCase{"empty entry is broken", "", false, FilterUse::Broken, FilterUse::Broken}),
    IntentName<FilterCase>);

// The empty last field is the risky part: without the trailing separator the text would have three
// fields and no longer parse.
TEST(JobFileFilterFormatTest, FormattedEntryParsesBack)
{
    const FilterEntry entry{".md", ".txt", kGuidA, ""};
    const std::string text = FormatFilterEntry(entry);
    EXPECT_EQ(text, ".md" + kDel + ".txt" + kDel + kGuidA + kDel);
    FilterEntry back;
    ASSERT_TRUE(ParseFilterEntry(text, back));
    EXPECT_EQ(back.PCExt, ".md");
    EXPECT_EQ(back.CeExt, ".txt");
    EXPECT_EQ(back.PCToCeFilter, kGuidA);
    EXPECT_EQ(back.CeToPCFilter, "");
}

} // namespace
} // namespace tervane::storage
