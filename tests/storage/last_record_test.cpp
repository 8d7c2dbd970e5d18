/*
 * Checks how the record of a job's last sync is stored and read back, and how its times are looked
 * up. BinData in the job file selects the source: a .lastrecord file beside the job when true, a
 * text list inside the job file when false. The file itself has two layouts, an older one with
 * fixed-size records and a current one that starts with "TVLR" and lists its fields. The helpers
 * build the expected bytes by hand, so reading and writing are each tested against the layout and
 * not merely against each other.
 */
#include "storage/last_record.h"

#include "records_temp_folder.h"
#include "storage/ini_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace tervane::storage {
namespace {

using test::ReadBytes;
using test::RecordsTempFolder;
using test::WriteBytes;

// A FILETIME counts steps of 100 ns, so a day has 86,400 s x 10,000,000 = 864,000,000,000 of them
// and a millisecond has 10,000.
constexpr uint64_t kTicksPerDay = 864000000000ULL;
constexpr uint64_t kTicksPerMs = 10000ULL;
// FILETIME starts on 1 January 1601, which is 109,205 days before this date.
constexpr uint64_t kDay0Ticks = 109205ULL * kTicksPerDay; // 30 December 1899

// Splits the 64-bit count into its halves, low one first. The cast to 32 bits drops the upper
// half.
ce::FILETIME Ft(uint64_t ticks)
{
    return {static_cast<uint32_t>(ticks), static_cast<uint32_t>(ticks >> 32)};
}

// Sets only name and time. Sizes and device time keep their defaults, which mean not known and
// none.
TLogData Entry(std::string name, uint32_t low, uint32_t high)
{
    return {std::move(name), {low, high}};
}

std::string Le32(uint32_t v)
{
    // The bytes are taken out by shifting, so the result is little-endian whatever the byte order
    // of the machine.
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}

std::string RecordBytes(const std::string& name, uint32_t low, uint32_t high)
{
    // One record of the older layout: the name filled up with zero bytes to a fixed width, then
    // the low and the high half of the time.
    std::string field = name;
    field.resize(kLogNameBytes, '\0');
    return field + Le32(low) + Le32(high);
}

// ASSERT_EQ leaves only this helper, which is enough to keep the loop within both lists. Sizes and
// device times are not compared; tests that care about them check them separately.
void ExpectSameEntries(const std::vector<TLogData>& actual, const std::vector<TLogData>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].Name, expected[i].Name) << i;
        EXPECT_EQ(actual[i].Time.dwLowDateTime, expected[i].Time.dwLowDateTime) << i;
        EXPECT_EQ(actual[i].Time.dwHighDateTime, expected[i].Time.dwHighDateTime) << i;
    }
}

class LastRecordTest : public testing::Test
{
protected:
    std::string JobPath() const { return m_temp / "PDA/Daily.jobdat"; }
    std::string RecordPath() const { return m_temp / "PDA/Daily.lastrecord"; }

    // Makes a job file whose BinData value decides which source ReadLastLog uses. No record file
    // is created, so a test that needs one writes it itself.
    IniFile JobFile(bool binData) const
    {
        WriteBytes(JobPath(), "");
        IniFile ini(JobPath());
        ini.WriteStr("JobData", "PCFolder", "/home/u/Docs");
        ini.WriteBool("LastLogData", "BinData", binData);
        return ini;
    }

    RecordsTempFolder m_temp;
};

TEST_F(LastRecordTest, RecordPathSitsBesideTheJobFile)
{
    EXPECT_EQ(LastRecordPath("/d/PDA/Daily.jobdat"), "/d/PDA/Daily.lastrecord");
    // The last part of this path has no extension, so the suffix is added at the end. The dot in
    // the folder name v1.2 must not be taken for one.
    EXPECT_EQ(LastRecordPath("/d/v1.2/Daily"), "/d/v1.2/Daily.lastrecord");
}

struct BinaryCase
{
    const char* intent;
    std::optional<std::string> file; // nullopt: no file at all
    std::vector<TLogData> expected;
};

// GoogleTest finds this overload by argument type and prints the row's intent in messages, not a
// dump of its bytes.
void PrintTo(const BinaryCase& row, std::ostream* os)
{
    *os << row.intent;
}

class BinaryReadTest : public LastRecordTest, public testing::WithParamInterface<BinaryCase>
{
};

