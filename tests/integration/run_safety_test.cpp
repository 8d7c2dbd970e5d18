// tervane-run never destroys a file by mistake: folders that cannot be read, PC links, a device
// that lies about sizes, a record that cannot be saved, leftovers of interrupted copies and names
// that would forge log lines.
#include "run_fixture.h"

#include <unistd.h>

namespace tervane::integration {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr int64_t kOld = 1700000000;
constexpr int64_t kNew = 1700003600;
constexpr const char* kUnreadable = "could not be read";

class RunSafetyTest : public RunFixture
{
protected:
    // A job "docs" (two-way unless edit says otherwise) with top.txt and sub/a.txt, sub/b.txt,
    // in step after one run.
    void InStepJob(const std::function<void(storage::JobSettings&)>& edit = nullptr)
    {
        AddJob("docs", 0, edit);
        Write(Pc("docs", "top.txt"), "top", kOld);
        Write(Pc("docs", "sub/a.txt"), "a", kOld);
        // Made on the PC in a one-way job, which would delete it were it only on the device.
        Write(edit ? Pc("docs", "sub/b.txt") : Dev("docs", "sub/b.txt"), "b", kOld);
        const ProcessResult first = Run({"pda:docs"});
        ASSERT_EQ(first.ExitCode, 0) << first.Out << first.Err;
        ASSERT_THAT(Files(Dev("docs")), ElementsAre("sub/a.txt", "sub/b.txt", "top.txt"));
        ASSERT_THAT(Files(Pc("docs")), ElementsAre("sub/a.txt", "sub/b.txt", "top.txt"));
    }

    // tervane-run as an ordinary user, for whom permissions count (tests run as root in CI).
    ProcessResult RunAsUser(const std::vector<std::string>& args)
    {
        if (::geteuid() != 0)
            return Run(args);
        for (const auto& entry : fs::recursive_directory_iterator(m_root))
            ::lchown(entry.path().c_str(), kNobody, kNobody);
        ::lchown(m_root.c_str(), kNobody, kNobody);
        std::vector<std::string> wrapped = {"--reuid=65534", "--regid=65534", "--clear-groups",
                                            RunProgram()};
        wrapped.insert(wrapped.end(), args.begin(), args.end());
        return RunProcess("/usr/bin/setpriv", wrapped, Env({}));
    }

    std::string SessionText() const
    {
        std::string text;
        for (const std::string& line : SessionLog())
            text += line + "\n";
        return text;
    }

    // Another user cannot reach the connection manager of this one: the permission cases run
    // with the simulator reached directly.
    bool NeedsDirectDevice() const { return OverWire() && ::geteuid() == 0; }

