/*
 * Checks the texts written after a sync and the two logs they go to. The session log collects
 * runs, each framed by start and end markers, and is trimmed by whole sessions; the error log
 * belongs to one job and is replaced by each run. Lines are first gathered in memory, then written
 * and emptied by EndSession or WriteErrorLog. The last part fixes the wording for each result code
 * and command kind, and which of the two paths a line names.
 */
#include "storage/logs.h"

#include "common/messages.h"
#include "records_temp_folder.h"
#include "storage/log_lines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace tervane::storage {
namespace {

using test::ReadBytes;
using test::RecordsTempFolder;
using test::WriteBytes;
using Lines = std::vector<std::string>;

// The leading space belongs to the time text. The session line adds only the brackets, which gives
// "[ 2026/12/15 10:00:00]".
const std::string kNow = " 2026/12/15 10:00:00";

// A session of the given number of lines (at least 4), its lines tagged with tag.
Lines Session(const std::string& tag, size_t lines)
{
    // Two lines open a session and two close it, and the loop fills up the rest. With lines = 5 it
    // adds a single command line, with 4 none.
    Lines session{"[-SessionStart-]", "[ " + tag + "]"};
    while (session.size() + 2 < lines)
        session.push_back("'" + tag + "','/pc/a','Success of the copy'");
    session.push_back("[ " + tag + "]");
    session.push_back("[-SessionEnd-]");
    return session;
}

Lines Concat(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const Lines& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// One row for TrimSessions: the lines before, the most lines allowed, and the lines that must
// remain.
struct TrimCase
{
    const char* intent;
    Lines lines;
    int maxLines;
    Lines expected;
};

void PrintTo(const TrimCase& row, std::ostream* os)
{
    *os << row.intent;
}

class TrimSessionsTest : public testing::TestWithParam<TrimCase>
{
};

TEST_P(TrimSessionsTest, DropsOldestWholeSessions)
{
    // TrimSessions changes the list in place, so it works on a copy of the constant parameter.
    Lines lines = GetParam().lines;
    TrimSessions(lines, GetParam().maxLines);
    EXPECT_EQ(lines, GetParam().expected);
}

// Trimming cuts just after an end marker until the rest fits: 20 lines drop to 15 and then to 10.
// An end marker on the very last line is no place to cut, as that would empty the log, so the
// newest session stays even if it has 40 lines or the maximum is 0. Lines before the first end
// marker go with the oldest session: 2 + 5 lines are dropped from 12, which leaves 5 for a maximum
// of 9.
INSTANTIATE_TEST_SUITE_P(
    Logs, TrimSessionsTest,
    testing::Values(
        TrimCase{"TwentyLinesBecomeTenByWholeSessions",
                 Concat({Session("1", 5), Session("2", 5), Session("3", 5), Session("4", 5)}), 10,
                 Concat({Session("3", 5), Session("4", 5)})},
        TrimCase{"FirstSessionLongerThanTheMaximumIsKeptWhole", Session("1", 40), 10,
                 Session("1", 40)},
        TrimCase{"OnlyEndMarkerOnTheLastLineIsNotTrimmed",
                 Concat({{"stray", "lines"}, Session("1", 12)}), 10,
                 Concat({{"stray", "lines"}, Session("1", 12)})},
        TrimCase{"NoEndMarkerIsNotTrimmed", Lines(12, "x"), 10, Lines(12, "x")},
        TrimCase{"TextBeforeTheFirstEndMarkerGoesWithTheOldestSession",
                 Concat({{"[-SessionStart-]", "interrupted"}, Session("1", 5), Session("2", 5)}), 9,
                 Session("2", 5)},
        TrimCase{"EndMarkerComparedWithoutCase",
                 Concat({{"[-sessionstart-]", "[-SESSIONEND-]"}, Session("2", 5)}), 5,
                 Session("2", 5)},
        TrimCase{"WithinTheMaximumNothingChanges", Concat({Session("1", 5), Session("2", 5)}), 10,
                 Concat({Session("1", 5), Session("2", 5)})},
        TrimCase{"ZeroKeepsTheNewestSession", Concat({Session("1", 5), Session("2", 6)}), 0,
                 Session("2", 6)}),
    [](const testing::TestParamInfo<TrimCase>& info) { return info.param.intent; });

TEST(SessionLines, AreFormedAsTheLogViewReadsThem)
{
    EXPECT_EQ(SessionTimeLine(kNow), "[ 2026/12/15 10:00:00]");
    // A command line has three quoted parts: the job, the path and the result. For transfers the
    // path part names the source first. Notices have no job or path, so they start with two dashes
    // and carry no quotes.
    EXPECT_EQ(SessionCommandLine("Daily", TransferPathText("\\My Documents\\a.txt", "/pc/a.txt"),
                                 "Success of the copy"),
              "'Daily','\\My Documents\\a.txt -->> /pc/a.txt','Success of the copy'");
    EXPECT_EQ(SessionNoticeLine("There is no virtual recycle bin on the CE device."),
              "-,-,There is no virtual recycle bin on the CE device.");
    Lines session;
    BeginSession(session, kNow);
    EXPECT_EQ(session, (Lines{"[-SessionStart-]", "[ 2026/12/15 10:00:00]"}));
}

// A name holding line breaks must not forge a marker line or split an entry.
TEST(SessionLines, WriteControlCharactersOfNamesAsVisibleSymbols)
{
    // Without the replacement, this name would put a complete end marker on a line of its own, and
    // trimming would later cut the session there.
    const std::string forged = "x\r\n[-SessionEnd-]\r\ny.txt";
    EXPECT_EQ(SessionCommandLine("Docs", "/pc/" + forged, "Success of the copy"),
              "'Docs','/pc/x\u240D\u240A[-SessionEnd-]\u240D\u240Ay.txt','Success of the copy'");
    // Control characters map to the Unicode symbols from U+2400 on: tab (9) becomes U+2409, a zero
    // byte U+2400 and DEL U+2421. The explicit lengths are needed so that a zero byte does not end
    // the string early.
    EXPECT_EQ(SessionNoticeLine(std::string("a\tb\x7F", 4)), "-,-,a\u2409b\u2421");
    EXPECT_EQ(ErrorLine("/pc/" + forged, std::string("bad\0x", 5)),
              "/pc/x\u240D\u240A[-SessionEnd-]\u240D\u240Ay.txt : bad\u2400x");
    // Everything else, multi-byte text included, stays as it is.
    EXPECT_EQ(ErrorLine("/pc/\u65E5\u672C.txt", "ok"), "/pc/\u65E5\u672C.txt : ok");
}

class SessionLogTest : public testing::Test
{
protected:
    std::string LogPath() const { return m_temp / "tervane.log"; }
    // Reads the log back through the same function the log code offers, so line ends do not matter
    // to the tests using it. A failed read marks the test as failed but still returns the lines.
    Lines FileLines() const
    {
        Lines lines;
        EXPECT_EQ(ReadLogLines(LogPath(), lines), ReadLinesResult::Ok);
        return lines;
    }

    RecordsTempFolder m_temp;
};

TEST_F(SessionLogTest, StoppedRunEndsWithForcedTerminationTimeAndEndMarker)
{
    Lines session;
    BeginSession(session, kNow);
    session.push_back("'Daily','/pc/a','Success of the copy'");

    // The argument true marks a stopped run. It adds the notice before the closing time line, so
    // the session is still complete and can be trimmed like any other.
    ASSERT_TRUE(EndSession(LogPath(), session, true, " 2026/12/15 10:05:00", 1000));

    EXPECT_TRUE(session.empty());
    // The bytes are compared directly because the log must end every line with \r\n, including the
    // last one.
    EXPECT_EQ(
        ReadBytes(LogPath()),
        "[-SessionStart-]\r\n[ 2026/12/15 10:00:00]\r\n'Daily','/pc/a','Success of the copy'\r\n"
        "-,-,Forced termination\r\n[ 2026/12/15 10:05:00]\r\n[-SessionEnd-]\r\n");
}

TEST_F(SessionLogTest, SessionIsAppendedAndTheLogTrimmed)
{
    WriteBytes(LogPath(), "");
    // Each session has 5 lines and the maximum is 10. The third one brings the log to 15 lines, so
    // session 1 goes and sessions 2 and 3 remain in order.
    for (const std::string tag : {"1", "2", "3"}) {
        Lines session;
        BeginSession(session, " " + tag);
        session.push_back("'" + tag + "','/pc/a','ok'");
        ASSERT_TRUE(EndSession(LogPath(), session, false, " " + tag, 10));
    }

    const Lines expected{"[-SessionStart-]", "[ 2]", "'2','/pc/a','ok'", "[ 2]", "[-SessionEnd-]",
                         "[-SessionStart-]", "[ 3]", "'3','/pc/a','ok'", "[ 3]", "[-SessionEnd-]"};
    EXPECT_EQ(FileLines(), expected);
}

TEST_F(SessionLogTest, ExistingLinesEndedByLineFeedsAreKept)
{
    // Three kinds of line end in one file: \n, a lone \r, and none at all after the last line. The
    // new start marker must still begin on its own line and not be joined to "old three".
    WriteBytes(LogPath(), "old one\nold two\rold three");
    Lines session;
    BeginSession(session, kNow);

    ASSERT_TRUE(EndSession(LogPath(), session, false, kNow, 100));

    EXPECT_EQ(FileLines(),
              (Lines{"old one", "old two", "old three", "[-SessionStart-]",
                     "[ 2026/12/15 10:00:00]", "[ 2026/12/15 10:00:00]", "[-SessionEnd-]"}));
}

TEST_F(SessionLogTest, UnreadableLogIsKeptUnderTheBackupNameAndStartedAnew)
{
    WriteBytes(LogPath() + "/inside.txt", "old content"); // a folder where the log goes
    Lines session;
    BeginSession(session, kNow);

    ASSERT_TRUE(EndSession(LogPath(), session, false, kNow, 100));

    // The old log is moved aside and not deleted, so its contents can still be found under the
    // backup name while the new log starts with this session.
    EXPECT_EQ(ReadBytes(SessionLogBackupPath(LogPath()) + "/inside.txt"), "old content");
    EXPECT_EQ(FileLines().front(), "[-SessionStart-]");
}

TEST_F(SessionLogTest, LogThatCannotBeWrittenIsReported)
{
    Lines session;
    BeginSession(session, kNow);

    // The missing folder is not created, and the call returns false. The session lines are emptied
    // even so: a caller that wants to try again has to keep its own copy.
    EXPECT_FALSE(EndSession(m_temp / "missing/tervane.log", session, false, kNow, 100));
    EXPECT_TRUE(session.empty());
}

class ErrorLogTest : public testing::Test
{
protected:
    std::string LogPath() const { return m_temp / "Daily.errorlog"; }
    RecordsTempFolder m_temp;
};

TEST_F(ErrorLogTest, PathSitsBesideTheJobFile)
{
    EXPECT_EQ(ErrorLogPath("/d/PDA/Daily.jobdat"), "/d/PDA/Daily.errorlog");
}

TEST_F(ErrorLogTest, LinesReplaceTheOldLog)
{
    WriteBytes(LogPath(), "old\r\nlines\r\n");
    // Each line is the path, " : " and the reason. The new lines take the place of the old log,
    // unlike the session log, which grows.
    Lines lines{ErrorLine("\\My Documents\\a.txt", "Failed to open(CE)"),
                ErrorLine("/pc/b.txt", "Failed to delete(PC)")};

    EXPECT_TRUE(WriteErrorLog(LogPath(), lines));

    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(ReadBytes(LogPath()),
              "\\My Documents\\a.txt : Failed to open(CE)\r\n/pc/b.txt : Failed to delete(PC)\r\n");
}

TEST_F(ErrorLogTest, RunWithoutFailuresRemovesThePreviousLog)
{
    WriteBytes(LogPath(), "old\r\n");
    Lines none;

    // With no lines the file is removed, not written empty, so the presence of an error log means
    // that the last run had failures.
    EXPECT_TRUE(WriteErrorLog(LogPath(), none));
    EXPECT_FALSE(fs::exists(LogPath()));
    EXPECT_TRUE(WriteErrorLog(LogPath(), none)); // missing already: no error
}

TEST_F(ErrorLogTest, LogThatCannotBeWrittenIsReportedAndTheLinesDropped)
{
    Lines lines{"a : b"};

    // As with the session log, the lines are dropped even when writing fails, so they cannot slip
    // into the log of a later run.
    EXPECT_FALSE(WriteErrorLog(m_temp / "missing/Daily.errorlog", lines));
    EXPECT_TRUE(lines.empty());
}

class LogTextsTest : public testing::Test
{
protected:
    // The language is shared by the whole process. Setting it before and after each test keeps the
    // Japanese test from changing the texts the others expect.
    void SetUp() override { common::ResourceInit(0); }
    void TearDown() override { common::ResourceInit(0); }
};

TEST_F(LogTextsTest, ReasonForEveryTransferResult)
{
    struct Row
    {
        int code;
        const char* toPc;
        const char* toCe;
    };
    // The direction changes the text only for codes 3, 4, 6 and 7; the other reasons read the same
    // both ways. Codes 0 and 5 have no text, and neither do values outside the known range, such
    // as 21 and -1.
    const Row rows[] = {
        {0, "", ""},
        {1, "Failed to open(PC)", "Failed to open(PC)"},
        {2, "Failed to open(CE)", "Failed to open(CE)"},
        {3, "Size disagreement occurred during the copy from CE to PC.",
         "Size disagreement occurred during the copy from PC to CE."},
        {4, "Failed to create folder(PC)", "Failed to create folder(CE)"},
        {5, "", ""},
        {6, "Failed in Converting to PC", "Failed in Converting to CE"},
        {7, "Failed in Transfer to PC", "Failed in Transfer to CE"},
        {8, "Failed in Opening Temporary File", "Failed in Opening Temporary File"},
        {9, "Rapi Restart Error - Failed when attempting to copy a large file.",
         "Rapi Restart Error - Failed when attempting to copy a large file."},
        {10, "Failed to read a file on CE.", "Failed to read a file on CE."},
        {11, "Failed to write a file on PC.", "Failed to write a file on PC."},
        {12, "Failed to read a file on PC.", "Failed to read a file on PC."},
        {13, "Failed to write a file on CE.", "Failed to write a file on CE."},
        {14, "Failed to delete(CE)", "Failed to delete(CE)"},
        {15, "Failed to delete(PC)", "Failed to delete(PC)"},
        {16, "Sync Stopped", "Sync Stopped"},
        {17, "The source changed while it was copied; the copy was not used.",
         "The source changed while it was copied; the copy was not used."},
        {18, "Changed since the plan was made; left for the next run.",
         "Changed since the plan was made; left for the next run."},
        {19, "The trash cannot take the old file, so it was not replaced.",
         "The trash cannot take the old file, so it was not replaced."},
        {20, "The file is larger than the device can hold (4 GiB).",
         "The file is larger than the device can hold (4 GiB)."},
        {21, "", ""},
        {-1, "", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(GetReason(kReasonToPc, row.code), row.toPc) << row.code;
        EXPECT_EQ(GetReason(0, row.code), row.toPc) << "any direction but 1: " << row.code;
        EXPECT_EQ(GetReason(kReasonToDevice, row.code), row.toCe) << row.code;
    }
}

TEST_F(LogTextsTest, ReasonInJapanese)
{
    common::ResourceInit(common::kLanguageJapanese);
    EXPECT_EQ(GetReason(kReasonToPc, 3), "CEからPCへのコピー中にサイズ不一致が発生.");
    EXPECT_EQ(GetReason(kReasonToDevice, 16), "中止されました");
}

TEST_F(LogTextsTest, SizeMismatchOnACopyToThePcMakesThisErrorLine)
{
    // Puts the parts together as a run would. Kind 5 copies from the device to the PC, so the line
    // names the device path, the source, although the PC path is passed first. Result 3 then picks
    // the text for that direction.
    const int kCopyToPc = 5;
    const std::string line =
        ErrorLine(CommandErrorLinePath(kCopyToPc, "/pc/a.txt", "\\My Documents\\a.txt", false),
                  CommandFailureText(kCopyToPc, 3, false));
    EXPECT_EQ(line,
              "\\My Documents\\a.txt : Size disagreement occurred during the copy from CE to PC.");
}

TEST_F(LogTextsTest, PerKindTextsAndPaths)
{
    struct Row
    {
        int kind;
        const char* success;
        const char* failure; // transfers fail with result 7, folder moves at the creation
        const char* sessionPath;
        const char* errorPath;
    };
    // In these rows odd kinds act on the PC or copy to it, and even ones do the same for the
    // device. "P" is passed as the PC path and "C" as the device path. Failed transfers (5 to 12)
    // name the source in the error log, but folder moves (15 and 16) name the target, because here
    // the creation of the target folder is what failed.
    const Row rows[] = {
        {1, "Success in making the folder(PC)", "Failed to create folder(PC)", "P", "P"},
        {2, "Success in making the folder(CE)", "Failed to create folder(CE)", "C", "C"},
        {3, "Success in deleting(PC)", "Failed to delete(PC)", "P", "P"},
        {4, "Success in deleting(CE)", "Failed to delete(CE)", "C", "C"},
        {5, "Success of the copy", "Failed in Transfer to PC", "C -->> P", "C"},
        {6, "Success of the copy", "Failed in Transfer to CE", "P -->> C", "P"},
        {7, "Success in Converting to PC", "Failed in Transfer to PC", "C -->> P", "C"},
        {8, "Success in Converting to CE", "Failed in Transfer to CE", "P -->> C", "P"},
        {9, "Success in Moving file", "Failed in Transfer to PC", "C -->> P", "C"},
        {10, "Success in Moving file", "Failed in Transfer to CE", "P -->> C", "P"},
        {11, "Success in Converting & Move to PC", "Failed in Transfer to PC", "C -->> P", "C"},
        {12, "Success in Converting & Move to CE", "Failed in Transfer to CE", "P -->> C", "P"},
        {13, "Success in deleting the folder(PC)", "Failed in deleting the folder(PC)", "P", "P"},
        {14, "Success in deleting the folder(CE)", "Failed in deleting the folder(CE)", "C", "C"},
        {15, "Success in Moving folder to PC", "Failed to create folder(PC)", "C -->> P", "P"},
        {16, "Success in Moving folder to CE", "Failed to create folder(CE)", "P -->> C", "C"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CommandSuccessText(row.kind), row.success) << row.kind;
        EXPECT_EQ(CommandFailureText(row.kind, 7, true), row.failure) << row.kind;
        EXPECT_EQ(CommandSessionPathText(row.kind, "P", "C"), row.sessionPath) << row.kind;
        EXPECT_EQ(CommandErrorLinePath(row.kind, "P", "C", true), row.errorPath) << row.kind;
    }
}

TEST_F(LogTextsTest, FolderMoveThatFailedToRemoveItsSource)
{
    // With false as the last argument the folder was created but its source could not be removed,
    // so text and path switch to the source side. Kind 15 moves to the PC, so the device folder is
    // the one left over; kind 16 is the reverse.
    EXPECT_EQ(CommandFailureText(15, 0, false), "Failed in deleting the folder(CE)");
    EXPECT_EQ(CommandErrorLinePath(15, "P", "C", false), "C");
    EXPECT_EQ(CommandFailureText(16, 0, false), "Failed in deleting the folder(PC)");
    EXPECT_EQ(CommandErrorLinePath(16, "P", "C", false), "P");
}

TEST(FillPlaceholders, FillsInOrderWithoutExpandingArguments)
{
    EXPECT_EQ(FillPlaceholders("from %s to %s.", {"CE", "PC"}), "from CE to PC.");
    // The argument itself contains "%s". The search must go on behind the inserted text, or a file
    // name could swallow the next argument. If there are too few arguments, the remaining
    // placeholders stay visible.
    EXPECT_EQ(FillPlaceholders("Cannot create %s.", {"/d/100%s"}), "Cannot create /d/100%s.");
    EXPECT_EQ(FillPlaceholders("%s and %s", {"one"}), "one and %s");
}

} // namespace
} // namespace tervane::storage
