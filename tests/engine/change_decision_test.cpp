/*
 * Checks how the engine decides an item that is present on both sides, and how it names the copies
 * kept in a conflict. Table rows hold the two current states and the last record; the
 * parameterised test passes them to DecideBothPresent and compares the verdict. The rows share
 * fixed times whose distances matter: two seconds can pass as rounding, six cannot. A record may
 * also carry the device's own time for a copy, and that pair of times then stands for one
 * unchanged item.
 */
#include "engine/change_decision.h"

#include "engine/conflict_name.h"
#include "engine_core_support.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tervane::engine {
namespace {

using test::At;

constexpr uint64_t kNoSize = storage::kUnknownSize;

struct BothRow
{
    const char* intent;
    TSideNow pc;
    TSideNow ce;
    // When false, the test passes a null record, and the record field is ignored.
    bool recorded;
    TLogData record;
    bool sizesComparable;
    TBothVerdict expected;
};

void PrintTo(const BothRow& row, std::ostream* out)
{
    *out << row.intent;
}

class BothPresentTable : public testing::TestWithParam<BothRow>
{
};

TEST_P(BothPresentTable, DecidesByWhatChanged)
{
    const BothRow& row = GetParam();
    EXPECT_EQ(DecideBothPresent(row.pc, row.ce, row.recorded ? &row.record : nullptr,
                                row.sizesComparable),
              row.expected);
}

// Leaves CeTime at its default, so the record holds one time for both sides. Without size
// arguments both sizes stay unknown.
TLogData Rec(const ce::FILETIME& time, uint64_t pcSize = kNoSize, uint64_t ceSize = kNoSize)
{
    TLogData entry;
    entry.Name = "a.txt";
    entry.Time = time;
    entry.PCSize = pcSize;
    entry.CeSize = ceSize;
    return entry;
}

const ce::FILETIME kT0 = At(10, 0, 0);
// With equal sizes, a device time of kT2 still matches a record of kT0, while kT6 is far enough
// off to be a change.
const ce::FILETIME kT2 = At(10, 0, 2);
const ce::FILETIME kT6 = At(10, 0, 6);
const ce::FILETIME kHourBefore = At(9, 0, 0);
const ce::FILETIME kLater = At(12, 0, 0);
// The device kept its own time for the copy: it got kCopy, and stands for the PC time.
const ce::FILETIME kCopy = At(11, 0, 0);
const ce::FILETIME kCopyPlusOne = At(11, 0, 1);

// Puts the PC time in Time and the device's own time in CeTime. A device item at exactly kCopy
// with size ceSize then counts as unchanged.
TLogData Kept(const ce::FILETIME& pcTime, uint64_t pcSize, uint64_t ceSize)
{
    TLogData entry = Rec(pcTime, pcSize, ceSize);
    entry.CeTime = kCopy;
    return entry;
}

// With a usable record, each side is judged against it first. For example, PC {kT6, 8} and device
// {kLater, 7} both differ from a record of kT0 and size 5, so it is a conflict, and the later
// device time makes it ConflictCeWins. When the times are equal and the sizes are 8 and 7, the tie
// goes to the PC.
const BothRow kBothRows[] = {
    {"UnchangedIsInStep", {kT0, 5}, {kT0, 5}, true, Rec(kT0, 5, 5), true, TBothVerdict::InStep},
    {"PcSavedTwoSecondsLaterWithAnotherSize", {kT2, 9}, {kT0, 5}, true, Rec(kT0, 5, 5), true,
     TBothVerdict::PcWins},
    {"DeviceSavedTwoSecondsLaterWithAnotherSize", {kT0, 5}, {kT2, 9}, true, Rec(kT0, 5, 5), true,
     TBothVerdict::CeWins},
    {"DeviceEditedWithItsClockAnHourBehind", {kT0, 5}, {kHourBefore, 5}, true, Rec(kT0, 5, 5),
     true, TBothVerdict::CeWins},
    {"DeviceEditedWhileThePcCopyHasAFutureTime", {kLater, 5}, {kT6, 7}, true, Rec(kLater, 5, 5),
     true, TBothVerdict::CeWins},
    {"DeviceRoundedTheTimeItWasGiven", {kT0, 5}, {kT2, 5}, true, Rec(kT0, 5, 5), true,
     TBothVerdict::InStep},
    {"BothChangedThePcNewer", {kLater, 8}, {kT6, 7}, true, Rec(kT0, 5, 5), true,
     TBothVerdict::ConflictPcWins},
    {"BothChangedTheDeviceNewer", {kT6, 8}, {kLater, 7}, true, Rec(kT0, 5, 5), true,
     TBothVerdict::ConflictCeWins},
    {"BothChangedAlike", {kLater, 8}, {kLater, 8}, true, Rec(kT0, 5, 5), true,
     TBothVerdict::InStep},
    {"OlderRecordWithoutSizesAndSizesThatDiffer", {kT0, 8}, {kT0, 7}, true, Rec(kT0), true,
     TBothVerdict::ConflictPcWins},
    {"ConvertedTypesDoNotCompareSizes", {kT0, 8}, {kT0, 3}, true, Rec(kT0, 8, 3), false,
     TBothVerdict::InStep},
    {"NoRecordTheNewerWins", {kT0, 5}, {kT6, 5}, false, {}, true, TBothVerdict::CeWins},
    {"NoRecordSizeThatDiffersIsNeverInStep", {kT2, 5}, {kT0, 6}, false, {}, true,
     TBothVerdict::PcWins},
    {"FailedItemsRecordIsNoRecord", {kT0, 5}, {kT6, 5}, true,
     Rec(U64ToFileTime(kCalendarZeroFileTime)), true, TBothVerdict::CeWins},
    {"KeptPairThatHoldsIsInStep", {kT0, 5}, {kCopy, 5}, true, Kept(kT0, 5, 5), true,
     TBothVerdict::InStep},
    {"PcEditedAfterACopyThatKeptItsTimeIsAPcChange", {kT6, 5}, {kCopy, 5}, true,
     Kept(kT0, 5, 5), true, TBothVerdict::PcWins},
    {"KeptPairHoldsExactlyAnotherSecondIsAChange", {kT0, 5}, {kCopyPlusOne, 5}, true,
     Kept(kT0, 5, 5), true, TBothVerdict::CeWins},
    {"KeptPairWithAnotherSizeIsAChange", {kT0, 5}, {kCopy, 6}, true, Kept(kT0, 5, 5), true,
     TBothVerdict::CeWins},
    {"KeptPairBrokenAndPcEditedIsAConflict", {kT6, 8}, {kLater, 7}, true, Kept(kT0, 5, 5), true,
     TBothVerdict::ConflictCeWins},
    {"KeptPairOfAConvertedType", {kT0, 8}, {kCopy, 3}, true, Kept(kT0, 8, 3), false,
     TBothVerdict::InStep},
};

INSTANTIATE_TEST_SUITE_P(Rows, BothPresentTable, testing::ValuesIn(kBothRows),
                         [](const testing::TestParamInfo<BothRow>& info) {
                             return std::string(info.param.intent);
                         });

TEST(KeptPairTest, StandsForThePcTimeOnlyWhileItHolds)
{
    const TLogData kept = Kept(kT0, 5, 5);
    EXPECT_FALSE(CeChanged({kCopy, 5}, kept));
    EXPECT_TRUE(CeChanged({kCopyPlusOne, 5}, kept));
    EXPECT_EQ(FileTimeToU64(CeAsRecorded({kCopy, 5}, &kept).Time), FileTimeToU64(kT0));
    // Size 6 breaks the pair, so the device's own time comes back instead of the PC time.
    EXPECT_EQ(FileTimeToU64(CeAsRecorded({kCopy, 6}, &kept).Time), FileTimeToU64(kCopy));
    EXPECT_EQ(FileTimeToU64(CeAsRecorded({kCopy, 5}, nullptr).Time), FileTimeToU64(kCopy));
    const TLogData plain = Rec(kT0, 5, 5);
    // A record without a CeTime is no kept pair, even when the device time equals its Time.
    EXPECT_FALSE(KeptPairHolds({kT0, 5}, &plain));
}

TEST(ConflictNameTest, KeepsTheExtensionAndIsRecognised)
{
    const ce::FILETIME time = U64ToFileTime(133500000000000000ULL); // 2024-01-17 21:20:00 UTC
    EXPECT_EQ(ConflictName("report.txt", time, 1), "report.conflict-20240117-212000.txt");
    EXPECT_EQ(ConflictName("report.txt", time, 3), "report.conflict-20240117-212000-3.txt");
    EXPECT_EQ(ConflictName("README", time, 1), "README.conflict-20240117-212000");
    // The leading dot does not start an extension, so the stamp goes at the end.
    EXPECT_EQ(ConflictName(".profile", time, 1), ".profile.conflict-20240117-212000");
    EXPECT_EQ(ConflictName("a.tar.gz", time, 1), "a.tar.conflict-20240117-212000.gz");
    for (const char* name :
         {"report.conflict-20240117-212000.txt", "README.conflict-20240117-212000",
          "report.conflict-20240117-212000-3.txt"})
        EXPECT_TRUE(IsConflictName(name)) << name;
    // Near misses: no stamp, a stamp cut short, no stem before the word, and a letter where the
    // last digit belongs.
    for (const char* name : {"report.txt", "report.conflict-2024.txt", "conflict-20240117-212000",
                             "a.conflict-20240121-05200x.txt"})
        EXPECT_FALSE(IsConflictName(name)) << name;
}

TEST(ConflictNameTest, TakenNamesGetACounter)
{
    const ce::FILETIME time = U64ToFileTime(133500000000000000ULL);
    int asked = 0;
    // The callback reports the first two names as taken and the third as free. The first try has
    // no counter, so the third carries -3.
    const std::string name = FreeConflictName("a.txt", time, [&](const std::string&) {
        return ++asked < 3;
    });
    EXPECT_EQ(name, "a.conflict-20240117-212000-3.txt");
}

} // namespace
} // namespace tervane::engine
