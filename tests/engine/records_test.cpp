/*
 * Feeds hand-built commands to the engine's bookkeeping functions and checks which time is
 * recorded, which path is reported and in what order a plan runs. The commands hold only strings
 * and times, so no device or file has to exist. Each command carries a PC path and a device path,
 * and its kind decides which of the two counts as the subject. Sorting happens in place, so those
 * tests read the same vector back.
 */
#include "engine/records.h"

#include "storage/last_record.h"

#include <gtest/gtest.h>

namespace tervane::engine {
namespace {

TCopyCommand Command(TCommandKind kind, std::string pcPath, std::string cePath = {})
{
    TCopyCommand command;
    command.Kind = kind;
    command.PCPath = std::move(pcPath);
    command.CePath = std::move(cePath);
    return command;
}

TEST(RecordsTest, FailedItemsAreRecordedWithCalendarDayZero)
{
    TCopyCommand copy = Command(ckCopyToCE, "/pc/a.txt", "\\ce\\a.txt");
    // The source time is nonzero, so the zero for the failed item cannot simply be the source time
    // passed through.
    copy.PCTime = {123, 456};
    const ce::FILETIME failed = RecordedTime(copy, false);
    EXPECT_DOUBLE_EQ(storage::FileTimeToDateTime(failed), 0.0);
    EXPECT_EQ(FileTimeToU64(RecordedTime(copy, true)), FileTimeToU64(copy.PCTime));
}

TEST(RecordsTest, EachKindRecordsTheTimeOfItsSource)
{
    struct Row
    {
        TCommandKind kind;
        TKindRecord record;
        TKindSide subject;
    };
    // Copies and conversions record the time of the side they read from, and that side is the
    // subject. Folder creation differs: ckMakeDirPC has the new PC folder as subject but records
    // the device time. Moves and removals record nothing.
    const Row rows[] = {
        {ckMakeDirPC, TKindRecord::CeTime, TKindSide::PC},
        {ckMakeDirCE, TKindRecord::PCTime, TKindSide::CE},
        {ckDeletePC, TKindRecord::None, TKindSide::PC},
        {ckDeleteCE, TKindRecord::None, TKindSide::CE},
        {ckCopyToPC, TKindRecord::CeTime, TKindSide::CE},
        {ckCopyToCE, TKindRecord::PCTime, TKindSide::PC},
        {ckConvertToPC, TKindRecord::CeTime, TKindSide::CE},
        {ckConvertToCE, TKindRecord::PCTime, TKindSide::PC},
        {ckMoveToPC, TKindRecord::None, TKindSide::CE},
        {ckMoveToCE, TKindRecord::None, TKindSide::PC},
        {ckConvertMoveToPC, TKindRecord::None, TKindSide::CE},
        {ckConvertMoveToCE, TKindRecord::None, TKindSide::PC},
        {ckRemoveDirPC, TKindRecord::None, TKindSide::PC},
        {ckRemoveDirCE, TKindRecord::None, TKindSide::CE},
        {ckMoveDirToPC, TKindRecord::None, TKindSide::CE},
        {ckMoveDirToCE, TKindRecord::None, TKindSide::PC},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        EXPECT_EQ(KindInfo(row.kind).Record, row.record);
        EXPECT_EQ(KindInfo(row.kind).Subject, row.subject);
        EXPECT_EQ(IsRecordedKind(row.kind), row.record != TKindRecord::None);
    }
}

TEST(RecordsTest, ProgressReportSplitsTheSubjectPath)
{
    const TProgressReport copy =
        MakeProgressReport("Job", Command(ckCopyToPC, "/pc/docs/a.txt", "\\My Documents\\a.txt"));
    EXPECT_TRUE(copy.Found);
    EXPECT_EQ(copy.JobName, "Job");
    EXPECT_EQ(copy.Folder, "\\My Documents");
    EXPECT_EQ(copy.FileName, "a.txt");
    EXPECT_EQ(copy.Kind, ckCopyToPC);

    // A file directly below the root keeps the separator as its folder: "\a.txt" gives "\" and not
    // an empty string.
    const TProgressReport atRoot = MakeProgressReport("Job", Command(ckDeleteCE, "", "\\a.txt"));
    EXPECT_EQ(atRoot.Folder, "\\");
    EXPECT_EQ(atRoot.FileName, "a.txt");

    const TProgressReport pcSide = MakeProgressReport("Job", Command(ckCopyToCE, "/pc/b.txt"));
    EXPECT_EQ(pcSide.Folder, "/pc");
    EXPECT_EQ(pcSide.FileName, "b.txt");
}

TEST(RecordsTest, PlanRunsCreationThenCopyThenDeepestRemovalFirst)
{
    std::vector<TCopyCommand> plan = {
        Command(ckRemoveDirPC, "/pc/X"),
        Command(ckCopyToPC, "/pc/New/a.txt"),
        Command(ckRemoveDirPC, "/pc/X/Y"),
        Command(ckMakeDirPC, "/pc/New"),
    };
    SortPlan(plan);
    ASSERT_EQ(plan.size(), 4u);
    EXPECT_EQ(plan[0].PCPath, "/pc/New");
    EXPECT_EQ(plan[1].PCPath, "/pc/New/a.txt");
    // The nested folder has to go first, because its parent is not empty while it exists.
    EXPECT_EQ(plan[2].PCPath, "/pc/X/Y");
    EXPECT_EQ(plan[3].PCPath, "/pc/X");
}

TEST(RecordsTest, FolderMovesRunDeepestFirstAndCaseTwinsStayApart)
{
    std::vector<TCopyCommand> plan = {
        Command(ckMoveDirToCE, "/pc/A"),
        Command(ckMoveDirToCE, "/pc/A/B"),
        Command(ckCopyToCE, "/pc/x.txt"),
        Command(ckCopyToCE, "/pc/X.txt"),
    };
    SortPlan(plan);
    ASSERT_EQ(plan.size(), 4u);
    EXPECT_EQ(plan[0].Kind, ckCopyToCE);
    EXPECT_EQ(plan[1].Kind, ckCopyToCE);
    // Either order of the two names is accepted. The check is that both survive as separate
    // entries although they differ only in case.
    EXPECT_NE(plan[0].PCPath, plan[1].PCPath);
    EXPECT_EQ(plan[2].PCPath, "/pc/A/B");
    EXPECT_EQ(plan[3].PCPath, "/pc/A");
}

} // namespace
} // namespace tervane::engine