TEST_P(BinaryReadTest, ReadsWhatTheFileHoldsOrNothingAndSucceeds)
{
    const BinaryCase& row = GetParam();
    const IniFile ini = JobFile(true);
    // A row without a value leaves the file absent, which is a different case from a file that is
    // too short.
    if (row.file)
        WriteBytes(RecordPath(), *row.file);

    std::vector<TLogData> list;
    EXPECT_TRUE(ReadLastLog(list, ini));
    ExpectSameEntries(list, row.expected);
}

// The older layout is a 4-byte count followed by the records. A count larger than the file can
// hold gives no entries at all, even if the first record is complete: with a count of 2 and one
// record, a.txt is not returned. In the last row, 10 + 254 = 264 bytes fill the name field, and
// the name ends at the first zero byte. The strings built with an explicit length contain zero
// bytes that would otherwise cut them short.
INSTANTIATE_TEST_SUITE_P(
    Files, BinaryReadTest,
    testing::Values(
        BinaryCase{"FourBytesHoldingZeroIsEmpty", Le32(0), {}},
        BinaryCase{"MissingFileIsEmpty", std::nullopt, {}},
        BinaryCase{"ShorterThanTheCountIsEmpty",
                   Le32(2) + RecordBytes("a.txt", 1, 2), {}},
        BinaryCase{"HugeCountIsNotTrusted", Le32(0xFFFFFFFF) + RecordBytes("a.txt", 1, 2), {}},
        BinaryCase{"TruncatedCountIsEmpty", std::string("\x01\x00", 2), {}},
        BinaryCase{"EntriesInFileOrder",
                   Le32(2) + RecordBytes("Sub\\a.txt", 0x89ABCDEF, 0x01D2F3A4) +
                       RecordBytes("Sub", 0, 0),
                   {Entry("Sub\\a.txt", 0x89ABCDEF, 0x01D2F3A4), Entry("Sub", 0, 0)}},
        BinaryCase{"BytesAfterTheTerminatorAreIgnored",
                   Le32(1) + std::string("b.txt\0junk", 10) + std::string(254, 'z') + Le32(7) +
                       Le32(8),
                   {Entry("b.txt", 7, 8)}}),
    [](const testing::TestParamInfo<BinaryCase>& info) { return info.param.intent; });

TEST_F(LastRecordTest, BinaryRecordIsAppended)
{
    const IniFile ini = JobFile(true);
    WriteBytes(RecordPath(), Le32(1) + RecordBytes("new", 1, 1));
    // The binary form adds to the list it is given, whereas the text form replaces it. Callers
    // that reuse a list must clear it first.
    std::vector<TLogData> list{Entry("old", 2, 2)};

    EXPECT_TRUE(ReadLastLog(list, ini));
    ExpectSameEntries(list, {Entry("old", 2, 2), Entry("new", 1, 1)});
}

TEST_F(LastRecordTest, UnreadableRecordIsEmpty)
{
    const IniFile ini = JobFile(true);
    // A folder at the record's path makes it exist but not be readable as a file. That counts as
    // an empty record, not as an error.
    fs::create_directories(RecordPath());

    std::vector<TLogData> list;
    EXPECT_TRUE(ReadLastLog(list, ini));
    EXPECT_TRUE(list.empty());
}

// One row for the text form. Here the result can be false, and the entries expected are those read
// before the parser stopped.
struct LegacyCase
{
    const char* intent;
    std::vector<std::string> texts;
    bool result;
    std::vector<TLogData> expected;
};

void PrintTo(const LegacyCase& row, std::ostream* os)
{
    *os << row.intent;
}

class LegacyReadTest : public LastRecordTest, public testing::WithParamInterface<LegacyCase>
{
};

TEST_P(LegacyReadTest, ParsesTheListFromTheJobFile)
{
    const LegacyCase& row = GetParam();
    IniFile ini = JobFile(false);
    // Stored as LastLog.Count and one numbered key per text, the same keys that writing a binary
    // record later removes.
    ini.WriteList("LastLogData", "LastLog", row.texts);

    std::vector<TLogData> list{Entry("stale", 9, 9)}; // the legacy form replaces the list
    EXPECT_EQ(ReadLastLog(list, ini), row.result);
    ExpectSameEntries(list, row.expected);
}

