// An item changed after the run planned it and before its command ran: the command is skipped
// and reported, the edit stays, and the next run decides the item.
#include "job_exec_fixture.h"

#include <ostream>

namespace tervane::engine::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

class PlanCheckTest;

struct PlanCheckRow
{
    const char* intent;
    // After the first run: what makes the plan act on a.txt.
    std::function<void(PlanCheckTest&)> planned;
    // While the question before the job is open: the user's edit.
    std::function<void(PlanCheckTest&)> edit;
    // Where the edit lives, and what it holds afterwards.
    bool editOnDevice;
};

void PrintTo(const PlanCheckRow& row, std::ostream* out)
{
    *out << row.intent;
}

class PlanCheckTest : public JobExecTest, public testing::WithParamInterface<PlanCheckRow>
{
public:
    std::string Pc() const { return PcDir("docs") + "/a.txt"; }
    std::string Dev() const { return DevDir("docs") + "/a.txt"; }
    void Put(const std::string& path, const std::string& text, const ce::FILETIME& time)
    {
        WriteFile(path, text);
        SetTime(path, time);
    }
};

TEST_P(PlanCheckTest, EditAfterPlanningIsNotDestroyed)
{
    const PlanCheckRow& row = GetParam();
    AddJob("docs", [](storage::JobSettings& s) {
        s.DialogImmediatelyBefore = true;
        s.PCRecycle = true;
    });
    Put(Pc(), "first", At(9, 0, 0));
    // So that no side is ever empty, which the guard against mass deletion would hold back.
    Put(PcDir("docs") + "/other.txt", "other", At(9, 0, 0));
    Run();
    ASSERT_EQ(ReadFile(Dev()), "first");
    row.planned(*this);
    m_observer.OnPause = [&](PauseAnswer& answer) {
        row.edit(*this);
        answer.Accepted = true;
        answer.DialogOpen = false;
    };

    const RunSummary summary = Run();

    const std::string edited = row.editOnDevice ? Dev() : Pc();
    ASSERT_TRUE(Exists(edited));
    EXPECT_EQ(ReadFile(edited), "the user's edit");
    EXPECT_TRUE(std::filesystem::is_empty(m_temp / "trash"));
    EXPECT_EQ(summary.CommandsFailed, 1);
    EXPECT_THAT(m_observer.CommandLines,
                Contains(HasSubstr("Changed since the plan was made; left for the next run.")));

    // The next run decides it by what changed: the edit wins.
    m_observer.OnPause = [](PauseAnswer& answer) {
        answer.Accepted = true;
        answer.DialogOpen = false;
    };
    Run();
    EXPECT_EQ(ReadFile(Pc()), "the user's edit");
    EXPECT_EQ(ReadFile(Dev()), "the user's edit");
}

const PlanCheckRow kPlanCheckRows[] = {
    {"OverwriteOnTheDevice", [](PlanCheckTest& t) { t.Put(t.Pc(), "pc edit", At(10, 0, 0)); },
     [](PlanCheckTest& t) { t.Put(t.Dev(), "the user's edit", At(11, 0, 0)); }, true},
    {"DeletionOnTheDevice", [](PlanCheckTest& t) { std::filesystem::remove(t.Pc()); },
     [](PlanCheckTest& t) { t.Put(t.Dev(), "the user's edit", At(11, 0, 0)); }, true},
    {"OverwriteOnThePc", [](PlanCheckTest& t) { t.Put(t.Dev(), "device edit", At(10, 0, 0)); },
     [](PlanCheckTest& t) { t.Put(t.Pc(), "the user's edit", At(11, 0, 0)); }, false},
    {"DeletionOnThePc", [](PlanCheckTest& t) { std::filesystem::remove(t.Dev()); },
     [](PlanCheckTest& t) { t.Put(t.Pc(), "the user's edit", At(11, 0, 0)); }, false},
};

INSTANTIATE_TEST_SUITE_P(Rows, PlanCheckTest, testing::ValuesIn(kPlanCheckRows),
                         [](const testing::TestParamInfo<PlanCheckRow>& info) {
                             return std::string(info.param.intent);
                         });

} // namespace
} // namespace tervane::engine::test

