/*
 * Runs the copy, move, delete, convert and folder functions against a simulated device and a
 * temporary PC folder, and checks contents, times, error codes and leftover staging files. The
 * fixture builds a fresh device, trash and RunContext for each of its tests; a test writes files
 * straight into the host folder behind the device, calls a transfer function with a device path,
 * and reads the result back from the host. Faults reach the simulator through environment
 * variables and take effect when its library restarts. The progress and sleep hooks let a test
 * stop a copy or change its source midway.
 */
#include "engine/transfer.h"

#include "device/device_fs.h"
#include "engine/transfer_support.h"
#include "simulated_device.h"
#include "system/recycle_bin.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tervane::engine {
namespace {

using test::At;
using test::ReadFile;
using test::SameTime;
using test::WriteFile;

// Plays a trash that takes nothing: the file stays where it is, so a caller that promised to keep
// the old file has to fail.
class RefusingRecycleBin final : public system::RecycleBin
{
public:
    bool MoveToTrash(const std::string&) override { return false; }
};

// Records what it converts; the conversion itself upper-cases the text.
class FakeConverter final : public FileConverter
{
public:
    // The call is recorded before Succeed is looked at, so refused conversions are listed too, and
    // a refusal returns before dst is written.
    bool Convert(const std::string& filterId, const std::string& src, const std::string& dst,
                 bool controlMessage) override
    {
        // A trailing "!" marks a call with controlMessage set: filter "md2txt" is then recorded as
        // "md2txt!".
        Calls.push_back(filterId + (controlMessage ? "!" : ""));
        if (!Succeed)
            return false;
        std::string text = ReadFile(src);
        // The cast to unsigned char is needed because std::toupper is undefined for negative
        // values, which bytes above 127 can be in a plain char.
        for (char& c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        WriteFile(dst, text);
        return true;
    }
    bool Succeed = true;
    std::vector<std::string> Calls;
};

class TransferTest : public testing::Test
{
protected:
    // A skip or a failed ASSERT in here keeps the test body from running, so the tests use
    // m_device and m_context without checking them for null.
    void SetUp() override
    {
        if (!test::SimulatedDevice::Available())
            GTEST_SKIP() << "the simulated device is not built";
        m_device = std::make_unique<test::SimulatedDevice>(m_temp);
        ASSERT_TRUE(m_device->Ready());
        m_context = std::make_unique<RunContext>(m_device->Api(), m_sleeper, m_recycle);
        // Only named here, not created. The conversion tests call is_empty on this folder, which
        // throws for a missing path, so by then a conversion must have made it.
        m_context->TempFolder = m_temp / "data-temp";
        std::filesystem::create_directories(m_temp / "pc");
    }

    std::string Pc(const std::string& rel) const { return m_temp / ("pc/" + rel); }
    std::string Host(const std::string& rel) const { return m_device->Host(rel); }
    // Writes to the host folder and not through the device API, so an injected fault cannot
    // disturb the preparation of a test.
    void DeviceFile(const std::string& rel, const std::string& content,
                    const ce::FILETIME& time = At(9, 30, 0))
    {
        // The content goes first, because writing would overwrite a time set before it.
        WriteFile(Host(rel), content);
        test::SetTime(Host(rel), time);
    }
    // Asks through the device API, unlike the checks on Host(), so the answer is the one a device
    // caller would get.
    bool DeviceExists(const std::string& cePath)
    {
        return device::DeviceExists(m_device->Api(), cePath);
    }
    // Files whose names mark them as unfinished copies, on either side.
    std::vector<std::string> Leftovers() const
    {
        std::vector<std::string> found;
        // The walk starts at the top of the temporary folder, so one call covers the PC folder,
        // the device root, the trash and the conversion folder.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_temp.Path())) {
            if (IsTemporaryName(entry.path().filename().string()))
                found.push_back(entry.path().string());
        }
        return found;
    }