    static constexpr uid_t kNobody = 65534;
};

TEST_F(RunSafetyTest, PcFolderThatCannotBeReadDeletesNothingOnTheDevice)
{
    if (NeedsDirectDevice())
        GTEST_SKIP() << "the connection manager serves its own user only";
    InStepJob();
    fs::permissions(Pc("docs", "sub"), fs::perms::none);

    const ProcessResult blocked = RunAsUser({"pda:docs"});
    fs::permissions(Pc("docs", "sub"), fs::perms::owner_all);

    EXPECT_EQ(blocked.ExitCode, 1) << blocked.Out << blocked.Err;
    EXPECT_THAT(Files(Dev("docs")), ElementsAre("sub/a.txt", "sub/b.txt", "top.txt"));
    EXPECT_THAT(StoredStatus("docs"), HasSubstr("1 item(s) failed"));
    EXPECT_THAT(SessionText(), HasSubstr(kUnreadable));
    EXPECT_THAT(Read(JobFile("docs", ".errorlog")), HasSubstr(Pc("docs", "sub")));

    // Readable again: as if nothing had happened.
    const ProcessResult healed = RunAsUser({"pda:docs"});
    EXPECT_EQ(healed.ExitCode, 0) << healed.Out << healed.Err;
    EXPECT_THAT(healed.Out, HasSubstr("0 command(s) executed"));
    EXPECT_THAT(Files(Pc("docs")), ElementsAre("sub/a.txt", "sub/b.txt", "top.txt"));
}

// The device's search of "sub" fails, at once or part way (finds run depth first: the job's
// folder, then "sub"; the first find-next is inside "sub").
struct DeviceFailureRow
{
    const char* intent;
    int path;
    const char* variable;
    const char* value;
};

class RunDeviceFolderTest : public RunSafetyTest,
                            public ::testing::WithParamInterface<DeviceFailureRow>
{
};

TEST_P(RunDeviceFolderTest, DeviceFolderThatCannotBeListedDeletesNothingOnThePc)
{
    const DeviceFailureRow& row = GetParam();
    InStepJob();
    storage::IniFile(JobFile("docs")).WriteInt("JobData", "Path", row.path);

    const ProcessResult blocked = Run({"pda:docs"}, {{row.variable, row.value}});

    EXPECT_EQ(blocked.ExitCode, 1) << blocked.Out << blocked.Err;
    EXPECT_THAT(Files(Pc("docs")), ElementsAre("sub/a.txt", "sub/b.txt", "top.txt"));
    EXPECT_THAT(Files(Dev("docs")), ElementsAre("sub/a.txt", "sub/b.txt", "top.txt"));
    EXPECT_THAT(blocked.Out, HasSubstr(kUnreadable));

    const ProcessResult healed = Run({"pda:docs"});
    EXPECT_EQ(healed.ExitCode, 0) << healed.Out << healed.Err;
    EXPECT_THAT(healed.Out, HasSubstr("0 command(s) executed"));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RunDeviceFolderTest,
    ::testing::Values(DeviceFailureRow{"BothWaysAtOnce", 0, "TERVANE_DEVSIM_FAIL_FIND", "2"},
                      DeviceFailureRow{"BothWaysPartWay", 0, "TERVANE_DEVSIM_FAIL_FIND_NEXT", "1"},
                      DeviceFailureRow{"SyncToPcAtOnce", 2, "TERVANE_DEVSIM_FAIL_FIND", "2"}),
    [](const ::testing::TestParamInfo<DeviceFailureRow>& info) { return info.param.intent; });

TEST_F(RunSafetyTest, PcFolderReplacedByALinkIsLeftAloneOnBothSides)
{
    InStepJob();
    // The folder moved elsewhere with its files, a link in its place, and a new device file.
    fs::rename(Pc("docs", "sub"), Path("elsewhere"));
    fs::create_directory_symlink(Path("elsewhere"), Pc("docs", "sub"));
    Write(Dev("docs", "sub/new.txt"), "new on the device", kNew);
    const std::vector<std::string> elsewhere = TreeListing(Path("elsewhere"));

    for (int run = 0; run < 2; ++run) {
        const ProcessResult result = Run({"pda:docs"});
        EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
        EXPECT_THAT(result.Out, HasSubstr("Left alone"));
    }
    EXPECT_THAT(Files(Dev("docs")),
                ElementsAre("sub/a.txt", "sub/b.txt", "sub/new.txt", "top.txt"));
    EXPECT_EQ(TreeListing(Path("elsewhere")), elsewhere);
    EXPECT_TRUE(fs::is_symlink(Pc("docs", "sub")));
}

TEST_F(RunSafetyTest, OneWaySyncToTheDeviceLeavesTheDeviceCopyOfALinkedFolder)
{
    InStepJob([](storage::JobSettings& s) { s.Path = storage::kPathPcToCe; });
    fs::rename(Pc("docs", "sub"), Path("elsewhere"));
    fs::create_directory_symlink(Path("elsewhere"), Pc("docs", "sub"));

    const ProcessResult result = Run({"pda:docs"});

    EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
    EXPECT_THAT(Files(Dev("docs")), ElementsAre("sub/a.txt", "sub/b.txt", "top.txt"));
}

TEST_F(RunSafetyTest, DeviceReportingSizeZeroFailsTheCopyAndKeepsThePcFile)
{
    InStepJob();
    Write(Dev("docs", "top.txt"), "changed on the device", kNew);

    const ProcessResult lying = Run({"pda:docs"}, {{"TERVANE_DEVSIM_ZERO_SIZES", "1000"}});

    EXPECT_EQ(lying.ExitCode, 1) << lying.Out << lying.Err;
    EXPECT_EQ(Read(Pc("docs", "top.txt")), "top");
    EXPECT_THAT(StoredStatus("docs"), HasSubstr("1 item(s) failed"));

    const ProcessResult healed = Run({"pda:docs"});
    EXPECT_EQ(healed.ExitCode, 0) << healed.Out << healed.Err;
    EXPECT_EQ(Read(Pc("docs", "top.txt")), "changed on the device");
}

TEST_F(RunSafetyTest, RecordThatCannotBeWrittenFailsTheJob)
{
    InStepJob();
    fs::remove(JobFile("docs", ".lastrecord"));
    Write(JobFile("docs", ".lastrecord") + "/in-the-way", "x");

    const ProcessResult result = Run({"pda:docs"});

    EXPECT_EQ(result.ExitCode, 1) << result.Out << result.Err;
    EXPECT_THAT(result.Out, Not(HasSubstr("Complete")));
    EXPECT_THAT(StoredStatus("docs"), HasSubstr("item(s) failed"));
    EXPECT_THAT(SessionText(), HasSubstr("Failed to save the last record of the job."));
    EXPECT_THAT(Read(JobFile("docs", ".errorlog")), HasSubstr(".lastrecord"));
}

TEST_F(RunSafetyTest, JobFileThatCannotBeWrittenFailsTheJob)
{
    if (NeedsDirectDevice())
        GTEST_SKIP() << "the connection manager serves its own user only";
    InStepJob();
    const ProcessResult result = [&] {
        // Nothing in the device's folder of job files can be replaced.
        fs::permissions(Path("data/pda"), fs::perms::owner_read | fs::perms::owner_exec);
        ProcessResult r = RunAsUser({"pda:docs"});
        fs::permissions(Path("data/pda"), fs::perms::owner_all);
        return r;
    }();

    EXPECT_EQ(result.ExitCode, 1) << result.Out << result.Err;
    EXPECT_THAT(SessionText(), HasSubstr("Failed to save the last record of the job."));
}

TEST_F(RunSafetyTest, LeftoversOfInterruptedCopiesAreClearedAndSetAsideFilesGoBack)
{
    InStepJob();
    // An interrupted copy of a new file on each side, and an old file set aside on the device
    // just before its replacement would have taken its name.
    Write(Dev("docs", ".gone.txt.tervane-part"), "partial", kNew);
    Write(Pc("docs", "sub/.gone.txt.tervane-part"), "partial", kNew);
    fs::rename(Dev("docs", "top.txt"), Dev("docs", ".top.txt.tervane-old"));

    const ProcessResult result = Run({"pda:docs"});

    EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
    EXPECT_THAT(Files(Dev("docs")), ElementsAre("sub/a.txt", "sub/b.txt", "top.txt"));
    EXPECT_THAT(Files(Pc("docs")), ElementsAre("sub/a.txt", "sub/b.txt", "top.txt"));
    EXPECT_EQ(Read(Dev("docs", "top.txt")), "top");
    EXPECT_THAT(SessionText(), HasSubstr("Deleted a partial file left by an interrupted copy."));
    EXPECT_THAT(SessionText(), HasSubstr("Restored a file set aside by an interrupted copy."));

    const ProcessResult after = Run({"pda:docs"});
    EXPECT_THAT(after.Out, HasSubstr("0 command(s) executed"));
}

TEST_F(RunSafetyTest, NamesHoldingLineBreaksStayOnOneLogLine)
{
    AddJob("docs", 0);
    Write(Pc("docs", "x\r\n[-SessionEnd-]\r\ny.txt"), "forged", kOld);

    Run({"pda:docs"});

    const std::vector<std::string> log = SessionLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(std::count(log.begin(), log.end(), "[-SessionEnd-]"), 1);
    EXPECT_EQ(log.back(), "[-SessionEnd-]");
    std::vector<std::string> errors;
    storage::ReadLogLines(JobFile("docs", ".errorlog"), errors);
    EXPECT_LE(errors.size(), 1u);
}

} // namespace
} // namespace tervane::integration