// Each text is name, high half, low half. In "a.txt\t5\t-2" the high half is 5 and -2 wraps to
// 0xFFFFFFFE. DEL is looked for before tab, so a name may contain a tab if DEL separates the
// parts. Text that is no number, or a number too large for 32 bits, reads as 0. The literals are
// split after \x7F because a following digit would become part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Texts, LegacyReadTest,
    testing::Values(
        LegacyCase{"TabAndDelSeparatorsWithNegativeLowHalf",
                   {"a.txt\t5\t-2", "Folder\x7F" "0\x7F" "0"},
                   true,
                   {Entry("a.txt", 0xFFFFFFFE, 5), Entry("Folder", 0, 0)}},
        LegacyCase{"DelIsFoundBeforeAnEarlierTab",
                   {"tab\tname\x7F" "1\x7F" "2"},
                   true,
                   {Entry("tab\tname", 2, 1)}},
        LegacyCase{"NotANumberReadsAsZero",
                   {"x\tabc\t7", "y\t99999999999\t1"},
                   true,
                   {Entry("x", 7, 0), Entry("y", 1, 0)}},
        LegacyCase{"TextWithoutSeparatorStopsAfterTheEntriesBefore",
                   {"a\t1\t2", "broken", "c\t3\t4"},
                   false,
                   {Entry("a", 2, 1)}},
        LegacyCase{"TextWithOneSeparatorStops", {"only\t1"}, false, {}},
        LegacyCase{"NoListIsEmpty", {}, true, {}}),
    [](const testing::TestParamInfo<LegacyCase>& info) { return info.param.intent; });

// The current layout's header for a pair and a list of (field id, width).
std::string Header(const std::string& pc, const std::string& ce,
                   const std::vector<std::pair<uint16_t, uint16_t>>& fields, uint32_t count)
{
    // The strings carry a 4-byte length and no terminator. With empty folders and four fields the
    // header takes 4 + 4 + 4 + 4 + 2 + 16 + 4 = 38 bytes.
    std::string out = "TVLR" + Le32(2) + Le32(static_cast<uint32_t>(pc.size())) + pc +
                      Le32(static_cast<uint32_t>(ce.size())) + ce;
    // The number of fields, and each id and width below, is a 16-bit little-endian value. The high
    // byte is fixed at zero, so only values up to 255 can be built here.
    out += {static_cast<char>(fields.size()), 0};
    for (const auto& [id, width] : fields)
        out += std::string{static_cast<char>(id), 0, static_cast<char>(width), 0};
    return out + Le32(count);
}

std::string Le64(uint64_t v)
{
    return Le32(static_cast<uint32_t>(v)) + Le32(static_cast<uint32_t>(v >> 32));
}

// A name in the current layout: a 16-bit length and then the characters, without padding. Only
// lengths up to 255 come out right.
std::string Name(const std::string& name)
{
    return std::string{static_cast<char>(name.size()), 0} + name;
}

// The fields a written record carries, in file order: 1 is the time, 2 the size on the PC, 3 the
// size on the device, 4 the device time. Each is 8 bytes wide.
const std::vector<std::pair<uint16_t, uint16_t>> kFields = {{1, 8}, {2, 8}, {3, 8}, {4, 8}};

TEST_F(LastRecordTest, WritingLeavesBinDataStatusAndTheRecordFile)
{
    IniFile ini = JobFile(false);
    // The job starts with a text list, so the test also shows that writing a record turns BinData
    // on and removes the list. Otherwise two records would exist side by side.
    ini.WriteList("LastLogData", "LastLog", {"a\t1\t2"});
    std::vector<TLogData> entries{Entry("a.txt", 1, 2), Entry("Sub", 3, 4),
                                  Entry("Sub\\b.txt", 5, 6)};
    // Only the first entry gets sizes, so known and unknown sizes both make the trip through the
    // file.
    entries[0].PCSize = 10;
    entries[0].CeSize = 12;

    EXPECT_TRUE(WriteLastLog(entries, ini, "Sync Complete", {"/home/u/Docs", "\\Docs"}));

    EXPECT_TRUE(ini.ReadBool("LastLogData", "BinData", false));
    EXPECT_FALSE(ini.Check("LastLogData", "LastLog.Count"));
    EXPECT_FALSE(ini.Check("LastLogData", "LastLog.0"));
    EXPECT_EQ(ini.ReadStr("JobData", "LastStatus", ""), "Sync Complete");
    EXPECT_EQ(ini.ReadStr("JobData", "PCFolder", ""), "/home/u/Docs");
    std::vector<TLogData> back;
    TRecordPair pair;
    EXPECT_TRUE(ReadLastLog(back, ini, &pair));
    ExpectSameEntries(back, entries);
    EXPECT_EQ(back[0].PCSize, 10u);
    EXPECT_EQ(back[0].CeSize, 12u);
    EXPECT_EQ(back[1].PCSize, kUnknownSize);
    EXPECT_EQ(pair.PCFolder, "/home/u/Docs");
    EXPECT_EQ(pair.CeFolder, "\\Docs");
}