    // Declared first and so destroyed last: the destructor of m_device still runs the command-line
    // tool, whose state lives in this folder.
    test::TempFolder m_temp;
    test::FakeSleeper m_sleeper;
    system::FolderRecycleBin m_recycle{m_temp / "trash"};
    std::unique_ptr<test::SimulatedDevice> m_device;
    // Built from the device's API, the sleeper and the bin, so it is declared after them and
    // destroyed before them.
    std::unique_ptr<RunContext> m_context;
};

TEST_F(TransferTest, CopyToPcCarriesContentAndTimes)
{
    // FILETIME counts in units of 100 ns, so 1234567 units add 0.1234567 s: the copy has a
    // fraction of a second to carry, not just whole seconds.
    const ce::FILETIME time = U64ToFileTime(FileTimeToU64(At(8, 15, 30)) + 1234567);
    DeviceFile("docs/a.txt", "device content", time);
    // The folder "new" does not exist yet; the copy has to create it.
    ASSERT_TRUE(CopyToPC("\\docs\\a.txt", Pc("new/a.txt"), false, *m_context));
    EXPECT_EQ(ReadFile(Pc("new/a.txt")), "device content");
    EXPECT_TRUE(SameTime(test::GetTime(Pc("new/a.txt")), time));
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(TransferTest, CopyToCeCarriesContentAndTimes)
{
    WriteFile(Pc("b.txt"), "pc content");
    test::SetTime(Pc("b.txt"), At(7, 0, 1));
    // Neither "deep" nor "er" exists on the device, so the copy must create more than one level.
    ASSERT_TRUE(CopyToCE(Pc("b.txt"), "\\deep\\er\\b.txt", false, {}, *m_context));
    EXPECT_EQ(ReadFile(Host("deep/er/b.txt")), "pc content");
    EXPECT_TRUE(SameTime(test::GetTime(Host("deep/er/b.txt")), At(7, 0, 1)));
    EXPECT_EQ(m_context->LastError, trOk);
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(TransferTest, CopyToCeWithoutAProbeStillSetsAsideWhatIsInTheWay)
{
    // The plan found nothing at the destination, so the copy does not look before it starts;
    // what stands there by the time the file is complete is still handled safely.
    struct Row
    {
        const char* intent;
        const char* inTheWay; // "file", "folder" or "" (nothing)
        bool succeeds;
        int32_t code;
    };
    const Row rows[] = {
        {"nothing there", "", true, trOk},
        {"a file there is replaced", "file", true, trOk},
        {"a folder there fails the copy", "folder", false, trOpenCE},
    };
    int n = 0;
    for (const Row& row : rows) {
        // Each row gets its own file, p0.txt, p1.txt and p2.txt, so what one row leaves in \dir is
        // not in the way of the next.
        std::string name(1, 'p');
        name += std::to_string(n++) + ".txt";
        WriteFile(Pc(name), "new");
        if (std::string(row.inTheWay) == "file")
            DeviceFile("dir/" + name, "old");
        else if (std::string(row.inTheWay) == "folder")
            std::filesystem::create_directories(Host("dir/" + name));
        // The final false is what turns off the look at the destination; the calls that leave it
        // out use the default.
        EXPECT_EQ(CopyToCE(Pc(name), "\\dir\\" + name, false, {}, *m_context, false), row.succeeds)
            << row.intent;
        EXPECT_EQ(m_context->LastError, row.code) << row.intent;
        if (row.succeeds) {
            EXPECT_EQ(ReadFile(Host("dir/" + name)), "new") << row.intent;
        }
        EXPECT_TRUE(Leftovers().empty()) << row.intent;
    }
}

TEST_F(TransferTest, CopyToCeMakesAgainAFolderThatWentAwayDuringTheRun)
{
    WriteFile(Pc("a.txt"), "a");
    WriteFile(Pc("b.txt"), "b");
    ASSERT_TRUE(CopyToCE(Pc("a.txt"), "\\gone\\a.txt", false, {}, *m_context));
    // Removed on the host without telling the context, so anything it may remember about having
    // made \gone is now out of date. The second copy uses the same context on purpose.
    std::filesystem::remove_all(Host("gone"));
    ASSERT_TRUE(CopyToCE(Pc("b.txt"), "\\gone\\b.txt", false, {}, *m_context, false));
    EXPECT_EQ(ReadFile(Host("gone/b.txt")), "b");
    EXPECT_EQ(m_context->LastError, trOk);
}

TEST_F(TransferTest, EmptyFilesCopyBothWaysAfterEarlierFailures)
{
    // A stale error from an earlier transfer: a successful copy must set LastError back to trOk
    // and not just leave it alone.
    m_context->LastError = trWriteCE;
    WriteFile(Pc("empty"), "");
    ASSERT_TRUE(CopyToCE(Pc("empty"), "\\empty", false, {}, *m_context));
    EXPECT_EQ(m_context->LastError, trOk);
    EXPECT_TRUE(std::filesystem::is_empty(Host("empty")));

    ASSERT_TRUE(CopyToPC("\\empty", Pc("back"), false, *m_context));
    EXPECT_TRUE(std::filesystem::is_empty(Pc("back")));
}

TEST_F(TransferTest, CopyToPcReplacesReadOnlyFileAndRecyclesTheOld)
{
    // The file is made read-only next. On Linux, moving or replacing a file depends on the
    // permissions of its folder, so mode 0444 need not block the copy.
    WriteFile(Pc("r.txt"), "old");
    ::chmod(Pc("r.txt").c_str(), 0444);
    DeviceFile("r.txt", "new");
    ASSERT_TRUE(CopyToPC("\\r.txt", Pc("r.txt"), true, *m_context));
    EXPECT_EQ(ReadFile(Pc("r.txt")), "new");
    EXPECT_EQ(ReadFile(m_temp / "trash/r.txt"), "old");
}

TEST_F(TransferTest, CopyToCeMovesTheOldFileIntoTheRecycleFolder)
{
    std::filesystem::create_directories(Host("Recycle"));
    // The recycle folder already holds a c.txt. The newly recycled file takes its place, so "old"
    // is what remains there and "older still" is gone.
    DeviceFile("Recycle/c.txt", "older still");
    DeviceFile("c.txt", "old");
    WriteFile(Pc("c.txt"), "new");
    ASSERT_TRUE(CopyToCE(Pc("c.txt"), "\\c.txt", true, "\\Recycle\\", *m_context));
    EXPECT_EQ(ReadFile(Host("c.txt")), "new");
    EXPECT_EQ(ReadFile(Host("Recycle/c.txt")), "old");
}

struct FailureRow
{
    const char* intent;
    const char* variable; // fault of the simulator, or empty
    const char* value;
    bool toDevice;
    int32_t code;
};

void PrintTo(const FailureRow& row, std::ostream* out)
{
    *out << row.intent;
}

// TransferTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second testing::Test base.
class TransferFailureTest : public TransferTest, public testing::WithParamInterface<FailureRow>
{
};

TEST_P(TransferFailureTest, LeavesTheOldDestinationAndNoPartialFile)
{
    const FailureRow& row = GetParam();
    // The source always holds "new" and the destination "old", so after the failure both files
    // must still read as they were written here. With toDevice set, that is "new pc" on the PC and
    // "old device" on the device.
    DeviceFile("f.txt", row.toDevice ? "old device" : "new device");
    WriteFile(Pc("f.txt"), row.toDevice ? "new pc" : "old pc");
    if (*row.variable != '\0')
        m_device->Inject(row.variable, row.value);

    const bool ok = row.toDevice ? CopyToCE(Pc("f.txt"), "\\f.txt", false, {}, *m_context)
                                 : CopyToPC("\\f.txt", Pc("f.txt"), false, *m_context);
    test::SimulatedDevice::ClearFaults();
    // Clearing the variables does not reach a library that is already running, so it is started
    // again without faults.
    m_device->Api().ReStart();

    EXPECT_FALSE(ok);
    EXPECT_EQ(m_context->LastError, row.code);
    EXPECT_EQ(ReadFile(Host("f.txt")), row.toDevice ? "old device" : "new device");
    EXPECT_EQ(ReadFile(Pc("f.txt")), row.toDevice ? "new pc" : "old pc");
    EXPECT_TRUE(Leftovers().empty());
}

// For the failing calls, the value lists which ones fail, counted from 1. Three failed opens or
// writes end a copy to the device, while one failed open ends a copy from it. Reads are retried:
// "1,2,3,4" is too many, though "1,2" is survived in ReadRetriesRideOverShortDeviceHiccups. A
// failed replace is reported as trWriteCE, like a failed write.
const FailureRow kFailureRows[] = {
    {"DeviceWriteFailsThreeTimes", "TERVANE_DEVSIM_FAIL_WRITE", "1,2,3", true, trWriteCE},
    {"DeviceCreateFailsThreeTimes", "TERVANE_DEVSIM_FAIL_OPEN", "1,2,3", true, trOpenCE},
    {"DeviceReplaceFails", "TERVANE_DEVSIM_FAIL_MOVE", "1", true, trWriteCE},
    {"DeviceReadFailsBeyondRetries", "TERVANE_DEVSIM_FAIL_READ", "1,2,3,4", false, trReadCE},
    {"DeviceOpenFails", "TERVANE_DEVSIM_FAIL_OPEN", "1", false, trOpenCE},
    // A device that keeps reporting 0 bytes for a file that has some: never an empty copy.
    {"DeviceSizeStaysZeroToPc", "TERVANE_DEVSIM_ZERO_SIZES", "1000", false, trSizeMismatch},
    {"DeviceSizeStaysZeroToDevice", "TERVANE_DEVSIM_ZERO_SIZES", "1000", true, trSizeMismatch},
};

INSTANTIATE_TEST_SUITE_P(Rows, TransferFailureTest, testing::ValuesIn(kFailureRows),
                         [](const testing::TestParamInfo<FailureRow>& info) {
                             // The intent becomes part of the test name, so it must be unique and
                             // hold only letters, digits and underscores.
                             return std::string(info.param.intent);
                         });

TEST_F(TransferTest, EmptyDeviceFileReportingZeroIsCopiedEmpty)
{
    DeviceFile("empty.txt", "");
    WriteFile(Pc("empty.txt"), "old pc");
    // With this fault the row DeviceSizeStaysZeroToPc fails with trSizeMismatch. Here the file
    // really is empty, so the reported zero is true and the copy must go through.
    m_device->Inject("TERVANE_DEVSIM_ZERO_SIZES", "1000");
    EXPECT_TRUE(CopyToPC("\\empty.txt", Pc("empty.txt"), false, *m_context));
    test::SimulatedDevice::ClearFaults();
    EXPECT_EQ(ReadFile(Pc("empty.txt")), "");
}

// The staging name beside a PC destination is easy to guess: a link planted there must not
// carry device data anywhere else.
TEST_F(TransferTest, CopyToPcNeverWritesThroughALinkAtItsStagingName)
{
    DeviceFile("a.txt", "device data");
    WriteFile(m_temp / "outside.txt", "outside");
    // This is the name TemporaryNameFor gives for a.txt. The link leads to an existing file, so a
    // plain open for writing would follow it and overwrite outside.txt.
    std::filesystem::create_symlink(m_temp / "outside.txt", Pc(".a.txt.tervane-part"));

    EXPECT_TRUE(CopyToPC("\\a.txt", Pc("a.txt"), false, *m_context));
    EXPECT_EQ(ReadFile(m_temp / "outside.txt"), "outside");
    EXPECT_EQ(ReadFile(Pc("a.txt")), "device data");
    // Renaming the planted link into place would leave a.txt as a link; the result has to be a
    // file of its own.
    EXPECT_FALSE(std::filesystem::is_symlink(Pc("a.txt")));
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(TransferTest, ReadRetriesRideOverShortDeviceHiccups)
{
    DeviceFile("h.txt", "hiccup");
    // The first two reads fail and the third is not on the list, so the copy recovers within its
    // retries.
    m_device->Inject("TERVANE_DEVSIM_FAIL_READ", "1,2");
    EXPECT_TRUE(CopyToPC("\\h.txt", Pc("h.txt"), false, *m_context));
    EXPECT_EQ(ReadFile(Pc("h.txt")), "hiccup");
}

TEST_F(TransferTest, MissingSourcesFailWithTheirCodes)
{
    EXPECT_FALSE(CopyToPC("\\nothing.txt", Pc("x"), false, *m_context));
    EXPECT_EQ(m_context->LastError, trOpenCE);
    EXPECT_FALSE(CopyToCE(Pc("nothing.txt"), "\\x", false, {}, *m_context));
    EXPECT_EQ(m_context->LastError, trOpenPC);
    EXPECT_FALSE(DeviceExists("\\x"));
}

TEST_F(TransferTest, StoppedCopiesLeaveOldDestinationsOnBothSides)
{
    // 3 MiB is above the 2 MiB limit for progress reports; a smaller file would never call the
    // hook that sets Stop.
    const std::string big(3 * 1024 * 1024, 'x');
    DeviceFile("s.bin", big);
    WriteFile(Pc("s.bin"), "old pc");
    WriteFile(Pc("t.bin"), big);
    DeviceFile("t.bin", "old device");
    // The first chunk is read, then the stop arrives.
    m_context->Progress = [&](int32_t percent) {
        if (percent > 0)
            m_context->Stop = true;
    };

    EXPECT_FALSE(CopyToPC("\\s.bin", Pc("s.bin"), false, *m_context));
    EXPECT_EQ(m_context->LastError, trStopped);
    // Stop stays set after a stopped copy. Without this reset the second copy would not get as far
    // as its own first chunk.
    m_context->Stop = false;
    EXPECT_FALSE(CopyToCE(Pc("t.bin"), "\\t.bin", false, {}, *m_context));
    EXPECT_EQ(m_context->LastError, trStopped);

    EXPECT_EQ(ReadFile(Pc("s.bin")), "old pc");
    EXPECT_EQ(ReadFile(Host("t.bin")), "old device");
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(TransferTest, StoppedCopyWithoutOldDestinationLeavesNothing)
{
    WriteFile(Pc("n.txt"), "data");
    // Four bytes are too few for progress reports, so the stop is raised from the sleep hook, when
    // the copy first pauses.
    m_sleeper.OnSleep = [&](uint32_t) { m_context->Stop = true; };
    EXPECT_FALSE(CopyToCE(Pc("n.txt"), "\\n.txt", false, {}, *m_context));
    EXPECT_EQ(m_context->LastError, trStopped);
    EXPECT_FALSE(DeviceExists("\\n.txt"));
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(TransferTest, ProgressOnlyAboveTwoMebibytes)
{
    std::vector<int32_t> reports;
    m_context->Progress = [&](int32_t percent) { reports.push_back(percent); };
    // 2097152 is exactly 2 * 1024 * 1024 and still silent; the copy below, one byte larger, is the
    // smallest that reports.
    WriteFile(Pc("two"), std::string(2097152, 'a'));
    ASSERT_TRUE(CopyToCE(Pc("two"), "\\two", false, {}, *m_context));
    EXPECT_TRUE(reports.empty());

    WriteFile(Pc("more"), std::string(2097153, 'a'));
    ASSERT_TRUE(CopyToCE(Pc("more"), "\\more", false, {}, *m_context));
    // At least one report is needed between the opening 0 and the closing 100.
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports.front(), 0);
    EXPECT_EQ(reports.back(), 100);
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_EQ(std::filesystem::file_size(Host("more")), 2097153u);
}

TEST_F(TransferTest, LargeCopyToTheDeviceRestartsTheConnectionFirst)
{
    // A restart is a stop and start of the library; a start with a new fault plan resets its
    // counters, which the failing write shows.
    WriteFile(Pc("small"), std::string(1048576, 'a'));
    // One byte above 1 MiB (1048576), the size of "small", which is the largest that is copied
    // without a restart.
    WriteFile(Pc("large"), std::string(1048577, 'a'));
    ::setenv("TERVANE_DEVSIM_FAIL_WRITE", "1,2,3", 1);
    // The fault was set with setenv because Inject would restart the library itself. The running
    // library has not seen the plan, so this copy succeeds.
    EXPECT_TRUE(CopyToCE(Pc("small"), "\\small", false, {}, *m_context));
    // The restart before this copy loads the plan, the first three writes fail, and the copy gives
    // up with trWriteCE.
    EXPECT_FALSE(CopyToCE(Pc("large"), "\\large", false, {}, *m_context));
    EXPECT_EQ(m_context->LastError, trWriteCE);
}

TEST_F(TransferTest, MovesDeleteTheSourceOnlyAfterTheCopy)
{
    DeviceFile("m.txt", "to pc");
    ASSERT_TRUE(MoveToPC("\\m.txt", Pc("m.txt"), {}, *m_context));
    EXPECT_EQ(ReadFile(Pc("m.txt")), "to pc");
    EXPECT_FALSE(DeviceExists("\\m.txt"));

    WriteFile(Pc("n.txt"), "to device");
    ASSERT_TRUE(MoveToCE(Pc("n.txt"), "\\n.txt", {}, *m_context));
    EXPECT_EQ(ReadFile(Host("n.txt")), "to device");
    EXPECT_FALSE(std::filesystem::exists(Pc("n.txt")));
}

TEST_F(TransferTest, MoveWithUndeletableSourceKeepsTheCopy)
{
    DeviceFile("u.txt", "stays");
    m_device->Inject("TERVANE_DEVSIM_FAIL_DELETE", "1");
    // The copy works and only the delete of the source fails, so the move returns false while the
    // file exists on both sides and no data is lost.
    EXPECT_FALSE(MoveToPC("\\u.txt", Pc("u.txt"), {}, *m_context));
    EXPECT_EQ(m_context->LastError, trDeleteCE);
    EXPECT_EQ(ReadFile(Pc("u.txt")), "stays");

    RefusingRecycleBin refusing;
    // The bin is handed over at construction, so a different one needs a context of its own.
    RunContext context(m_device->Api(), m_sleeper, refusing);
    WriteFile(Pc("v.txt"), "stays too");
    EXPECT_FALSE(MoveToCE(Pc("v.txt"), "\\v.txt", {true, false, {}}, context));
    EXPECT_EQ(context.LastError, trDeletePC);
    EXPECT_EQ(ReadFile(Host("v.txt")), "stays too");
    EXPECT_TRUE(std::filesystem::exists(Pc("v.txt")));
}

TEST_F(TransferTest, DeviceDeleteHonoursTheRecycleFolder)
{
    std::filesystem::create_directories(Host("Bin"));
    DeviceFile("d.txt", "bye");
    ::chmod(Host("d.txt").c_str(), 0444);
    // The first option is for the PC trash, the second for the device's recycle folder, and the
    // third names that folder. The source is read-only, which must not prevent the move.
    ASSERT_TRUE(CeDeleteFileProc("\\d.txt", m_device->Api(), {false, true, "\\Bin\\"}));
    EXPECT_EQ(ReadFile(Host("Bin/d.txt")), "bye");
    // The file now lies in \Bin, so a second delete finds nothing and must report failure.
    EXPECT_FALSE(CeDeleteFileProc("\\d.txt", m_device->Api(), {}));

    DeviceFile("e.txt", "gone");
    ASSERT_TRUE(CeDeleteFileProc("\\e.txt", m_device->Api(), {}));
    EXPECT_FALSE(DeviceExists("\\e.txt"));
}

TEST_F(TransferTest, PcDeleteUsesTheRecycleBinWhenAsked)
{
    WriteFile(Pc("a"), "1");
    WriteFile(Pc("b"), "2");
    EXPECT_TRUE(PCDeleteFileProc(Pc("a"), {true, false, {}}, m_recycle));
    EXPECT_EQ(ReadFile(m_temp / "trash/a"), "1");
    // Default options delete outright, so nothing may turn up in the trash.
    EXPECT_TRUE(PCDeleteFileProc(Pc("b"), {}, m_recycle));
    EXPECT_FALSE(std::filesystem::exists(m_temp / "trash/b"));
    EXPECT_FALSE(std::filesystem::exists(Pc("b")));
}

TEST_F(TransferTest, ForceDirectoriesStopsAtAFileInThePath)
{
    ASSERT_TRUE(CeForceDirectories("\\one\\two\\three", m_device->Api()));
    EXPECT_TRUE(std::filesystem::is_directory(Host("one/two/three")));
    // The root has no folder to create and counts as success.
    EXPECT_TRUE(CeForceDirectories("\\", m_device->Api()));

    DeviceFile("one/file", "x");
    EXPECT_FALSE(CeForceDirectories("\\one\\file\\below", m_device->Api()));
    EXPECT_FALSE(std::filesystem::exists(Host("one/file/below")));
}

TEST_F(TransferTest, ConvertingTransfersStageAndCleanUp)
{
    FakeConverter converter;
    // The context gets only a pointer; the test owns the converter, which must outlive every
    // conversion that uses it.
    m_context->Converter = &converter;
    WriteFile(Pc("note.md"), "hello");
    ASSERT_TRUE(ConvertToCE(Pc("note.md"), "\\note.txt", {}, false, true, "md2txt", *m_context));
    EXPECT_EQ(ReadFile(Host("note.txt")), "HELLO");
    EXPECT_EQ(converter.Calls, std::vector<std::string>{"md2txt!"});

    DeviceFile("back.txt", "world", At(6, 0, 0));
    WriteFile(Pc("back.md"), "old");
    ASSERT_TRUE(ConvertToPC("\\back.txt", Pc("back.md"), true, false, "txt2md", *m_context));
    EXPECT_EQ(ReadFile(Pc("back.md")), "WORLD");
    // The result carries the time of the device file, not the time at which the converted text was
    // written.
    EXPECT_TRUE(SameTime(test::GetTime(Pc("back.md")), At(6, 0, 0)));
    EXPECT_EQ(ReadFile(m_temp / "trash/back.md"), "old");
    EXPECT_TRUE(std::filesystem::is_empty(m_temp / "data-temp"));
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(TransferTest, ConversionFailuresKeepTheOldDestination)
{
    WriteFile(Pc("p.md"), "x");
    EXPECT_FALSE(ConvertToCE(Pc("p.md"), "\\p.txt", {}, false, false, "f", *m_context));
    EXPECT_EQ(m_context->LastError, trConvertFailed); // no converter at all

    FakeConverter converter;
    converter.Succeed = false;
    m_context->Converter = &converter;
    DeviceFile("q.txt", "new");
    WriteFile(Pc("q.md"), "old");
    EXPECT_FALSE(ConvertToPC("\\q.txt", Pc("q.md"), false, false, "f", *m_context));
    EXPECT_EQ(m_context->LastError, trConvertFailed);
    EXPECT_EQ(ReadFile(Pc("q.md")), "old");

    converter.Succeed = true;
    // The conversion itself works now and sending its result fails. A plain copy reports this
    // fault as trOpenCE, a converting one as trTransferFailed, and the staged text must still be
    // removed.
    m_device->Inject("TERVANE_DEVSIM_FAIL_OPEN", "1,2,3");
    EXPECT_FALSE(ConvertToCE(Pc("p.md"), "\\p.txt", {}, false, false, "f", *m_context));
    EXPECT_EQ(m_context->LastError, trTransferFailed);
    EXPECT_TRUE(std::filesystem::is_empty(m_temp / "data-temp"));
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(TransferTest, FolderMoveReportsWhichStepFailed)
{
    std::filesystem::create_directories(Host("gone"));
    TCopyCommand move;
    move.Kind = ckMoveDirToPC;
    move.CePath = "\\gone";
    move.PCPath = Pc("made");
    const TCommandOutcome done = ExecuteCommand(move, *m_context);
    EXPECT_TRUE(done.Succeeded);
    EXPECT_TRUE(std::filesystem::is_directory(Pc("made")));
    EXPECT_FALSE(std::filesystem::exists(Host("gone")));

    WriteFile(Pc("blocker"), "file");
    // A regular file stands where a parent folder is needed, so "sub" cannot be made. The command
    // still names \gone, which the first move removed, yet the failure must be reported as one of
    // creation.
    move.PCPath = Pc("blocker/sub");
    const TCommandOutcome blocked = ExecuteCommand(move, *m_context);
    EXPECT_FALSE(blocked.Succeeded);
    EXPECT_TRUE(blocked.CreationFailed);
}

TEST(FileTimesTest, RoundTripKeepsHundredNanoseconds)
{
    // 123456700 ns is a multiple of 100, the FILETIME unit, so it becomes 1234567 units and
    // nothing is lost on the way back.
    const timespec precise{1700000000, 123456700};
    const ce::FILETIME time = TimespecToFileTime(precise);
    const timespec back = FileTimeToTimespec(time);
    EXPECT_EQ(back.tv_sec, precise.tv_sec);
    EXPECT_EQ(back.tv_nsec, precise.tv_nsec);
    // The Unix epoch expressed in FILETIME units, which count from 1 January 1601.
    EXPECT_EQ(FileTimeToU64(TimespecToFileTime({0, 0})), 116444736000000000ULL);

    test::TempFolder temp;
    const std::string path = temp / "t";
    WriteFile(path, "t");
    // 9999999 units are 0.9999999 s, the last step before 12:00:01, so rounding up would show as
    // the next second.
    const ce::FILETIME odd = U64ToFileTime(FileTimeToU64(test::At(12, 0, 0)) + 9999999);
    ASSERT_TRUE(SetPcFileTimes(path, odd, odd));
    EXPECT_TRUE(SameTime(test::GetTime(path), odd));
}

TEST(FileTimesTest, AsignPcFileTimeCodes)
{
    test::TempFolder temp;
    WriteFile(temp / "src", "s");
    WriteFile(temp / "dst", "d");
    test::SetTime(temp / "src", test::At(3, 3, 3));
    EXPECT_EQ(AsignPCFileTime(temp / "src", temp / "dst"), trOk);
    EXPECT_TRUE(SameTime(test::GetTime(temp / "dst"), test::At(3, 3, 3)));
    EXPECT_EQ(AsignPCFileTime(temp / "missing", temp / "dst"), trOpenPC);
    // A missing target has its own code, trTempFile, so callers can tell it from a missing source.
    EXPECT_EQ(AsignPCFileTime(temp / "src", temp / "missing"), trTempFile);
}

TEST(TemporaryNameTest, ShortNamesKeepTheirNameLongOnesAreHashed)
{
    EXPECT_EQ(TemporaryNameFor("a.txt", 255), ".a.txt.tervane-part");
    EXPECT_TRUE(IsTemporaryName(".a.txt.tervane-part"));
    // 250 characters plus the leading dot and the 13 of ".tervane-part" make 264, over the limit
    // of 255, so the name has to be shortened.
    const std::string hashed = TemporaryNameFor(std::string(250, 'n'), 255);
    EXPECT_LE(hashed.size(), 255u);
    EXPECT_TRUE(IsTemporaryName(hashed));
    EXPECT_FALSE(IsTemporaryName("a.txt"));
    // A leading dot alone is not enough; otherwise ordinary hidden files would be taken for
    // unfinished copies.
    EXPECT_FALSE(IsTemporaryName(".profile"));
}

} // namespace
} // namespace tervane::engine

namespace tervane::engine {
namespace {

// A source written to while it is copied: the copy is not used and the destination stays.
struct ChangingSourceRow
{
    const char* intent;
    bool toDevice;
    const char* change; // "append" or "rewrite"
};

void PrintTo(const ChangingSourceRow& row, std::ostream* out)
{
    *out << row.intent;
}

class ChangingSourceTest : public TransferTest,
                           public testing::WithParamInterface<ChangingSourceRow>
{
};

TEST_P(ChangingSourceTest, CopyIsNotUsed)
{
    const ChangingSourceRow& row = GetParam();
    const std::string big(3 * 1024 * 1024, 'a'); // large enough for progress reports
    const std::string source = row.toDevice ? Pc("a.bin") : Host("docs/a.bin");
    const std::string dest = row.toDevice ? Host("docs/a.bin") : Pc("a.bin");
    WriteFile(source, big);
    WriteFile(dest, "old destination");
    bool changed = false;
    m_context->Progress = [&](int32_t percent) {
        // The change is made once, and only after the report of 0, so that part of the old content
        // has already been copied.
        if (changed || percent == 0)
            return;
        changed = true;
        if (std::string(row.change) == "append") {
            std::ofstream(source, std::ios::app) << "more";
        } else {
            // Opening for both reading and writing does not truncate: nine bytes at the start are
            // replaced and the size stays 3 MiB, so the size alone cannot reveal this change.
            std::fstream file(source, std::ios::in | std::ios::out | std::ios::binary);
            file << "rewritten";
            // Closed before the time is set, because the buffered write would otherwise land later
            // and change the time again.
            file.close();
            test::SetTime(source, At(12, 0, 0));
        }
    };

    const bool ok = row.toDevice ? CopyToCE(Pc("a.bin"), "\\docs\\a.bin", false, {}, *m_context)
                                 : CopyToPC("\\docs\\a.bin", Pc("a.bin"), false, *m_context);

    // Without a progress report the source would never have been touched, and the test would say
    // nothing about changing sources.
    EXPECT_TRUE(changed);
    EXPECT_FALSE(ok);
    EXPECT_EQ(m_context->LastError, trSourceChanged);
    EXPECT_EQ(ReadFile(dest), "old destination");
    EXPECT_TRUE(Leftovers().empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, ChangingSourceTest,
                         testing::Values(ChangingSourceRow{"AppendedOnThePc", true, "append"},
                                         ChangingSourceRow{"RewrittenOnThePc", true, "rewrite"},
                                         ChangingSourceRow{"AppendedOnTheDevice", false, "append"},
                                         ChangingSourceRow{"RewrittenOnTheDevice", false,
                                                           "rewrite"}),
                         [](const testing::TestParamInfo<ChangingSourceRow>& info) {
                             return std::string(info.param.intent);
                         });

TEST_F(TransferTest, FileTooLargeForTheDeviceIsRefusedBeforeTheFirstByte)
{
    const std::string path = Pc("huge.bin");
    WriteFile(path, "");
    // The size is 4294971296 bytes, past the 32-bit maximum of 4294967295; cut to 32 bits it would
    // look like a harmless 4096. The shift is done in off_t because 4 << 30 overflows an int.
    ASSERT_EQ(::truncate(path.c_str(), (off_t{4} << 30) + 4096), 0); // sparse: no disk used

    EXPECT_FALSE(CopyToCE(path, "\\docs\\huge.bin", false, {}, *m_context));

    EXPECT_EQ(m_context->LastError, trTooLarge);
    EXPECT_FALSE(DeviceExists("\\docs\\huge.bin"));
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(TransferTest, OverwriteThatPromisesTheTrashFailsWithoutIt)
{
    RefusingRecycleBin refusing;
    RunContext context(m_device->Api(), m_sleeper, refusing);
    DeviceFile("docs/a.txt", "new");
    WriteFile(Pc("a.txt"), "old");

    // The true asks for the old file to go to the trash. As the bin refuses it, the copy must give
    // up and leave "old" in place, not overwrite it.
    EXPECT_FALSE(CopyToPC("\\docs\\a.txt", Pc("a.txt"), true, context));

    EXPECT_EQ(context.LastError, trNoTrash);
    EXPECT_EQ(ReadFile(Pc("a.txt")), "old");
    EXPECT_TRUE(Leftovers().empty());
}

} // namespace
} // namespace tervane::engine
