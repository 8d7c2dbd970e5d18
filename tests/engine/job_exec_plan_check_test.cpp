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
    {"OverwriteOnTheDevice",
     [](PlanCheckTest& t) { t.Put(t.Pc(), "pc edit", At(10, 0, 0)); },
     [](PlanCheckTest& t) { t.Put(t.Dev(), "the user's edit", At(11, 0, 0)); },
     true},
    {"DeletionOnTheDevice",
     [](PlanCheckTest& t) { std::filesystem::remove(t.Pc()); },
     [](PlanCheckTest& t) { t.Put(t.Dev(), "the user's edit", At(11, 0, 0)); },
     true},
    {"OverwriteOnThePc",
     [](PlanCheckTest& t) { t.Put(t.Dev(), "device edit", At(10, 0, 0)); },
     [](PlanCheckTest& t) { t.Put(t.Pc(), "the user's edit", At(11, 0, 0)); },
     false},
    {"DeletionOnThePc",
     [](PlanCheckTest& t) { std::filesystem::remove(t.Dev()); },
     [](PlanCheckTest& t) { t.Put(t.Pc(), "the user's edit", At(11, 0, 0)); },
     false},
};

INSTANTIATE_TEST_SUITE_P(Rows, PlanCheckTest, testing::ValuesIn(kPlanCheckRows),
                         [](const testing::TestParamInfo<PlanCheckRow>& info) {
                             return std::string(info.param.intent);
                         });

} // namespace
} // namespace tervane::engine::test