TEST_F(LastRecordTest, WrittenBytesFollowTheLayout)
{
    IniFile ini = JobFile(false);
    // The time's bytes come out as 01 to 08 in rising order, so swapped halves or a wrong byte
    // order would show at once.
    TLogData entry = Entry("Sub\\a.txt", 0x04030201, 0x08070605);
    entry.PCSize = 7;

    ASSERT_TRUE(WriteLastLog({entry}, ini, "-", {"/p", "\\d"}));

    EXPECT_EQ(ReadBytes(RecordPath()), Header("/p", "\\d", kFields, 1) + Name("Sub\\a.txt") +
                                           Le32(0x04030201) + Le32(0x08070605) + Le64(7) +
                                           Le64(kUnknownSize) + Le64(0));
}

TEST_F(LastRecordTest, EmptyRecordIsAHeaderWithoutEntries)
{
    IniFile ini = JobFile(true);
    // The old record must be replaced, not added to. Without a pair the two folder names are
    // stored with length 0, but the field list is still written in full.
    WriteBytes(RecordPath(), Le32(1) + RecordBytes("old", 1, 1));

    ASSERT_TRUE(WriteLastLog({}, ini, "-"));

    EXPECT_EQ(ReadBytes(RecordPath()), Header("", "", kFields, 0));
}

// An older record names no pair and no sizes: its entries read with sizes not known, and the
// pair as not known (the job's own).
TEST_F(LastRecordTest, OlderLayoutReadsWithoutPairOrSizes)
{
    IniFile ini = JobFile(true);
    WriteBytes(RecordPath(), Le32(1) + RecordBytes("a.txt", 5, 6));

    std::vector<TLogData> back;
    // The pair starts with other values, so Known() being false proves that reading cleared it and
    // did not just leave it alone.
    TRecordPair pair{"x", "y"};
    EXPECT_TRUE(ReadLastLog(back, ini, &pair));

    ExpectSameEntries(back, {Entry("a.txt", 5, 6)});
    EXPECT_EQ(back[0].PCSize, kUnknownSize);
    EXPECT_EQ(back[0].CeSize, kUnknownSize);
    EXPECT_FALSE(pair.Known());
}

// A field a later version adds is skipped by its width; a field the file lacks reads as not
// known.
TEST_F(LastRecordTest, UnknownFieldsAreSkippedAndMissingOnesNotKnown)
{
    IniFile ini = JobFile(true);
    // Field 9 is unknown and 16 bytes wide. Two entries are needed: if the skip were wrong, the
    // first might still look right, but "b" would be read from the wrong place. Field 2 is not in
    // the header, so PCSize is not known, while field 3 gives "b" its 55.
    WriteBytes(RecordPath(), Header("/p", "\\d", {{1, 8}, {9, 16}, {3, 8}}, 2) + Name("a") +
                                 Le32(1) + Le32(2) + std::string(16, 'z') + Le64(44) + Name("b") +
                                 Le32(3) + Le32(4) + std::string(16, 'z') + Le64(55));

    std::vector<TLogData> back;
    TRecordPair pair;
    EXPECT_TRUE(ReadLastLog(back, ini, &pair));

    ExpectSameEntries(back, {Entry("a", 1, 2), Entry("b", 3, 4)});
    EXPECT_EQ(back[1].CeSize, 55u);
    EXPECT_EQ(back[1].PCSize, kUnknownSize);
    EXPECT_EQ(pair.PCFolder, "/p");
}

