/*
 * Checks the guard that inspects a planned job before its deletions are carried out. Plan builds a
 * job from groups of commands and a number of kept record entries. Inspect weighs that job against
 * the size of the last record and returns a finding with separate counts and flags for the PC and
 * the device, which MassDeleteLines turns into text. Tests that compare this text load the English
 * messages first.
 */
#include "engine/mass_delete_guard.h"

#include "common/messages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tervane::engine {
namespace {

using ::testing::ElementsAre;

// The value itself does not matter. A set time marks an item as seen on that side, and a time left
// at its default marks it as not seen.
constexpr ce::FILETIME kSomeTime{0x12345678, 0x01D9ABCD};

// Commands of one kind; pcItem and ceItem say which side's item the planner saw.
struct Commands
{
    TCommandKind Kind;
    int Count;
    bool PcItem;
    bool CeItem;
};

// Builds a plan whose numbering runs on across the groups, so no path occurs twice. With 4
// commands in the first group, the second one starts at f4.
TJobInfo Plan(const std::vector<Commands>& groups, int inStep)
{
    TJobInfo job;
    job.Name = "docs";
    int n = 0;
    for (const Commands& group : groups) {
        for (int i = 0; i < group.Count; ++i, ++n) {
            TCopyCommand command;
            command.Kind = group.Kind;
            // Both paths are filled in for every command, whichever side has the item. Only the
            // times below tell the sides apart.
            command.PCPath = "/pc/docs/f" + std::to_string(n);
            command.CePath = "\\docs\\f" + std::to_string(n);
            if (group.PcItem)
                command.PCTime = kSomeTime;
            if (group.CeItem)
                command.CeTime = kSomeTime;
            job.Commands.push_back(command);
        }
    }
    // The kept entries stay blank because only their number counts here.
    job.NewLog.resize(static_cast<size_t>(inStep));
    return job;
}

struct Row
{
    const char* Name;
    int Percent;
    // Number of entries in the last record; zero means there is no record to measure against.
    size_t Recorded;
    std::vector<Commands> Groups;
    int InStep; // record entries the planner kept (items in step on both sides)
    int PcDeletions;
    int CeDeletions;
    bool PcTooMany;
    bool CeTooMany;
    bool PcEmpty;
    bool CeEmpty;
};

// A side has too many deletions when their share of the record exceeds the percentage, but nine
// never suffice. At 50 percent, 10 of 20 pass and 11 of 12 do not. Without a record the items seen
// are the measure: 12 deletions beside 30 items in step are 12 of 42 and pass, while beside 4 they
// are 12 of 16 and do not. A side is empty when the record has entries, deletions are planned, and
// no command or kept entry shows an item there.
TEST(MassDeleteGuardTest, CountsDeletionsPerSideAgainstTheRecord)
{
    // clang-format off
    const Row rows[] = {
        {"12 of 20 deleted on the device", 50, 20, {{ckDeleteCE, 12, false, true}}, 8,
         0, 12, false, true, false, false},
        {"exactly half is not more than half", 50, 20, {{ckDeleteCE, 10, false, true}}, 10,
         0, 10, false, false, false, false},
        {"fewer than ten never count as too many", 50, 10, {{ckDeleteCE, 9, false, true}}, 1,
         0, 9, false, false, false, false},
        {"folder removals count", 50, 12,
         {{ckDeleteCE, 6, false, true}, {ckRemoveDirCE, 5, false, true}}, 1,
         0, 11, false, true, false, false},
        {"deletions on the PC count on the PC side", 50, 20,
         {{ckDeletePC, 12, true, false}, {ckRemoveDirPC, 1, true, false}}, 7,
         13, 0, true, false, false, false},
        {"moves delete no user data", 50, 0,
         {{ckMoveToCE, 30, true, false}, {ckConvertMoveToCE, 3, true, false},
          {ckMoveDirToCE, 5, true, false}, {ckMoveToPC, 30, false, true}},
         0, 0, 0, false, false, false, false},
        {"overwrites delete nothing", 50, 20, {{ckCopyToCE, 30, true, true}}, 0,
         0, 0, false, false, false, false},
        {"an emptied PC folder guards a few deletions", 50, 3, {{ckDeleteCE, 3, false, true}}, 0,
         0, 3, false, false, true, false},
        {"an emptied device folder guards a few deletions", 50, 3,
         {{ckDeletePC, 3, true, false}}, 0, 3, 0, false, false, false, true},
        {"device files newer than the record leave the PC side empty", 50, 3,
         {{ckDeleteCE, 1, false, true}, {ckCopyToPC, 2, false, true}}, 0,
         0, 1, false, false, true, false},
        {"a PC item behind a copy to the PC keeps the PC side", 50, 3,
         {{ckDeleteCE, 1, false, true}, {ckCopyToPC, 1, true, true}}, 0,
         0, 1, false, false, false, false},
        {"without a record the items seen now are the measure", 50, 0,
         {{ckDeleteCE, 12, false, true}}, 30, 0, 12, false, false, false, false},
        {"without a record most items seen deleted", 50, 0, {{ckDeleteCE, 12, false, true}}, 4,
         0, 12, false, true, false, false},
        {"without a record no side counts as emptied", 50, 0, {{ckDeleteCE, 3, false, true}}, 0,
         0, 3, false, false, false, false},
        {"a higher percentage lets more through", 80, 20, {{ckDeleteCE, 15, false, true}}, 5,
         0, 15, false, false, false, false},
        {"zero turns the guard off", 0, 20, {{ckDeleteCE, 20, false, true}}, 0,
         0, 20, false, false, false, false},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const MassDeleteGuard guard(row.Percent);
        // The finding is filled in even when the guard is off: the row with zero percent still
        // expects 20 deletions, with every flag false.
        const MassDeleteFinding finding = guard.Inspect(Plan(row.Groups, row.InStep), row.Recorded);
        EXPECT_EQ(finding.Pc.Deletions, row.PcDeletions);
        EXPECT_EQ(finding.Ce.Deletions, row.CeDeletions);
        EXPECT_EQ(finding.Pc.TooMany, row.PcTooMany);
        EXPECT_EQ(finding.Ce.TooMany, row.CeTooMany);
        EXPECT_EQ(finding.Pc.Empty, row.PcEmpty);
        EXPECT_EQ(finding.Ce.Empty, row.CeEmpty);
        // One flag on either side is enough to make the finding guarded.
        EXPECT_EQ(finding.Guarded(), row.PcTooMany || row.CeTooMany || row.PcEmpty || row.CeEmpty);
        // PlansDeletions sees only the commands, so the number of items in step is irrelevant and
        // passed as zero. It must agree with the counts whether or not the guard would step in.
        EXPECT_EQ(MassDeleteGuard::PlansDeletions(Plan(row.Groups, 0).Commands),
                  row.PcDeletions + row.CeDeletions > 0);
    }
}

// Values outside 0 to 100 become the default instead of being clamped. Clamping -5 would give 0,
// which turns the guard off.
TEST(MassDeleteGuardTest, SettingOutsideItsRangeKeepsTheGuardOn)
{
    EXPECT_EQ(MassDeleteGuard(-5).Percent(), MassDeleteGuard::kDefaultPercent);
    EXPECT_EQ(MassDeleteGuard(101).Percent(), MassDeleteGuard::kDefaultPercent);
    EXPECT_EQ(MassDeleteGuard(100).Percent(), 100);
    EXPECT_FALSE(MassDeleteGuard(0).Enabled());
}

TEST(MassDeleteGuardTest, ShowsTheFirstPathsOfEachSideAndWhatItFound)
{
    common::ResourceInit(common::kLanguageEnglish);
    const TJobInfo job = Plan({{ckDeletePC, 4, true, false}, {ckDeleteCE, 12, false, true}}, 0);
    // The record size of 16 equals the 4 and 12 deletions together. Each side is measured against
    // all 16, not against a share of them.
    const MassDeleteFinding finding = MassDeleteGuard(50).Inspect(job, 16);

    EXPECT_EQ(finding.JobName, "docs");
    EXPECT_EQ(finding.Deletions(), 16);
    // At most three paths are kept per side, in command order. The device paths start at f4
    // because f0 to f3 went to the PC group.
    EXPECT_THAT(finding.Pc.FirstPaths, ElementsAre("/pc/docs/f0", "/pc/docs/f1", "/pc/docs/f2"));
    EXPECT_THAT(finding.Ce.FirstPaths, ElementsAre("\\docs\\f4", "\\docs\\f5", "\\docs\\f6"));
    // The PC side gets its line although 4 of 16 is not too many. Both sides still have items, so
    // no line about an empty folder follows.
    EXPECT_THAT(MassDeleteLines(finding),
                ElementsAre("PC: 4 item(s) to be deleted (the last record lists 16)",
                            "CE: 12 item(s) to be deleted (the last record lists 16)"));
}

TEST(MassDeleteGuardTest, SaysWhichFolderCameUpEmpty)
{
    common::ResourceInit(common::kLanguageEnglish);
    // Two deletions are far too few to count as too many. The finding rests on the PC side alone,
    // where no item was seen although the record lists 2.
    const MassDeleteFinding finding =
        MassDeleteGuard(50).Inspect(Plan({{ckDeleteCE, 2, false, true}}, 0), 2);
    // The PC side has no deletions and so gets no count line, only the one about its empty folder.
    EXPECT_THAT(MassDeleteLines(finding),
                ElementsAre("CE: 2 item(s) to be deleted (the last record lists 2)",
                            "The PC folder of the job is empty, but the last record lists 2 "
                            "item(s) there."));
}

} // namespace
} // namespace tervane::engine
