/*
 * Checks what the planner makes of a given state of both sides: the commands it plans, the records
 * it keeps and the problems it reports. Each test fills an in-memory device and a real PC folder,
 * sets direction and mode in m_job, runs the planner and reads the results back from the same job.
 * The device pass has to run before the PC pass, which handles just what the first did not see.
 * Results are added to the job, so a test that plans twice has to start the second run from
 * cleared or still empty lists. The tables cover one item at a time; the single tests after them
 * cover names, patterns, conversion, hooks and stopping.
 */
#include "planner_fixture.h"

namespace tervane::engine {
namespace {

using test::At;
using test::FakeDevice;
using test::SameTime;

// One device item, with or without a PC counterpart and a recorded time.
struct DeviceRow
{
    const char* intent;
    // 0 is both ways, 1 to the device, 2 to the PC.
    int32_t path;
    // Matters for one-way jobs: 0 also deletes what the source lacks, 1 copies and keeps it, 2
    // moves.
    int32_t mode;
    bool folder;
    bool pcPresent;
    ce::FILETIME ceTime;
    // Put on disk only when pcPresent is set; recordedTime likewise needs recorded.
    ce::FILETIME pcTime;
    bool recorded;
    ce::FILETIME recordedTime;
    // ckNone stands for no command, in which case the item must be recorded instead.
    TCommandKind expected;
};

void PrintTo(const DeviceRow& row, std::ostream* out)
{
    *out << row.intent;
}

class DevicePassTable : public PlannerFixture, public testing::TestWithParam<DeviceRow>
{
};

TEST_P(DevicePassTable, DecidesTheKind)
{
    const DeviceRow& row = GetParam();
    m_job.Path = row.path;
    m_job.OnewayMode = row.mode;
    if (row.folder) {
        CeFolder("item", row.ceTime);
        if (row.pcPresent)
            PcFolder("item", row.pcTime);
    } else {
        CeFile("item", row.ceTime);
        if (row.pcPresent)
            PcFile("item", row.pcTime);
    }
    if (row.recorded)
        Recorded("item", row.recordedTime);

    // The PC pass is left out, so the count and the commands are the device pass's own.
    const int32_t count = GetCommandByCe(m_job, &m_stop, m_device);

    if (row.expected == ckNone) {
        EXPECT_EQ(count, 0);
        EXPECT_TRUE(m_job.Commands.empty());
        const TLogData* entry = Logged("item");
        ASSERT_NE(entry, nullptr);
        // The record holds the PC's time, not the device's. A device-only item that is kept has no
        // PC time and gets zero.
        EXPECT_TRUE(SameTime(entry->Time, row.pcPresent ? row.pcTime : ce::FILETIME{}));
        return;
    }
    ASSERT_EQ(count, 1);
    ASSERT_EQ(m_job.Commands.size(), 1u);
    const TCopyCommand& command = m_job.Commands.front();
    EXPECT_EQ(command.Kind, row.expected);
    EXPECT_EQ(command.RelName, "item");
    EXPECT_EQ(command.CePath, Ce("item"));
    EXPECT_EQ(command.PCPath, Pc("item"));
    EXPECT_TRUE(SameTime(command.CeTime, row.ceTime));
    // A move to the PC takes the device item whatever the PC holds, so the PC side is not looked
    // up and its time stays zero even in the row where the file exists there.
    const bool lookedUp = !(row.path == 2 && row.mode == 2);
    EXPECT_TRUE(SameTime(command.PCTime, row.pcPresent && lookedUp ? row.pcTime : ce::FILETIME{}));
    // A planned item is not recorded at this point, because its command has yet to run.
    EXPECT_TRUE(m_job.NewLog.empty());
}

// The times sit around the tolerance of five seconds: from kT0, kT4 and kT5 still count as the
// same time and kT6 counts as different.
const ce::FILETIME kT0 = At(10, 0, 0);
const ce::FILETIME kT4 = At(10, 0, 4);
const ce::FILETIME kT5 = At(10, 0, 5);
const ce::FILETIME kT6 = At(10, 0, 6);
const ce::FILETIME kLater = At(11, 0, 0);

// One-way rows overwrite the target on any difference beyond the tolerance, even when the target
// is newer: with the PC at 10:00:06 and the device at 10:00:00, a job to the PC still copies to
// the PC. Two-way rows follow the newer side. For an item gone from the PC the record decides: a
// device file 4 seconds from its recorded time is deleted, one 6 seconds away was changed since
// and is copied back.
const DeviceRow kDeviceRows[] = {
    {"MoveToPcFileEvenWhenPcHasIt", 2, 2, false, true, kT0, kT0, false, {}, ckMoveToPC},
    {"MoveToPcFolder", 2, 2, true, false, kT0, {}, false, {}, ckMoveDirToPC},
    {"SyncToCeDeletesDeviceOnlyFile", 1, 0, false, false, kT0, {}, false, {}, ckDeleteCE},
    {"SyncToCeRemovesDeviceOnlyFolder", 1, 0, true, false, kT0, {}, false, {}, ckRemoveDirCE},
    {"CopyToCeKeepsDeviceOnlyFile", 1, 1, false, false, kT0, {}, false, {}, ckNone},
    {"CopyToCeKeepsDeviceOnlyFolder", 1, 1, true, false, kT0, {}, false, {}, ckNone},
    {"SyncToPcCopiesDeviceOnlyFile", 2, 0, false, false, kT0, {}, false, {}, ckCopyToPC},
    {"CopyToPcCopiesDeviceOnlyFile", 2, 1, false, false, kT0, {}, false, {}, ckCopyToPC},
    {"CopyToPcMakesDeviceOnlyFolder", 2, 1, true, false, kT0, {}, false, {}, ckMakeDirPC},
    {"TwoWayNewDeviceFile", 0, 0, false, false, kT0, {}, false, {}, ckCopyToPC},
    {"TwoWayNewDeviceFolder", 0, 0, true, false, kT0, {}, false, {}, ckMakeDirPC},
    {"TwoWayFolderDeletedOnPc", 0, 0, true, false, kT0, {}, true, kT0, ckRemoveDirCE},
    {"TwoWayFileDeletedOnPcWithinTolerance", 0, 0, false, false, kT4, {}, true, kT0, ckDeleteCE},
    {"TwoWayFileChangedOnDeviceAfterDeletion", 0, 0, false, false, kT6, {}, true, kT0, ckCopyToPC},
    {"BothFoldersNeedNothing", 0, 0, true, true, kT0, kLater, false, {}, ckNone},
    {"BothFoldersOneWayNeedNothing", 1, 0, true, true, kT0, kLater, false, {}, ckNone},
    {"ToCePcNewer", 1, 0, false, true, kT0, kT6, false, {}, ckCopyToCE},
    {"ToCeDeviceHourNewerIsOverwritten", 1, 0, false, true, kLater, kT0, false, {}, ckCopyToCE},
    {"ToCeCopyStyleOverwritesToo", 1, 1, false, true, kLater, kT0, false, {}, ckCopyToCE},
    {"ToCeWithinTolerance", 1, 0, false, true, kT5, kT0, false, {}, ckNone},
    {"ToPcPcNewer", 2, 0, false, true, kT0, kT6, false, {}, ckCopyToPC},
    {"ToPcDeviceNewer", 2, 1, false, true, kT6, kT0, false, {}, ckCopyToPC},
    {"ToPcWithinTolerance", 2, 0, false, true, kT0, kT5, false, {}, ckNone},
    {"TwoWayPcNewer", 0, 0, false, true, kT0, kT6, false, {}, ckCopyToCE},
    {"TwoWayDeviceNewer", 0, 0, false, true, kT6, kT0, false, {}, ckCopyToPC},
    {"TwoWayFiveSecondsIsNotNewer", 0, 0, false, true, kT5, kT0, false, {}, ckNone},
};

INSTANTIATE_TEST_SUITE_P(Rows, DevicePassTable, testing::ValuesIn(kDeviceRows),
                         [](const testing::TestParamInfo<DeviceRow>& info) {
                             // GoogleTest rejects duplicate names and characters other than
                             // letters, digits and underscores, so a new row's intent has to keep
                             // to that.
                             return std::string(info.param.intent);
                         });

// One PC item the device pass did not see.
struct PcRow
{
    const char* intent;
    int32_t path;
    int32_t mode;
    bool folder;
    ce::FILETIME pcTime;
    bool recorded;
    // Compared with the PC time to tell an item deleted on the device from one that changed on the
    // PC afterwards.
    ce::FILETIME recordedTime;
    TCommandKind expected;
};

void PrintTo(const PcRow& row, std::ostream* out)
{
    *out << row.intent;
}

class PcPassTable : public PlannerFixture, public testing::TestWithParam<PcRow>
{
};

TEST_P(PcPassTable, DecidesTheKind)
{
    const PcRow& row = GetParam();
    m_job.Path = row.path;
    m_job.OnewayMode = row.mode;
    if (row.folder)
        PcFolder("item", row.pcTime);
    else
        PcFile("item", row.pcTime);
    if (row.recorded)
        Recorded("item", row.recordedTime);

    // The PC pass relies on the device pass having run. With nothing on the device it must plan
    // nothing itself, so the count that follows belongs to the PC pass.
    ASSERT_EQ(GetCommandByCe(m_job, &m_stop, m_device), 0);
    const int32_t count = GetCommandByPC(m_job, &m_stop);

    if (row.expected == ckNone) {
        EXPECT_EQ(count, 0);
        EXPECT_TRUE(m_job.Commands.empty());
        const TLogData* entry = Logged("item");
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(SameTime(entry->Time, row.pcTime));
        return;
    }
    ASSERT_EQ(count, 1);
    const TCopyCommand& command = m_job.Commands.front();
    EXPECT_EQ(command.Kind, row.expected);
    EXPECT_EQ(command.PCPath, Pc("item"));
    EXPECT_EQ(command.CePath, Ce("item"));
    EXPECT_EQ(command.RelName, "item");
    EXPECT_TRUE(SameTime(command.PCTime, row.pcTime));
    // There is no device item, so its time stays zero.
    EXPECT_TRUE(SameTime(command.CeTime, ce::FILETIME{}));
}

// Files and folders differ once the device has lost them. A recorded file is deleted on the PC
// only if its time is unchanged, and 4 seconds already send it back to the device. A folder is
// allowed the tolerance: 5 seconds off it is still removed, 6 seconds off it is made again on the
// device.
const PcRow kPcRows[] = {
    {"MoveToCeFile", 1, 2, false, kT0, false, {}, ckMoveToCE},
    {"MoveToCeFolder", 1, 2, true, kT0, false, {}, ckMoveDirToCE},
    {"SyncToCeCopiesFile", 1, 0, false, kT0, false, {}, ckCopyToCE},
    {"CopyToCeMakesFolder", 1, 1, true, kT0, false, {}, ckMakeDirCE},
    {"SyncToPcDeletesPcOnlyFile", 2, 0, false, kT0, false, {}, ckDeletePC},
    {"SyncToPcRemovesPcOnlyFolder", 2, 0, true, kT0, false, {}, ckRemoveDirPC},
    {"CopyToPcKeepsPcOnlyFile", 2, 1, false, kT0, false, {}, ckNone},
    {"CopyToPcKeepsPcOnlyFolder", 2, 1, true, kT0, false, {}, ckNone},
    {"TwoWayNewPcFile", 0, 0, false, kT0, false, {}, ckCopyToCE},
    {"TwoWayNewPcFolder", 0, 0, true, kT0, false, {}, ckMakeDirCE},
    {"TwoWayFileDeletedOnDevice", 0, 0, false, kT0, true, kT0, ckDeletePC},
    // The PC keeps its own times exactly: a PC time that moved at all is a change.
    {"TwoWayFileTouchedOnPcAfterDeletionOnDevice", 0, 0, false, kT4, true, kT0, ckCopyToCE},
    {"TwoWayFolderDeletedOnDevice", 0, 0, true, kT5, true, kT0, ckRemoveDirPC},
    {"TwoWayFileChangedAfterDeletion", 0, 0, false, kT6, true, kT0, ckCopyToCE},
    {"TwoWayFolderChangedAfterDeletion", 0, 0, true, kT6, true, kT0, ckMakeDirCE},
};

INSTANTIATE_TEST_SUITE_P(Rows, PcPassTable, testing::ValuesIn(kPcRows),
                         [](const testing::TestParamInfo<PcRow>& info) {
                             return std::string(info.param.intent);
                         });

class PlannerTest : public PlannerFixture, public testing::Test
{
};

// A file copied to a device that kept its own time: the record (two-way) or the kept device
// times (one-way to the device) hold the pair it got, {kCopy, 2 bytes}, for the PC time kT0.
struct KeptPairRow
{
    const char* intent;
    int32_t path;
    bool pcPresent;
    ce::FILETIME pcTime;
    // Compared, together with the size, with the kept pair and not with the PC time.
    ce::FILETIME ceTime;
    uint64_t ceSize;
    TCommandKind expected;
};

void PrintTo(const KeptPairRow& row, std::ostream* out)
{
    *out << row.intent;
}

class KeptPairTable : public PlannerFixture, public testing::TestWithParam<KeptPairRow>
{
};

// Two hours after kT0, so a direct comparison of the two sides would call the device file newer.
// Only the kept pair can show that nothing changed.
const ce::FILETIME kCopy = At(12, 0, 0);
// One second is within the tolerance used elsewhere, yet here it has to count as an edit, because
// the kept device time is compared exactly.
const ce::FILETIME kCopyPlusOne = At(12, 0, 1);
const ce::FILETIME kEdited = At(13, 0, 0);

TEST_P(KeptPairTable, DeviceFileStandsForThePcTimeWhileThePairHolds)
{
    const KeptPairRow& row = GetParam();
    m_job.Path = row.path;
    // Added directly to the device because the row sets the size as well as the time.
    m_device.AddFile(Ce("item"), row.ceTime, row.ceSize);
    if (row.pcPresent)
        PcFile("item", row.pcTime);
    // The PC size of 2 is that of the fixtures' "pc" content, so a PC file with the time kT0
    // matches its half of the record.
    TLogData kept{"item", kT0};
    kept.PCSize = 2;
    kept.CeSize = 2;
    kept.CeTime = kCopy;
    m_job.LastLog.push_back(kept);

    Plan();

    if (row.expected == ckNone) {
        EXPECT_TRUE(m_job.Commands.empty());
        const TLogData* entry = Logged("item");
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(SameTime(entry->Time, row.pcTime));
        EXPECT_TRUE(SameTime(entry->CeTime, kCopy)); // kept for the next run
        return;
    }
    ASSERT_EQ(m_job.Commands.size(), 1u);
    EXPECT_EQ(m_job.Commands.front().Kind, row.expected);
    // In each of these rows at most one side differs from the record, which is no conflict.
    EXPECT_FALSE(m_job.Commands.front().Conflict);
}

// Two-way, the side that left the record wins: a device time of 12:00:01 against the kept
// 12:00:00, or a size of 3 against 2, copies to the PC, while a PC time of 13:00 copies to the
// device. If the PC file is gone, an intact pair means deleting the device file and a broken one
// brings it back. To the device, a change on either side ends in a copy from the PC.
const KeptPairRow kKeptPairRows[] = {
    {"TwoWayHolds", 0, true, kT0, kCopy, 2, ckNone},
    {"TwoWayPcEditedIsAPcChange", 0, true, kEdited, kCopy, 2, ckCopyToCE},
    {"TwoWayDeviceEditedIsADeviceChange", 0, true, kT0, kCopyPlusOne, 2, ckCopyToPC},
    {"TwoWayDeviceSizeChangedIsADeviceChange", 0, true, kT0, kCopy, 3, ckCopyToPC},
    {"TwoWayDeletedOnPcWhileItHoldsGoes", 0, false, {}, kCopy, 2, ckDeleteCE},
    {"TwoWayDeletedOnPcAfterADeviceEditComesBack", 0, false, {}, kCopyPlusOne, 2, ckCopyToPC},
    {"OneWayHolds", 1, true, kT0, kCopy, 2, ckNone},
    {"OneWayPcEdited", 1, true, kEdited, kCopy, 2, ckCopyToCE},
    {"OneWayDeviceEdited", 1, true, kT0, kEdited, 2, ckCopyToCE},
    {"OneWayDeviceSizeChanged", 1, true, kT0, kCopy, 3, ckCopyToCE},
};

INSTANTIATE_TEST_SUITE_P(Rows, KeptPairTable, testing::ValuesIn(kKeptPairRows),
                         [](const testing::TestParamInfo<KeptPairRow>& info) {
                             return std::string(info.param.intent);
                         });

TEST_F(PlannerTest, MoveJobsRunOnlyTheirSourcePass)
{
    CeFile("a.txt", kT0);
    PcFile("b.txt", kT0);
    m_job.Path = 1;
    m_job.OnewayMode = 2;
    EXPECT_EQ(GetCommandByCe(m_job, &m_stop, m_device), 0);
    EXPECT_TRUE(m_job.NewLog.empty());
    // The device pass has to give up before it searches, not merely plan nothing after listing the
    // device.
    EXPECT_TRUE(m_device.Searches.empty());

    TJobInfo toPc = m_job;
    toPc.Path = 2;
    toPc.Commands.clear();
    // The mirrored case: "b.txt" exists on the PC, but in a move to the PC the PC is not the
    // source, so its pass neither plans nor records it.
    EXPECT_EQ(GetCommandByPC(toPc, &m_stop), 0);
    EXPECT_TRUE(toPc.NewLog.empty());
}

TEST_F(PlannerTest, MoveToPcMovesEveryDeviceFileAndLeavesThePcAlone)
{
    m_job.Path = 2;
    m_job.OnewayMode = 2;
    CeFile("same.txt", kT0);
    // Equal times would mean nothing to do in a copy job; a move still has to take the file off
    // the device.
    PcFile("same.txt", kT0);
    PcFile("pc-only.txt", kT0);
    EXPECT_EQ(Plan(), 1);
    const TCopyCommand* move = Find("same.txt");
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->Kind, ckMoveToPC);
    EXPECT_EQ(Find("pc-only.txt"), nullptr);
    // Neither the moved file nor the one left on the PC is recorded.
    EXPECT_TRUE(m_job.NewLog.empty());
}

TEST_F(PlannerTest, CopyStyleRecordsDeviceOnlyFilesWithZeroTime)
{
    m_job.Path = 1;
    m_job.OnewayMode = 1;
    CeFile("kept.txt", kT0);
    PcFile("new.txt", kT0);
    EXPECT_EQ(Plan(), 1);
    EXPECT_EQ(Find("new.txt")->Kind, ckCopyToCE);
    const TLogData* kept = Logged("kept.txt");
    ASSERT_NE(kept, nullptr);
    // Zero marks a file that has no PC counterpart whose time could be recorded.
    EXPECT_TRUE(SameTime(kept->Time, ce::FILETIME{}));
}

TEST_F(PlannerTest, FolderOnBothSidesIsRecordedWithThePcTime)
{
    CeFolder("Docs", kT0);
    PcFolder("Docs", kLater);
    EXPECT_EQ(Plan(), 0);
    // Both passes meet the folder, yet it is recorded once, and an hour's difference in folder
    // times leads to no command.
    ASSERT_EQ(m_job.NewLog.size(), 1u);
    EXPECT_EQ(m_job.NewLog[0].Name, "Docs");
    EXPECT_TRUE(SameTime(m_job.NewLog[0].Time, kLater));
}

TEST_F(PlannerTest, ItemsSeenOnTheDeviceAreNotPlannedAgainFromThePc)
{
    CeFile("a.txt", kT0);
    PcFile("a.txt", kT6); // copied to the device by the device pass
    CeFile("b.txt", kT0);
    PcFile("b.txt", kT0); // unchanged
    // The copied file has no new record, so the PC pass cannot rely on the log to skip it. It has
    // to know what the device pass saw, or "a.txt" would be planned twice.
    EXPECT_EQ(Plan(), 1);
    ASSERT_EQ(m_job.Commands.size(), 1u);
    EXPECT_EQ(m_job.Commands[0].Kind, ckCopyToCE);
    ASSERT_EQ(m_job.NewLog.size(), 1u);
    EXPECT_EQ(m_job.NewLog[0].Name, "b.txt");
}

TEST_F(PlannerTest, CounterpartsAreFoundWithoutRegardToCase)
{
    CeFolder("Sub", kT0);
    CeFile("Sub\\ReadMe.TXT", kT0);
    PcFolder("sub", kT0);
    PcFile("sub/readme.txt", kT0);
    EXPECT_EQ(Plan(), 0);
    ASSERT_EQ(m_job.NewLog.size(), 2u);
    // The record takes the device's spelling when the two differ in case.
    EXPECT_NE(Logged("Sub\\ReadMe.TXT"), nullptr);
    EXPECT_NE(Logged("Sub"), nullptr);

    // A changed device file is written over the PC file as the PC spells it.
    m_job.NewLog.clear();
    // A fresh device is needed because adding a file appends an entry: the old "ReadMe.TXT" with
    // the time kT0 would still be listed beside the new one.
    m_device = FakeDevice();
    m_device.AddFolder(kCeRoot);
    CeFolder("Sub", kT0);
    CeFile("Sub\\ReadMe.TXT", kLater);
    EXPECT_EQ(Plan(), 1);
    EXPECT_EQ(m_job.Commands[0].Kind, ckCopyToPC);
    // On a file system that respects case, the device's spelling would create a second file beside
    // "readme.txt".
    EXPECT_EQ(m_job.Commands[0].PCPath, Pc("sub/readme.txt"));
}

// Twins by the device's folding, with or without a device counterpart: one failed item, and
// nothing planned for either twin or the device file.
struct TwinRow
{
    const char* intent;
    const char* first; // in byte order
    const char* second;
    const char* device; // empty: none
};

void PrintTo(const TwinRow& row, std::ostream* out)
{
    *out << row.intent;
}

class TwinTable : public PlannerFixture, public testing::TestWithParam<TwinRow>
{
};

// The device cannot hold two names that differ only in case, so copying either twin would
// overwrite the other's counterpart.
TEST_P(TwinTable, NeitherTwinIsTouched)
{
    const TwinRow& row = GetParam();
    m_job.Path = 0;
    PcFile(row.first, kT0);
    PcFile(row.second, kT0);
    // An empty string begins with its terminator, so this tests for a device name. The device file
    // is 6 seconds newer than the twins and would be copied to the PC if it were matched to one of
    // them.
    if (*row.device != 0)
        CeFile(row.device, kT6);
    Recorded(row.first, kT0);

    EXPECT_EQ(Plan(), 0);

    EXPECT_TRUE(m_job.Commands.empty());
    ASSERT_EQ(m_job.PlanIssues.size(), 1u);
    EXPECT_EQ(m_job.PlanIssues[0].Kind, TPlanIssueKind::CaseCollision);
    // The problem is filed under the twin that comes second in byte order and names the first one
    // as the other: "a.txt" with "A.txt", as capitals sort before small letters in ASCII.
    EXPECT_EQ(m_job.PlanIssues[0].Path, Pc(row.second));
    EXPECT_EQ(m_job.PlanIssues[0].Other, Pc(row.first));
    // The record keeps what it had.
    ASSERT_NE(Logged(row.first), nullptr);
}

// The escapes are UTF-8 bytes, so folding ASCII letters alone would miss these twins. A hex escape
// runs on for as long as hex digits follow; the characters after these ones, such as "t" and ".",
// end it.
INSTANTIATE_TEST_SUITE_P(
    Rows, TwinTable,
    testing::Values(
        TwinRow{"AsciiWithoutDeviceFile", "A.txt", "a.txt", ""},
        TwinRow{"AsciiWithDeviceFile", "A.txt", "a.txt", "a.txt"},
        TwinRow{"LatinOneWithoutDeviceFile", "\xC3\x89t\xC3\xA9.txt", "\xC3\xA9t\xC3\xA9.txt", ""},
        TwinRow{"GreekWithDeviceFile", "\xCE\xA3.txt", "\xCF\x83.txt", "\xCF\x83.txt"},
        TwinRow{"CyrillicWithDeviceFile", "\xD0\x96.txt", "\xD0\xB6.txt", "\xD0\x96.txt"}),
    [](const testing::TestParamInfo<TwinRow>& info) { return std::string(info.param.intent); });

TEST_F(PlannerTest, CounterpartBeyondAsciiIsFoundAsTheDeviceFoldsCase)
{
    m_job.Path = 0;
    PcFile("Übersicht.txt", kT0);
    CeFile("übersicht.txt", kT0);
    Recorded("Übersicht.txt", kT0);

    EXPECT_EQ(Plan(), 0);
    EXPECT_TRUE(m_job.Commands.empty());
    // A single record shows that the two spellings were taken as one file; unpaired, the PC file
    // would have been handled on its own.
    EXPECT_EQ(m_job.NewLog.size(), 1u);
}

TEST_F(PlannerTest, DeviceNamesThatAreNotOnePcNameAreReported)
{
    m_job.Path = 2;
    m_device.AddRawEntry(kCeRoot, "a/b", true);
    // ".." is passed over silently, which is why four entries give three problems.
    m_device.AddRawEntry(kCeRoot, "..", true);
    m_device.AddRawEntry(kCeRoot, "x\\y", true);
    // Here the device's own flag rules the name out. The other entries are flagged usable and are
    // refused for the separators they contain.
    m_device.AddRawEntry(kCeRoot, "bad\xef\xbf\xbd", false);
    EXPECT_EQ(Plan(), 0);
    ASSERT_EQ(m_job.PlanIssues.size(), 3u);
    EXPECT_EQ(m_job.PlanIssues[0].Kind, TPlanIssueKind::UnusableName);
    EXPECT_EQ(m_job.PlanIssues[0].Path, Ce("a/b"));
    EXPECT_EQ(m_job.PlanIssues[1].Path, Ce("x\\y"));
    EXPECT_EQ(m_job.PlanIssues[2].Path, Ce("bad\xef\xbf\xbd"));
    EXPECT_TRUE(m_job.Commands.empty());
}

TEST_F(PlannerTest, SinglePatternListsThatPatternAndSkipsFolders)
{
    m_job.Path = 1;
    m_job.TargetFile = {"*.txt"};
    m_job.RetrieveSubdir = false;
    PcFile("a.txt", kT0);
    PcFile("b.doc", kT0);
    // The folder's name fits the pattern, but with subfolders off it must still not be made on the
    // device.
    PcFolder("dir.txt", kT0);
    CeFile("c.txt", kT0);
    EXPECT_EQ(Plan(), 2);
    // With one pattern and no subfolders to look for, the device can do the filtering, which
    // spares listing the whole folder.
    EXPECT_EQ(m_device.Searches, std::vector<std::string>{"\\Dev\\*.txt"});
    EXPECT_EQ(Find("a.txt")->Kind, ckCopyToCE);
    EXPECT_EQ(Find("c.txt")->Kind, ckDeleteCE);
    EXPECT_EQ(Find("dir.txt"), nullptr);
    EXPECT_EQ(Find("b.doc"), nullptr);
}

TEST_F(PlannerTest, SinglePatternWithASetIsMatchedHereNotByTheDevice)
{
    m_job.Path = 2;
    m_job.TargetFile = {"[a-c]*.txt"};
    m_job.RetrieveSubdir = false;
    CeFile("b1.txt", kT0);
    CeFile("d1.txt", kT0);
    EXPECT_EQ(Plan(), 1);
    // The search shows who did the matching: the device is asked for everything, and the planner
    // drops "d1.txt", which is outside a to c.
    EXPECT_EQ(m_device.Searches, std::vector<std::string>{"\\Dev\\*.*"});
    EXPECT_NE(Find("b1.txt"), nullptr);
}

TEST_F(PlannerTest, SinglePatternWithSubfoldersListsEverythingAndFiltersNames)
{
    m_job.Path = 1;
    m_job.TargetFile = {"*.txt"};
    PcFolder("docs", kT0);
    PcFile("docs/a.txt", kT0);
    PcFile("docs/b.doc", kT0);
    PcFolder("empty", kT0);
    // The pattern applies to files and not to folders, so "empty" is made although nothing in it
    // matches. With "docs" and "docs\a.txt" that gives three commands.
    EXPECT_EQ(Plan(), 3);
    // Asking the device for "*.txt" would hide its subfolders, so everything is listed and the
    // names are filtered afterwards.
    EXPECT_EQ(m_device.Searches, std::vector<std::string>{"\\Dev\\*.*"});
    EXPECT_EQ(Find("docs")->Kind, ckMakeDirCE);
    EXPECT_EQ(Find("docs\\a.txt")->Kind, ckCopyToCE);
    EXPECT_EQ(Find("empty")->Kind, ckMakeDirCE);
    EXPECT_EQ(Find("docs\\b.doc"), nullptr);
}

TEST_F(PlannerTest, ExceptionsLeaveMatchingFilesAlone)
{
    m_job.Path = 1;
    // "*.TMP" has to catch "scratch.tmp", so exceptions ignore case as well.
    m_job.Exceptions = {"*.TMP", "~*"};
    PcFile("keep.txt", kT0);
    PcFile("scratch.tmp", kT0);
    PcFile("~lock", kT0);
    EXPECT_EQ(Plan(), 1);
    EXPECT_NE(Find("keep.txt"), nullptr);
}

TEST_F(PlannerTest, ExcludedFolderIsSkippedWhateverItsCase)
{
    m_job.Path = 0;
    // The path counts from the job's root, so "PHOTOS" is skipped with its content while
    // "Sub\Photos" is not.
    m_job.ExceptDir = {"\\Photos"};
    CeFolder("PHOTOS", kT0);
    CeFile("PHOTOS\\a.jpg", kT0);
    CeFolder("Sub", kT0);
    CeFolder("Sub\\Photos", kT0);
    CeFile("Sub\\Photos\\b.jpg", kT0);
    PcFolder("Sub", kT0);
    // Starts with the excluded folder's name but is a different item, so the exclusion must
    // compare whole names.
    PcFile("photos.txt", kT0);
    // The folder below "Sub", its file and "photos.txt" make three; "Sub" itself is on both sides
    // and needs nothing.
    EXPECT_EQ(Plan(), 3);
    EXPECT_EQ(Find("PHOTOS"), nullptr);
    EXPECT_EQ(Find("PHOTOS\\a.jpg"), nullptr);
    EXPECT_EQ(Find("Sub\\Photos")->Kind, ckMakeDirPC);
    EXPECT_EQ(Find("Sub\\Photos\\b.jpg")->Kind, ckCopyToPC);
    EXPECT_EQ(Find("photos.txt")->Kind, ckCopyToCE);
}

TEST_F(PlannerTest, ExcludedFolderOnThePcSideToo)
{
    m_job.Path = 1;
    m_job.ExceptDir = {"\\build"};
    PcFolder("Build", kT0);
    PcFile("Build/out.o", kT0);
    // Shares its first letters with the excluded folder and is the one item left to copy.
    PcFile("build.txt", kT0);
    EXPECT_EQ(Plan(), 1);
    EXPECT_NE(Find("build.txt"), nullptr);
}

class PlannerConversionTest : public PlannerTest
{
protected:
    PlannerConversionTest()
    {
        // The order is the filter to the device, the filter to the PC, the PC extension and the
        // device extension.
        m_job.Filters.push_back({"png2bmp", "bmp2png", ".png", ".bmp"});
        // Switched on so that a test can see it arrive in the command.
        m_job.ControlFilterMessage = true;
    }
};

TEST_F(PlannerConversionTest, DeviceFileGetsThePcExtensionAsItsKey)
{
    m_job.Path = 2;
    CeFile("Pic.BMP", kT0);
    EXPECT_EQ(Plan(), 1);
    const TCopyCommand& command = m_job.Commands.front();
    EXPECT_EQ(command.Kind, ckConvertToPC);
    // The key is the name the file will have on the PC, so the next run finds the pair under it.
    // ".BMP" matches ".bmp" without regard to case, and the rest of the name keeps its spelling.
    EXPECT_EQ(command.RelName, "Pic.png");
    EXPECT_EQ(command.PCPath, Pc("Pic.png"));
    EXPECT_EQ(command.CePath, Ce("Pic.BMP"));
    EXPECT_EQ(command.Filter, "bmp2png");
    EXPECT_TRUE(command.ControlFilterMessage);
}

TEST_F(PlannerConversionTest, WithoutAFilterForTheDirectionItIsAPlainCopy)
{
    m_job.Path = 2;
    // Only the filter goes; the pair of extensions still applies, so the file is copied as it is
    // but under the name "Pic.png".
    m_job.Filters[0].CeToPCFilter.clear();
    CeFile("Pic.bmp", kT0);
    EXPECT_EQ(Plan(), 1);
    EXPECT_EQ(m_job.Commands.front().Kind, ckCopyToPC);
    EXPECT_EQ(m_job.Commands.front().RelName, "Pic.png");
    EXPECT_TRUE(m_job.Commands.front().Filter.empty());
}

TEST_F(PlannerConversionTest, PcFileConvertsToTheDeviceExtension)
{
    m_job.Path = 1;
    m_job.OnewayMode = 2;
    PcFile("a.png", kT0);
    EXPECT_EQ(Plan(), 1);
    const TCopyCommand& command = m_job.Commands.front();
    // Conversion and move are combined in one kind, so the mode must not be lost when a filter
    // applies.
    EXPECT_EQ(command.Kind, ckConvertMoveToCE);
    EXPECT_EQ(command.CePath, Ce("a.bmp"));
    EXPECT_EQ(command.RelName, "a.png");
    EXPECT_EQ(command.Filter, "png2bmp");
}

TEST_F(PlannerConversionTest, ConvertedPairIsMatchedAcrossExtensions)
{
    CeFile("a.bmp", kT0);
    PcFile("a.png", kT0);
    EXPECT_EQ(Plan(), 0);
    ASSERT_EQ(m_job.NewLog.size(), 1u);
    // Recorded once, under the PC's name. Without the match each side would seem to have a new
    // file, and both would be converted across.
    EXPECT_EQ(m_job.NewLog[0].Name, "a.png");
}

TEST_F(PlannerTest, WithoutAReporterCommandsHaveNoDetailRow)
{
    m_job.Path = 1;
    PcFile("a.txt", kT0);
    Plan();
    EXPECT_EQ(m_job.Commands.front().DetailIndex, -1);
}

TEST_F(PlannerTest, RecycleSettingsAreCopiedIntoEachCommand)
{
    m_job.Path = 1;
    m_job.PCRecycle = true;
    m_job.CeRecycle = false;
    // A folder is given although recycling on the device is off; the command must then carry an
    // empty folder, not this one.
    m_job.CeRecycleFolder = "\\Recycle\\";
    PcFile("a.txt", kT0);
    Plan();
    const TCopyCommand& command = m_job.Commands.front();
    EXPECT_TRUE(command.PCRecycle);
    EXPECT_FALSE(command.CeRecycle);
    EXPECT_TRUE(command.CeRecycleFolder.empty());
}

TEST_F(PlannerTest, HooksSeeEachFolderAndEachPlannedItem)
{
    m_job.Path = 1;
    PcFolder("d", kT0);
    PcFile("d/a.txt", kT0);
    std::vector<std::string> folders;
    std::vector<std::string> items;
    // The hooks are shared by the whole process and these lambdas refer to local variables, so
    // both must be removed before the test ends.
    common::SetRepSearchDirProc([&](const std::string& folder) { folders.push_back(folder); });
    common::SetRepFoundItemProc([&](const common::FoundItemReport& report) {
        items.push_back(report.Folder + "|" + report.FileName);
        return static_cast<int>(items.size()) + 100;
    });
    Plan();
    common::SetRepSearchDirProc(nullptr);
    common::SetRepFoundItemProc(nullptr);

    // The device is listed before the PC. It has no folder "d", so that folder is reported for the
    // PC alone.
    EXPECT_EQ(folders, (std::vector<std::string>{"\\Dev", m_pcRoot, Pc("d")}));
    ASSERT_EQ(items.size(), 2u);
    // A folder's content is reported before the folder itself, so "a.txt" gets the first index,
    // 100 + 1, and "d" the second. The hook's return value becomes the command's DetailIndex.
    EXPECT_EQ(items[0], Pc("d") + "|a.txt");
    EXPECT_EQ(Find("d\\a.txt")->DetailIndex, 101);
    EXPECT_EQ(Find("d")->DetailIndex, 102);
}

TEST_F(PlannerTest, StopEndsBothPassesAtTheNextEntry)
{
    m_job.Path = 1;
    for (int i = 0; i < 5; ++i)
        PcFile("f" + std::to_string(i) + ".txt", kT0);
    common::SetRepFoundItemProc([&](const common::FoundItemReport&) {
        // Set while the first item is being reported: that item's command still goes into the job,
        // and the other four files are not reached.
        m_stop = true;
        return 0;
    });
    const int32_t count = Plan();
    common::SetRepFoundItemProc(nullptr);
    EXPECT_EQ(count, 1);

    TJobInfo again = m_job;
    again.Commands.clear();
    // Gives the device pass something it would plan, so its zero comes from the stop flag, which
    // is still set, and not from an empty device.
    CeFile("x.txt", kT0);
    EXPECT_EQ(GetCommandByCe(again, &m_stop, m_device), 0);
    EXPECT_EQ(GetCommandByPC(again, &m_stop), 0);
}

TEST_F(PlannerTest, LeftoverTemporaryFilesAreClearedNotPlanned)
{
    m_job.Path = 1;
    PcFile(".a.txt.tervane-part", kT0);
    CeFile(".b.txt.tervane-part", kT0);
    EXPECT_EQ(Plan(), 0);
    EXPECT_TRUE(m_job.NewLog.empty());
    ASSERT_EQ(m_job.Leftovers.size(), 2u);
    // The device pass runs first, so its leftover comes first in the list.
    EXPECT_TRUE(m_job.Leftovers[0].OnDevice);
    EXPECT_EQ(m_job.Leftovers[0].Path, Ce(".b.txt.tervane-part"));
    EXPECT_FALSE(m_job.Leftovers[1].OnDevice);
    EXPECT_EQ(m_job.Leftovers[1].Path, Pc(".a.txt.tervane-part"));
    // A partly written file is never put back under its real name, unlike an old file that was set
    // aside.
    EXPECT_TRUE(m_job.Leftovers[1].RestoreTo.empty());
}

TEST_F(PlannerTest, DeviceRootJobUsesSingleBackslashPaths)
{
    // The root already ends in a backslash, so joining it to a name with another one would give
    // two in a row.
    m_job.CeFolder = "\\";
    m_job.Path = 1;
    m_device.AddFolder("\\x");
    PcFile("a.txt", kT0);
    Plan();
    // Looked up by name because the device's own folder "x" may be planned as well.
    ASSERT_NE(Find("a.txt"), nullptr);
    EXPECT_EQ(Find("a.txt")->CePath, "\\a.txt");
}

} // namespace
} // namespace tervane::engine