// The device time a copy got on a device that keeps its own times comes back as written; a
// record of the layout before that field reads with none.
TEST_F(LastRecordTest, DeviceTimeFieldRoundTripsAndOlderRecordsHaveNone)
{
    IniFile ini = JobFile(false);
    TLogData kept = Entry("a.txt", 1, 2);
    kept.CeSize = 5;
    kept.CeTime = {0x0A0B0C0D, 0x01D9};
    // The second entry has no device time. It is stored as zero, which HasCeTime() reports as
    // none.
    ASSERT_TRUE(WriteLastLog({kept, Entry("b.txt", 3, 4)}, ini, "-", {"/p", "\\d"}));

    std::vector<TLogData> back;
    ASSERT_TRUE(ReadLastLog(back, ini));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].CeTime.dwLowDateTime, 0x0A0B0C0Du);
    EXPECT_EQ(back[0].CeTime.dwHighDateTime, 0x01D9u);
    EXPECT_EQ(back[0].CeSize, 5u);
    EXPECT_FALSE(back[1].HasCeTime());

    WriteBytes(RecordPath(), Header("/p", "\\d", {{1, 8}, {2, 8}, {3, 8}}, 1) + Name("a") +
                                 Le32(1) + Le32(2) + Le64(5) + Le64(5));
    // Reading a record file appends, so the two entries from the first half must go before the
    // next read.
    back.clear();
    ASSERT_TRUE(ReadLastLog(back, ini));
    ExpectSameEntries(back, {Entry("a", 1, 2)});
    EXPECT_EQ(back[0].CeSize, 5u);
    EXPECT_FALSE(back[0].HasCeTime());
}

struct DamagedRecord
{
    const char* intent;
    std::string bytes;
};

void PrintTo(const DamagedRecord& row, std::ostream* out)
{
    *out << row.intent;
}

class DamagedRecordTest : public LastRecordTest, public testing::WithParamInterface<DamagedRecord>
{
};

TEST_P(DamagedRecordTest, ReadsAsEmpty)
{
    IniFile ini = JobFile(true);
    WriteBytes(RecordPath(), GetParam().bytes);
    // An entry is already in the list, so the test shows that a damaged record neither adds
    // half-read entries nor removes what was there.
    std::vector<TLogData> back{Entry("kept", 1, 1)};
    TRecordPair pair;

    EXPECT_TRUE(ReadLastLog(back, ini, &pair));

    ExpectSameEntries(back, {Entry("kept", 1, 1)});
    EXPECT_FALSE(pair.Known());
}

// Each row breaks one rule. CutInAnEntry has 4 of the 32 field bytes, and CutInTheHeader promises
// 50 bytes of folder name but holds 2. In NameTooLong the length bytes 0, 2 mean 512, and all 512
// characters are present, so the limit on names must reject it and not the end of the file.
INSTANTIATE_TEST_SUITE_P(
    Rows, DamagedRecordTest,
    testing::Values(
        DamagedRecord{"CutInAnEntry", Header("/p", "", kFields, 1) + Name("abc") + Le32(1)},
        DamagedRecord{"CountBeyondTheFile", Header("/p", "", kFields, 1000000)},
        DamagedRecord{"UnknownVersion", "TVLR" + Le32(3) + Le32(0) + Le32(0)},
        DamagedRecord{"CutInTheHeader", std::string("TVLR") + Le32(2) + Le32(50) + "/p"},
        DamagedRecord{"NameTooLong",
                      Header("", "", {}, 1) + std::string{0, 2} + std::string(512, 'n')}),
    [](const testing::TestParamInfo<DamagedRecord>& info) {
        return std::string(info.param.intent);
    });

TEST_F(LastRecordTest, NamesThatDoNotFitTheFieldAreLeftOut)
{
    IniFile ini = JobFile(false);
    // One byte of the older layout's name field goes to the terminator, and the same limit holds
    // for writing now. A name of kLogNameBytes - 1 characters is kept and one longer is left out,
    // while the write as a whole still succeeds.
    const std::string longest(kLogNameBytes - 1, 'k');
    const std::vector<TLogData> entries{Entry("a", 1, 1), Entry(std::string(kLogNameBytes, 'x'), 2, 2),
                                        Entry(longest, 3, 3), Entry(std::string(400, 'y'), 4, 4)};

    ASSERT_TRUE(WriteLastLog(entries, ini, "-"));

    std::vector<TLogData> back;
    EXPECT_TRUE(ReadLastLog(back, ini));
    ExpectSameEntries(back, {Entry("a", 1, 1), Entry(longest, 3, 3)});
}

TEST_F(LastRecordTest, ManyEntriesSpanningReadBlocksRoundTrip)
{
    IniFile ini = JobFile(false);
    std::vector<TLogData> entries;
    // The entries come to about 476,000 bytes, with names of different lengths, so block limits
    // fall in the middle of entries. Using ~i for the high half makes it differ from the low one
    // in every bit.
    for (uint32_t i = 0; i < 9000; ++i)
        entries.push_back(Entry("Folder\\file" + std::to_string(i) + ".txt", i, ~i));

    ASSERT_TRUE(WriteLastLog(entries, ini, "-"));

    std::vector<TLogData> back;
    EXPECT_TRUE(ReadLastLog(back, ini));
    ExpectSameEntries(back, entries);
}