namespace tervane::engine::test {
namespace {

// A conflict shown in the question before the job, decided by the user's choice.
struct ConflictChoiceRow
{
    const char* intent;
    TConflictChoice choice;
    const char* pcAfter;
    const char* deviceAfter;
    int keptCopies; // conflict copies made
};

void PrintTo(const ConflictChoiceRow& row, std::ostream* out)
{
    *out << row.intent;
}

class ConflictChoiceTest : public JobExecTest, public testing::WithParamInterface<ConflictChoiceRow>
{
};

TEST_P(ConflictChoiceTest, TheUsersChoiceDecides)
{
    const ConflictChoiceRow& row = GetParam();
    AddJob("docs", [](storage::JobSettings& s) { s.DialogImmediatelyBefore = true; });
    const std::string pc = PcDir("docs") + "/a.txt";
    const std::string dev = DevDir("docs") + "/a.txt";
    WriteFile(pc, "first");
    SetTime(pc, At(9, 0, 0));
    WriteFile(PcDir("docs") + "/other.txt", "other");
    Run();
    WriteFile(dev, "device edit");
    SetTime(dev, At(10, 0, 0));
    WriteFile(pc, "pc edit");
    SetTime(pc, At(11, 0, 0)); // newer: the rule lets the PC win
    std::vector<PauseConflict> shown;
    m_observer.OnPause = [&](PauseAnswer& answer) {
        shown = answer.Conflicts;
        for (PauseConflict& conflict : answer.Conflicts)
            conflict.Choice = row.choice;
        answer.Accepted = true;
        answer.DialogOpen = false;
    };

    const RunSummary summary = Run();

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].RelName, "a.txt");
    EXPECT_EQ(shown[0].Choice, TConflictChoice::PcWins);
    EXPECT_EQ(ReadFile(pc), row.pcAfter);
    EXPECT_EQ(ReadFile(dev), row.deviceAfter);
    EXPECT_EQ(summary.Conflicts, row.keptCopies);
    EXPECT_EQ(summary.CommandsFailed, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ConflictChoiceTest,
    testing::Values(ConflictChoiceRow{"PcWins", TConflictChoice::PcWins, "pc edit", "pc edit", 1},
                    ConflictChoiceRow{"DeviceWins", TConflictChoice::DeviceWins, "device edit",
                                      "device edit", 1},
                    ConflictChoiceRow{"Skip", TConflictChoice::Skip, "pc edit", "device edit", 0}),
    [](const testing::TestParamInfo<ConflictChoiceRow>& info) {
        return std::string(info.param.intent);
    });

} // namespace
} // namespace tervane::engine::test

namespace tervane::engine::test {
namespace {

// The job is pointed at another PC folder while it runs: the record it writes is the old
// pair's, so the next run plans the new folder as never synchronised and deletes nothing.
TEST_F(JobExecTest, RecordWrittenDuringAFolderChangeKeepsThePairItWasMadeFor)
{
    AddJob("docs", [](storage::JobSettings& s) { s.DialogImmediatelyBefore = true; });
    for (int i = 0; i < 20; ++i)
        WriteFile(PcDir("docs") + "/f" + std::to_string(i) + ".txt", "x");
    const std::string other = m_temp / "other";
    for (int i = 0; i < 12; ++i)
        WriteFile(other + "/f" + std::to_string(i) + ".txt", "x");
    m_observer.OnPause = [&](PauseAnswer& answer) {
        storage::IniFile(JobFile("docs")).WriteStr("JobData", "PCFolder", other);
        answer.Accepted = true;
        answer.DialogOpen = false;
    };
    Run();
    storage::TRecordPair pair;
    std::vector<TLogData> record;
    storage::ReadLastLog(record, storage::IniFile(JobFile("docs")), &pair);
    EXPECT_EQ(pair.PCFolder, PcDir("docs"));

    m_observer.OnPause = [](PauseAnswer& answer) {
        answer.Accepted = true;
        answer.DialogOpen = false;
    };
    const RunSummary second = Run();

    EXPECT_EQ(second.CommandsFailed, 0);
    size_t onDevice = 0;
    for (const auto& entry : std::filesystem::directory_iterator(DevDir("docs")))
        onDevice += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(onDevice, 20u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(other),
                            std::filesystem::directory_iterator()),
              20);
}

} // namespace
} // namespace tervane::engine::test
