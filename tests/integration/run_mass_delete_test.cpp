// tervane-run and the guard against mass deletion: a job whose plan would delete much of one
// side, or whose folder came up empty, is refused with exit code 1 and touches nothing, unless
// --allow-mass-delete is given.
#include "run_fixture.h"

#include "storage/datadir.h"

namespace tervane::integration {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr int64_t kOld = 1700000000;

struct GuardCase
{
    const char* Name;
    int Files;       // in step on both sides after the first run
    int RemovedOnPc; // then deleted on the PC (all of them: the folder is empty)
    int Setting;     // [Option] MassDeleteGuard; -1 leaves it out (the default)
    bool Allow;      // --allow-mass-delete
    bool OneWaySync; // a Sync job PC -> device instead of a two-way job
    bool Refused;
};

void PrintTo(const GuardCase& c, std::ostream* out)
{
    *out << c.Name;
}

class MassDeleteRun : public RunFixture, public ::testing::WithParamInterface<GuardCase>
{
};

TEST_P(MassDeleteRun, RefusesOrRunsTheJob)
{
    const GuardCase& c = GetParam();
    AddJob("docs", 0, [&](storage::JobSettings& s) {
        if (c.OneWaySync) {
            s.Path = storage::kPathPcToCe;
            s.OnewayMode = storage::kOnewaySync;
        }
    });
    for (int i = 0; i < c.Files; ++i)
        Write(Pc("docs", "f" + std::to_string(i) + ".txt"), "text", kOld);
    ProcessResult first = Run({"pda:docs"});
    ASSERT_EQ(first.ExitCode, 0) << first.Err;
    ASSERT_EQ(Files(Dev("docs")).size(), static_cast<size_t>(c.Files));
    if (c.Setting >= 0) {
        storage::IniFile settings(storage::DataDir(Path("data/")).SettingsPath());
        settings.WriteInt("Option", "MassDeleteGuard", c.Setting);
    }
    for (int i = 0; i < c.RemovedOnPc; ++i)
        fs::remove(Pc("docs", "f" + std::to_string(i) + ".txt"));
    const auto device = TreeListing(Dev("docs"));
    const std::string record = Read(JobFile("docs", ".lastrecord"));

    std::vector<std::string> args = {"pda:docs"};
    if (c.Allow)
        args.insert(args.begin(), "--allow-mass-delete");
    ProcessResult second = Run(args);

    if (c.Refused) {
        EXPECT_EQ(second.ExitCode, 1) << second.Out << second.Err;
        EXPECT_THAT(second.Err, HasSubstr("The job 'docs' would delete many items."));
        EXPECT_THAT(second.Err, HasSubstr("--allow-mass-delete"));
        EXPECT_THAT(second.Out, HasSubstr("job docs: Not run: " + std::to_string(c.RemovedOnPc) +
                                          " item(s) would be deleted"));
        EXPECT_EQ(TreeListing(Dev("docs")), device);
        EXPECT_EQ(Read(JobFile("docs", ".lastrecord")), record);
        EXPECT_THAT(StoredStatus("docs"), HasSubstr("Not run: "));
        EXPECT_THAT(SessionLog(), testing::Contains(HasSubstr("docs: Not run: ")));
    } else {
        EXPECT_EQ(second.ExitCode, 0) << second.Out << second.Err;
        EXPECT_THAT(second.Err, Not(HasSubstr("would delete many items")));
        EXPECT_EQ(Files(Dev("docs")).size(), static_cast<size_t>(c.Files - c.RemovedOnPc));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Guard, MassDeleteRun,
    ::testing::Values(
        // 12 of 20 recorded items: over half, and at least 10.
        GuardCase{"MostItemsDeletedIsRefused", 20, 12, -1, false, false, true},
        GuardCase{"AllowedByTheOption", 20, 12, -1, true, false, false},
        GuardCase{"SettingZeroTurnsTheGuardOff", 20, 12, 0, false, false, false},
        GuardCase{"HigherSettingLetsItRun", 20, 12, 70, false, false, false},
        // 9 of 12: over half, but fewer than 10 items.
        GuardCase{"FewerThanTenIsNotGuarded", 12, 9, -1, false, false, false},
        // The PC folder emptied: guarded however few items the record lists.
        GuardCase{"EmptyFolderIsRefused", 4, 4, -1, false, false, true},
        GuardCase{"EmptySourceOfASyncJobIsRefused", 4, 4, -1, false, true, true},
        GuardCase{"EmptyFolderAllowedByTheOption", 4, 4, -1, true, false, false}),
    [](const ::testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.Name); });

TEST_F(RunFixture, RefusedJobDoesNotStopTheNextJob)
{
    AddJob("docs", 0);
    AddJob("notes", 1);
    for (int i = 0; i < 3; ++i)
        Write(Pc("docs", "d" + std::to_string(i) + ".txt"), "text", kOld);
    Write(Pc("notes", "n.txt"), "text", kOld);
    ASSERT_EQ(Run({"--all", "pda"}).ExitCode, 0);
    for (int i = 0; i < 3; ++i)
        fs::remove(Pc("docs", "d" + std::to_string(i) + ".txt"));
    Write(Pc("notes", "new.txt"), "text", kOld);

    ProcessResult result = Run({"--all", "pda"});

    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(Files(Dev("docs")).size(), 3u);
    EXPECT_TRUE(Exists(Dev("notes", "new.txt")));
    EXPECT_THAT(StoredStatus("notes"), HasSubstr("Complete"));
}

TEST_F(RunFixture, DryRunTellsThatTheRunWouldRefuseTheJob)
{
    AddJob("docs", 0);
    for (int i = 0; i < 3; ++i)
        Write(Pc("docs", "d" + std::to_string(i) + ".txt"), "text", kOld);
    ASSERT_EQ(Run({"pda:docs"}).ExitCode, 0);
    fs::remove_all(Pc("docs"));
    fs::create_directories(Pc("docs"));

    ProcessResult dry = Run({"--dry-run", "pda:docs"});
    EXPECT_EQ(dry.ExitCode, 1);
    EXPECT_THAT(dry.Err, HasSubstr("job docs: The job 'docs' would delete many items."));
    EXPECT_THAT(dry.Err, HasSubstr("The PC folder of the job is empty"));
    EXPECT_EQ(Files(Dev("docs")).size(), 3u);

    ProcessResult allowed = Run({"--dry-run", "--allow-mass-delete", "pda:docs"});
    EXPECT_EQ(allowed.ExitCode, 0) << allowed.Err;
    EXPECT_EQ(Files(Dev("docs")).size(), 3u);
}

} // namespace
} // namespace tervane::integration