TEST_F(LastRecordTest, RecordThatCannotBeWrittenIsReportedAndLeavesNoTemporaryFile)
{
    IniFile ini = JobFile(false);
    // A folder that is not empty cannot be replaced by a file, so the record write fails at its
    // final path.
    fs::create_directories(fs::path(RecordPath()) / "blocker");

    EXPECT_FALSE(WriteLastLog({Entry("a", 1, 1)}, ini, "Sync Complete"));

    // The status is stored even though the record is not, so the job still shows how its run
    // ended. The listing below proves that no half-written file stays in the folder.
    EXPECT_EQ(ini.ReadStr("JobData", "LastStatus", ""), "Sync Complete");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(m_temp / "PDA"))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Daily.jobdat", "Daily.lastrecord"}));
    std::vector<TLogData> back;
    EXPECT_TRUE(ReadLastLog(back, ini));
    EXPECT_TRUE(back.empty());
}

TEST(GetLastLogTime, FindsTheFirstEntryWithoutRegardToCase)
{
    // The first two names are equal apart from case, and only the first is expected to match. Its
    // time of zero gives -109205 days, while the third entry lies exactly on day zero.
    const std::vector<TLogData> list{Entry("Docs\\Mixed.Txt", 0, 0),
                                     Entry("docs\\mixed.txt", 1, 1),
                                     Entry("Day0", static_cast<uint32_t>(kDay0Ticks),
                                           static_cast<uint32_t>(kDay0Ticks >> 32))};
    double time = 42.0;

    EXPECT_EQ(GetLastLogTime("DOCS\\MIXED.TXT", time, list), 0);
    EXPECT_DOUBLE_EQ(time, -109205.0);
    EXPECT_EQ(GetLastLogTime("day0", time, list), 2);
    EXPECT_DOUBLE_EQ(time, 0.0);
}

TEST(GetLastLogTime, MissingNameLeavesTheTimeAlone)
{
    const std::vector<TLogData> list{Entry("a", 0, 0)};
    double time = 42.0;

    EXPECT_EQ(GetLastLogTime("b", time, list), -1);
    // The name must match in full: a trailing backslash is not ignored. The time keeps its earlier
    // value when nothing is found, so callers must look at the result and not at the time.
    EXPECT_EQ(GetLastLogTime("a\\", time, list), -1);
    EXPECT_DOUBLE_EQ(time, 42.0);
}

// The result is in days, with the time of day as the fraction. Before day zero the fraction still
// counts forward in time but is added to the size of the number: noon on 29 December 1899 is -(1 +
// 0.5) = -1.5, not -0.5. Parts below a millisecond are cut off, so 1 ms and 9,999 ticks give 1 ms.
TEST(FileTimeToDateTime, CountsDaysFromTheEndOf1899WithoutTimeZone)
{
    struct Row
    {
        const char* intent;
        uint64_t ticks;
        double expected;
    };
    const Row rows[] = {
        {"day zero", kDay0Ticks, 0.0},
        {"noon of 1 January 2000", kDay0Ticks + 36526 * kTicksPerDay + kTicksPerDay / 2, 36526.5},
        {"sub-millisecond part dropped", kDay0Ticks + 1 * kTicksPerMs + 9999, 1.0 / 86400000.0},
        {"noon the day before counts away from zero", kDay0Ticks - kTicksPerDay / 2, -1.5},
        {"FILETIME zero", 0, -109205.0},
    };
    for (const Row& row : rows)
        EXPECT_DOUBLE_EQ(FileTimeToDateTime(Ft(row.ticks)), row.expected) << row.intent;
}

TEST(LastLogIndex, FindsTheFirstEntryWithoutRegardToCase)
{
    // The index must follow the same rule as the search through the list: among names equal apart
    // from case, the lowest position wins.
    const std::vector<TLogData> list{Entry("A\\b.TXT", 0, 0), Entry("a\\B.txt", 0, 0),
                                     Entry("c", 0, 0)};
    const LastLogIndex index(list);

    EXPECT_EQ(index.Find("a\\b.txt"), 0);
    EXPECT_EQ(index.Find("C"), 2);
    EXPECT_EQ(index.Find("d"), -1);
}

} // namespace
} // namespace tervane::storage
