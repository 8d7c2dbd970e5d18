/*
 * Exercises IniFile against real files in a temporary folder, comparing exact bytes after writes
 * and the values read from hand-typed, unusual or damaged content. IniFileTest owns the folder and
 * the path, and the table-driven fixtures derive from it, so each row runs on a file of its own.
 * The accessor goes back to the file on each call, which lets tests change the content between two
 * calls. Later tests cover refused writes, links and permissions, and two writers whose changes
 * must all survive.
 */
#include "storage/ini_file.h"

#include "storage/file_lock.h"
#include "../support/ordinary_user.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tervane::storage {
namespace {

namespace fs = std::filesystem;

// A text value is enclosed in these two bytes on disk so that its outer blanks and quotes survive
// reading. They are joined to other text with + because a hex escape takes in any hex digits that
// follow it: "\xA2b" would be one escape, not a fence and a b.
const std::string kOpen = "\xA2";
const std::string kClose = "\xA3";

// Owns a unique folder for the life of one test and removes it with all its content at the end.
class IniTempFolder
{
public:
    IniTempFolder()
    {
        // mkdtemp replaces the six X characters in the buffer it is given, so the pattern must be
        // a writable string. The member is set from it only when the folder was really created.
        std::string pattern = (fs::temp_directory_path() / "tervane-ini-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~IniTempFolder()
    {
        // The overloads taking an error code do not throw, which matters in a destructor.
        std::error_code ignored;
        // Deleting entries needs write and search rights on their folder, so these are added back
        // first. This covers the top folder alone; a test that locks a subfolder has to unlock it
        // itself.
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_path, ignored);
    }
    // A copy would have a second destructor deleting the same folder.
    IniTempFolder(const IniTempFolder&) = delete;
    IniTempFolder& operator=(const IniTempFolder&) = delete;

    std::string File(const std::string& name) const { return (m_path / name).string(); }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// Returns the bytes unchanged, line breaks included. A file that cannot be opened gives an empty
// string, because the iterators are then at their end from the start.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces any earlier content. The stream is a temporary destroyed at the end of the statement,
// so the bytes have reached the file before the caller goes on.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Test names from the intent of a table row.
template <typename Case> std::string IntentName(const ::testing::TestParamInfo<Case>& info)
{
    // GoogleTest allows letters, digits and underscores in these names and wants them unique in a
    // suite. Two intents that differ in punctuation alone would therefore collide. The cast is
    // needed because isalnum is undefined for negative char values.
    std::string name = info.param.intent;
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// GoogleTest builds a new fixture object for each test and each table row, so no test sees a file
// left by another.
class IniFileTest : public ::testing::Test
{
protected:
    // An accessor on a file that holds exactly bytes.
    IniFile WithContent(const std::string& bytes)
    {
        WriteFile(m_path, bytes);
        return IniFile(m_path);
    }
    std::string OnDisk() const { return ReadFile(m_path); }

    // Must be declared before m_path, whose initializer calls it; members are initialized in order
    // of declaration.
    IniTempFolder m_folder;
    std::string m_path = m_folder.File("settings.ini");
};

// Covers both directions: the first write creates file and section, the second adds its key below.
// Inside the fences the blanks and the quotes belong to the text, whereas an unfenced value would
// lose them.
TEST_F(IniFileTest, TextIsFencedOnDiskAndKeepsBlanksAndQuotes)
{
    IniFile ini(m_path);
    ini.WriteStr("JobData", "PCFolder", " C:\\Data ");
    ini.WriteStr("JobData", "Quoted", "\"both marks\"");

    EXPECT_EQ(OnDisk(), "[JobData]\r\nPCFolder=" + kOpen + " C:\\Data " + kClose +
                            "\r\nQuoted=" + kOpen + "\"both marks\"" + kClose + "\r\n");
    EXPECT_EQ(ini.ReadStr("JobData", "PCFolder", "x"), " C:\\Data ");
    EXPECT_EQ(ini.ReadStr("JobData", "Quoted", "x"), "\"both marks\"");
}

struct StoredTextCase
{
    const char* intent;
    std::string line; // the key's line as typed into the file; empty for no key at all
    std::string expected;
};

class IniStoredTextTest : public IniFileTest, public ::testing::WithParamInterface<StoredTextCase>
{
};

// The default is a word that no row stores, so an empty value, which reads as "", can be told from
// a missing key.
TEST_P(IniStoredTextTest, ReadsAsTheProfileFunctionsDo)
{
    const IniFile ini = WithContent("[S]\r\n" + GetParam().line + "\r\n");
    EXPECT_EQ(ini.ReadStr("S", "K", "default"), GetParam().expected);
}

// The rows fix the order in which a value is unwrapped: outer blanks go first, then one matching
// pair of quotes, then the fences. So a quoted and fenced " x " keeps its blanks, and ""twice""
// still has one pair left. A quote or fence without its partner is ordinary text.
INSTANTIATE_TEST_SUITE_P(
    HandWritten, IniStoredTextTest,
    ::testing::Values(
        StoredTextCase{"plain value loses surrounding blanks", "K=  plain text \t", "plain text"},
        StoredTextCase{"blanks around the equals sign", "K \t=\t value", "value"},
        StoredTextCase{"double quotes are removed", "K=\"quoted\"", "quoted"},
        StoredTextCase{"single quotes are removed", "K= 'single' ", "single"},
        StoredTextCase{"unmatched quotes stay", "K=\"mixed'", "\"mixed'"},
        StoredTextCase{"only one pair is removed", "K=\"\"twice\"\"", "\"twice\""},
        StoredTextCase{"fence bytes alone are the empty text", "K=" + kOpen + kClose, ""},
        StoredTextCase{"fence inside quotes", "K=\"" + kOpen + " x " + kClose + "\"", " x "},
        StoredTextCase{"an opening fence alone stays", "K=" + kOpen + "open", kOpen + "open"},
        StoredTextCase{"a closing fence alone stays", "K=close" + kClose, "close" + kClose},
        StoredTextCase{"empty value is not the default", "K=", ""},
        StoredTextCase{"key names ignore letter case", "k=lower", "lower"},
        StoredTextCase{"line without equals sign is the key without a value", "K", "default"},
        StoredTextCase{"comment line is no value of its key", ";K=v", "default"},
        StoredTextCase{"missing key gives the default", "", "default"}),
    IntentName<StoredTextCase>);

// Hand-written files as the platform's profile functions read them.
struct PlatformReadCase
{
    const char* intent;
    std::string bytes;
    std::string section;
    std::string key;
    bool asInt;           // ReadInt with the default 60, else ReadStr with the default "60"
    std::string expected; // the value read, as text
};

class IniPlatformReadTest : public IniFileTest,
                            public ::testing::WithParamInterface<PlatformReadCase>
{
};

TEST_P(IniPlatformReadTest, ReadsWhatThePlatformRead)
{
    const PlatformReadCase& c = GetParam();
    const IniFile ini = WithContent(c.bytes);
    // A number is turned into text so that one expected column serves both kinds of row.
    const std::string read = c.asInt ? std::to_string(ini.ReadInt(c.section, c.key, 60))
                                     : ini.ReadStr(c.section, c.key, "60");
    EXPECT_EQ(read, c.expected);
}

// Control characters such as \v, \f and \x1A are trimmed like blanks around values, keys and
// section names. A byte order mark is skipped at the start of the file; further down it becomes
// part of the key name, so K is not found. The first line that matches a key ends the search even
// without an equals sign: IntervalSec followed by IntervalSec=30 gives the default 60, not 30. A
// header runs to its last closing bracket, so [A]B] names the section A]B, and a bracket line that
// has none starts no section.
INSTANTIATE_TEST_SUITE_P(
    HandWritten, IniPlatformReadTest,
    ::testing::Values(
        PlatformReadCase{"dos end of file mark after the last value",
                         "[Option]\r\nIntervalSec=30\x1A", "Option", "IntervalSec", true, "30"},
        PlatformReadCase{"dos end of file mark on a line of its own",
                         "[Option]\r\nIntervalSec=30\r\n\x1A", "Option", "IntervalSec", true, "30"},
        PlatformReadCase{"vertical tab and form feed around a value",
                         "[S]\r\nK=\v\f value \t\f\v\r\n", "S", "K", false, "value"},
        PlatformReadCase{"vertical tab and form feed around a key name", "[S]\r\n\f K\v=v\r\n", "S",
                         "K", false, "v"},
        PlatformReadCase{"vertical tab and form feed around a section name",
                         "\v[\f S\v]\r\nK=v\r\n", "S", "K", false, "v"},
        PlatformReadCase{"quotes inside trimmed control characters are removed",
                         "[S]\r\nK=\v\"q\"\f\r\n", "S", "K", false, "q"},
        PlatformReadCase{"byte order mark before the first section",
                         "\xEF\xBB\xBF[Option]\r\nIntervalSec=30\r\n", "Option", "IntervalSec",
                         true, "30"},
        PlatformReadCase{"byte order mark later in the file is text", "[S]\r\n\xEF\xBB\xBFK=v\r\n",
                         "S", "K", false, "60"},
        PlatformReadCase{"bracket line without closing bracket is a line of its section",
                         "[Job]\r\n[note\r\nPCFolder=" + kOpen + "/data" + kClose + "\r\n", "Job",
                         "PCFolder", false, "/data"},
        PlatformReadCase{"bracket line without closing bracket is no section",
                         "[Job]\r\n[note\r\nK=v\r\n", "note", "K", false, "60"},
        PlatformReadCase{"section name runs to the last closing bracket", "[A]B]\r\nk=1\r\n", "A]B",
                         "k", false, "1"},
        PlatformReadCase{"section name cut at the first closing bracket is not found",
                         "[A]B]\r\nk=1\r\n", "A", "k", false, "60"},
        PlatformReadCase{"text after the last closing bracket is ignored", "[S] ; note\r\nK=v\r\n",
                         "S", "K", false, "v"},
        PlatformReadCase{"key line without equals sign hides a later number",
                         "[Option]\r\nIntervalSec\r\nIntervalSec=30\r\n", "Option", "IntervalSec",
                         true, "60"},
        PlatformReadCase{"key line without equals sign reads as the default text",
                         "[Option]\r\n IntervalSec \r\nIntervalSec=30\r\n", "Option", "IntervalSec",
                         false, "60"},
        PlatformReadCase{"comment line read as a key gives the default", "[S]\r\n;K=v\r\n", "S",
                         ";K", false, "60"},
        PlatformReadCase{"comment line read as a key hides a later one", "[S]\r\n;K=1\r\n;K=2\r\n",
                         "S", ";K", true, "60"},
        PlatformReadCase{"fenced hex number still reads", "[S]\r\nK=" + kOpen + "0x1F" + kClose,
                         "S", "K", true, "31"}),
    IntentName<PlatformReadCase>);

struct StoredIntCase
{
    const char* intent;
    std::string value;
    int expected; // with the default 77
};

class IniStoredIntTest : public IniFileTest, public ::testing::WithParamInterface<StoredIntCase>
{
};

// The default 77 is the value of no valid row, so a result of 77 means that the stored text was
// rejected.
TEST_P(IniStoredIntTest, ReadsDecimalOrHexOrTheDefault)
{
    const IniFile ini = WithContent("[S]\r\nK=" + GetParam().value + "\r\n");
    EXPECT_EQ(ini.ReadInt("S", "K", 77), GetParam().expected);
}

// The whole value must be a number: 12abc is rejected, not read as 12. Hex fills all 32 bits, so
// 0xFFFFFFFF becomes -1, while a decimal number beyond the range of int gives the default. The
// smallest int is spelled -2147483647 - 1 because the literal 2147483648 does not fit an int and
// negating it would give a wider type.
INSTANTIATE_TEST_SUITE_P(
    Values, IniStoredIntTest,
    ::testing::Values(StoredIntCase{"decimal", "42", 42}, StoredIntCase{"negative", "-12", -12},
                      StoredIntCase{"hex", "0x1F", 31},
                      StoredIntCase{"hex with capital X", "0X1f", 31},
                      StoredIntCase{"hex all ones is minus one", "0xFFFFFFFF", -1},
                      StoredIntCase{"hex prefix alone", "0x", 77},
                      StoredIntCase{"letters", "abc", 77}, StoredIntCase{"empty", "", 77},
                      StoredIntCase{"trailing letters", "12abc", 77},
                      StoredIntCase{"too large", "99999999999", 77},
                      StoredIntCase{"smallest", "-2147483648", -2147483647 - 1},
                      StoredIntCase{"quoted number", "\"5\"", 5}),
    IntentName<StoredIntCase>);

TEST_F(IniFileTest, BooleanIsAnyNonZeroNumberElseTheDefault)
{
    const IniFile ini = WithContent("[S]\r\nTwo=2\r\nZero=0\r\nWord=true\r\nHex=0x10\r\n");
    // Running with both defaults separates a value that was read from one that fell back. Two and
    // Hex stay true when the default is false, Zero stays false when it is true, and Word, which
    // is not a number, follows the default.
    for (bool fallback : {false, true}) {
        EXPECT_TRUE(ini.ReadBool("S", "Two", fallback));
        EXPECT_TRUE(ini.ReadBool("S", "Hex", fallback));
        EXPECT_FALSE(ini.ReadBool("S", "Zero", fallback));
        EXPECT_EQ(ini.ReadBool("S", "Word", fallback), fallback);
        EXPECT_EQ(ini.ReadBool("S", "Missing", fallback), fallback);
    }
}

// Numbers need no fences, having no outer blanks or quotes to protect, and a boolean is stored as
// 1 or 0.
TEST_F(IniFileTest, NumbersAndBooleansAreWrittenPlain)
{
    IniFile ini(m_path);
    ini.WriteInt("S", "Neg", -5);
    ini.WriteBool("S", "On", true);
    ini.WriteBool("S", "Off", false);
    EXPECT_EQ(OnDisk(), "[S]\r\nNeg=-5\r\nOn=1\r\nOff=0\r\n");
}

// A key above the first header belongs to no section. The header [ JOBDATA ] matches after
// trimming and without regard to case, and its first k line wins over both the second K and the
// later [JobData].
TEST_F(IniFileTest, FirstMatchingSectionAndKeyWinWhateverTheirCase)
{
    const IniFile ini = WithContent("K=outside\r\n[other]\r\nK=other\r\n[ JOBDATA ]\r\nk=first\r\n"
                                    "K=second\r\n[JobData]\r\nK=later section\r\n");
    EXPECT_EQ(ini.ReadStr("jobdata", "K", ""), "first");
}

// The second write sets N.Count to 1 and replaces N.0, but leaves N.1 and N.2 where they are.
// Reading has to stop at the count, or the old b and c would come back.
TEST_F(IniFileTest, ShorterListLeavesOldItemsInTheFileButReadsShort)
{
    IniFile ini(m_path);
    ini.WriteList("S", "N", {"a", "b", "c"});
    ini.WriteList("S", "N", {"z"});

    EXPECT_EQ(OnDisk(), "[S]\r\nN.Count=1\r\nN.0=" + kOpen + "z" + kClose + "\r\nN.1=" + kOpen +
                            "b" + kClose + "\r\nN.2=" + kOpen + "c" + kClose + "\r\n");
    // Starts longer than the stored list to show that reading also shortens the caller's list.
    std::vector<std::string> list{"x", "y"};
    ini.ReadList("S", "N", list);
    EXPECT_EQ(list, std::vector<std::string>{"z"});
}

struct ListCase
{
    const char* intent;
    std::string section; // lines under [S]
    std::vector<std::string> before;
    std::vector<std::string> after;
};

class IniListTest : public IniFileTest, public ::testing::WithParamInterface<ListCase>
{
};

// The caller's list serves twice: its items are the defaults for missing items, and its length is
// the default for a missing or unreadable count.
TEST_P(IniListTest, ReadListUsesTheCallersItemsAsDefaults)
{
    const IniFile ini = WithContent("[S]\r\n" + GetParam().section);
    std::vector<std::string> list = GetParam().before;
    ini.ReadList("S", "N", list);
    EXPECT_EQ(list, GetParam().after);
}

// With no count and a list of two, N.0 gives x, the absent N.1 keeps b, and N.2 lies beyond the
// length and is ignored. With a count of 2 and an empty list, the absent N.1 has no default to
// take and becomes an empty string. A negative count acts like zero.
INSTANTIATE_TEST_SUITE_P(
    Defaults, IniListTest,
    ::testing::Values(
        ListCase{"missing list keeps the list", "Other=1\r\n", {"a", "b"}, {"a", "b"}},
        ListCase{"missing count reads items up to the callers length",
                 "N.0=x\r\nN.2=z\r\n",
                 {"a", "b"},
                 {"x", "b"}},
        ListCase{"missing item takes the callers item",
                 "N.Count=2\r\nN.0=x\r\n",
                 {"a", "b"},
                 {"x", "b"}},
        ListCase{"missing item beyond the callers list is empty",
                 "N.Count=2\r\nN.0=x\r\n",
                 {},
                 {"x", ""}},
        ListCase{"count zero empties", "N.Count=0\r\nN.0=x\r\n", {"a"}, {}},
        ListCase{"negative count empties", "N.Count=-3\r\n", {"a"}, {}},
        ListCase{"unreadable count keeps the length",
                 "N.Count=many\r\nN.0=x\r\n",
                 {"a", "b"},
                 {"x", "b"}},
        ListCase{"items are unfenced",
                 "n.count=1\r\nn.0=" + kOpen + " y " + kClose + "\r\n",
                 {},
                 {" y "}}),
    IntentName<ListCase>);

// Creating a string for each of the 2147483647 counted items would take tens of gigabytes. How
// long the resulting list is stays open here; it must merely hold the item that exists.
TEST_F(IniFileTest, AbsurdListCountReadsWithoutExhaustingMemory)
{
    const IniFile ini = WithContent("[S]\r\nN.Count=2147483647\r\nN.0=x\r\n");
    std::vector<std::string> list;
    ini.ReadList("S", "N", list);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front(), "x");
}

TEST_F(IniFileTest, WindowPlacesUseSuffixedKeysAndKeepValuesOfMissingKeys)
{
    IniFile ini(m_path);
    ini.WriteWinPos("WinInfo", "MainFormPos", 10, -20);
    ini.WriteWinSize("WinInfo", "MainFormPos", 640, 480);
    EXPECT_EQ(OnDisk(), "[WinInfo]\r\nMainFormPos.X=10\r\nMainFormPos.Y=-20\r\n"
                        "MainFormPos.XSize=640\r\nMainFormPos.YSize=480\r\n");

    int x = 1, y = 2, width = 3, height = 4;
    ini.ReadWinPos("WinInfo", "MainFormPos", x, y);
    ini.ReadWinSize("WinInfo", "MainFormPos", width, height);
    EXPECT_EQ((std::vector<int>{x, y, width, height}), (std::vector<int>{10, -20, 640, 480}));

    // No key starts with Other, so all four variables must come back unchanged. Their distinct
    // values would reveal a swapped or overwritten one.
    x = 1, y = 2, width = 3, height = 4;
    ini.ReadWinPos("WinInfo", "Other", x, y);
    ini.ReadWinSize("WinInfo", "Other", width, height);
    EXPECT_EQ((std::vector<int>{x, y, width, height}), (std::vector<int>{1, 2, 3, 4}));
}

// A key counts as present when something is left after trimming, so Empty and Blank fail just like
// a missing key or a missing file.
TEST_F(IniFileTest, CheckNeedsAStoredValue)
{
    const IniFile ini = WithContent("[S]\r\nEmpty=\r\nBlank=  \r\nFull=1\r\n");
    EXPECT_FALSE(ini.Check("S", "Empty"));
    EXPECT_FALSE(ini.Check("S", "Blank"));
    EXPECT_FALSE(ini.Check("S", "Missing"));
    EXPECT_TRUE(ini.Check("s", "full"));
    EXPECT_FALSE(IniFile(m_folder.File("absent.ini")).Check("S", "Full"));
    // This empties the file that ini refers to as well, so it has to stay behind the checks above.
    EXPECT_FALSE(WithContent("").Check("S", "Full"));
}

// The limit applies to the stored bytes before the fences are removed. Of the long text, the first
// 2047 bytes are the opening fence and 2046 x; the closing fence is cut off, so the opening one no
// longer has a partner and remains in the result. Exact sits right on the limit and comes back
// whole.
TEST_F(IniFileTest, ReadsAreCutAt2047BytesFencesIncluded)
{
    IniFile ini(m_path);
    const std::string longText(3000, 'x');
    ini.WriteStr("S", "Long", longText);
    ini.WriteRaw("S", "Exact", std::string(2047, 'y'));

    EXPECT_EQ(ini.ReadStr("S", "Long", ""), kOpen + std::string(2046, 'x'));
    EXPECT_EQ(ini.ReadRaw("S", "Exact", ""), std::string(2047, 'y'));
    EXPECT_EQ(ini.ReadStr("S", "Short", "d"), "d");
}

// ReadStr accepts a value without fences, but ReadRaw hands the fences out as part of the text, so
// a value written with WriteStr should not be read with ReadRaw.
TEST_F(IniFileTest, PlainAccessWritesNoFencesAndReadsThemAsStored)
{
    IniFile ini(m_path);
    ini.WriteRaw("System", "User", "admin");
    ini.WriteStr("System", "Fenced", "t");
    EXPECT_EQ(OnDisk(), "[System]\r\nUser=admin\r\nFenced=" + kOpen + "t" + kClose + "\r\n");
    EXPECT_EQ(ini.ReadStr("System", "User", ""), "admin");
    EXPECT_EQ(ini.ReadRaw("System", "Fenced", ""), kOpen + "t" + kClose);
}

struct WriteCase
{
    const char* intent;
    std::string before; // file content, or "<none>" for no file
    std::string section;
    std::string key;
    std::string after;
};

class IniWritePlacementTest : public IniFileTest, public ::testing::WithParamInterface<WriteCase>
{
};

TEST_P(IniWritePlacementTest, WritesOnlyTheLineConcerned)
{
    // A marker is needed because an empty string would mean a file that exists with no content.
    if (GetParam().before != "<none>")
        WriteFile(m_path, GetParam().before);
    // WriteRaw keeps fences out of the expected bytes, which leaves the placement of the line as
    // the one thing compared.
    IniFile(m_path).WriteRaw(GetParam().section, GetParam().key, "v");
    EXPECT_EQ(OnDisk(), GetParam().after);
}

// A replaced line is rewritten whole with the caller's spelling, so "k = old" becomes "K=v", and
// in a file with LF endings it keeps its LF. A new key goes after the last line of its section
// that is not blank, ahead of any blank lines before the next header. When the file lacks a final
// line break, one is added first, otherwise A=1 and K=v would run together. The line that gets
// replaced is the one a read would find: the first match, even without an equals sign.
INSTANTIATE_TEST_SUITE_P(
    Placement, IniWritePlacementTest,
    ::testing::Values(
        WriteCase{"missing file is created", "<none>", "S", "K", "[S]\r\nK=v\r\n"},
        WriteCase{"existing key replaced in place", "[S]\r\nA=1\r\nk = old\r\nB=2\r\n", "s", "K",
                  "[S]\r\nA=1\r\nK=v\r\nB=2\r\n"},
        WriteCase{"new key at the end of its section before blank lines",
                  "[S]\r\nA=1\r\n\r\n[T]\r\nB=2\r\n", "S", "K",
                  "[S]\r\nA=1\r\nK=v\r\n\r\n[T]\r\nB=2\r\n"},
        WriteCase{"new key in an empty section", "[S]\r\n[T]\r\n", "S", "K",
                  "[S]\r\nK=v\r\n[T]\r\n"},
        WriteCase{"missing section at the end of the file", "; note\r\n[T]\r\nB=2\r\n", "S", "K",
                  "; note\r\n[T]\r\nB=2\r\n[S]\r\nK=v\r\n"},
        WriteCase{"no final line break", "[S]\r\nA=1", "S", "K", "[S]\r\nA=1\r\nK=v\r\n"},
        WriteCase{"no final line break before a new section", "[T]\r\nA=1", "S", "K",
                  "[T]\r\nA=1\r\n[S]\r\nK=v\r\n"},
        WriteCase{"lines ending in LF only are kept", "[S]\nA=1\n[T]\nB=2\n", "T", "B",
                  "[S]\nA=1\n[T]\nB=v\n"},
        WriteCase{"only the first duplicate key changes", "[S]\r\nK=1\r\nK=2\r\n", "S", "K",
                  "[S]\r\nK=v\r\nK=2\r\n"},
        WriteCase{"key line without equals sign is the one replaced", "[S]\r\nK\r\nK=2\r\n", "S",
                  "K", "[S]\r\nK=v\r\nK=2\r\n"},
        WriteCase{"bracket line without closing bracket stays in its section",
                  "[S]\r\n[note\r\nA=1\r\n[T]\r\n", "S", "K",
                  "[S]\r\n[note\r\nA=1\r\nK=v\r\n[T]\r\n"},
        WriteCase{"byte order mark stays first", "\xEF\xBB\xBF[T]\r\nB=2\r\n", "S", "K",
                  "\xEF\xBB\xBF[T]\r\nB=2\r\n[S]\r\nK=v\r\n"},
        WriteCase{"section after a byte order mark is found, not added again",
                  "\xEF\xBB\xBF[S]\r\nK=30\r\n", "S", "K", "\xEF\xBB\xBF[S]\r\nK=v\r\n"}),
    IntentName<WriteCase>);

// Each CR and each LF is stored as one blank, so the CR LF pair leaves two blanks in the text and
// the single LF one. Kept as they are, the breaks would make Path=2 a key line that later reads
// would accept.
TEST_F(IniFileTest, ALineBreakInAValueCannotStartALineOfItsOwn)
{
    IniFile ini(m_path);
    ini.WriteStr("JobData", "LastStatus", "failed\r\n[JobData]\nPath=2");
    EXPECT_EQ(ini.ReadInt("JobData", "Path", 0), 0);
    EXPECT_EQ(ini.ReadStr("JobData", "LastStatus", ""), "failed  [JobData] Path=2");
}

// Erasing takes all sections whose name matches in any letter case, while reads settle for the
// first one. Here both [FiltersInfo] and [filtersinfo] go, and the sections around them keep their
// bytes.
TEST_F(IniFileTest, EraseSectionRemovesEverySectionOfThatNameOnly)
{
    IniFile ini = WithContent("[A]\r\nK=1\r\n[FiltersInfo]\r\nUseFilter=1\r\nFilters.Count=1\r\n"
                              "[B]\r\nK=2\r\n[filtersinfo]\r\nFilters.0=x\r\n");
    ini.EraseSection("FiltersInfo");
    EXPECT_EQ(OnDisk(), "[A]\r\nK=1\r\n[B]\r\nK=2\r\n");

    // Erasing from a file that does not exist has nothing to do and must not create it.
    const std::string absent = m_folder.File("absent.ini");
    IniFile(absent).EraseSection("A");
    EXPECT_FALSE(fs::exists(absent));
}

TEST_F(IniFileTest, EveryReadAndWriteGoesToTheFile)
{
    IniFile writer(m_path);
    const IniFile reader(m_path);
    writer.WriteInt("S", "K", 1);
    EXPECT_EQ(reader.ReadInt("S", "K", 0), 1);
    WriteFile(m_path, "[S]\r\nK=2\r\n");
    EXPECT_EQ(reader.ReadInt("S", "K", 0), 2);
    // The writer last stored K as 1. It has to read the file again before adding Other, or it
    // would put back its old value over the 2.
    writer.WriteInt("S", "Other", 3);
    EXPECT_EQ(reader.ReadInt("S", "K", 0), 2);
}

TEST_F(IniFileTest, WritingLeavesNoTemporaryFileAndKeepsPermissions)
{
    WriteFile(m_path, "[S]\r\nA=1\r\n");
    // Mode 0640 differs from a plain owner-only file by the group's read right, so losing the mode
    // on a rewrite would show.
    fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    IniFile ini(m_path);
    ini.WriteInt("S", "B", 2);
    ini.WriteList("S", "L", {"x", "y"});

    std::vector<std::string> names;
    // Lists the whole folder, so a temporary or helper file left beside the settings would fail
    // the comparison.
    for (const auto& entry : fs::directory_iterator(m_folder.Path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"settings.ini"});
    EXPECT_EQ(fs::status(m_path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Renaming a new file over the link would turn the link into a regular file and leave its target
// at A=1. Checking both the link and the target rules that out.
TEST_F(IniFileTest, WritingThroughALinkChangesItsTarget)
{
    WriteFile(m_path, "[S]\r\nA=1\r\n");
    const std::string link = m_folder.File("link.ini");
    fs::create_symlink(m_path, link);
    IniFile(link).WriteInt("S", "A", 5);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(OnDisk(), "[S]\r\nA=5\r\n");
}

using tervane::test::AsOrdinaryUser;

// Permission bits do not stop root, so the writes run through AsOrdinaryUser. The body reports its
// outcome as a bool, which is what gets checked.
TEST_F(IniFileTest, RefusedWriteThrowsWithTheFullPathAndKeepsEarlierKeys)
{
    const std::string path = m_path;
    EXPECT_TRUE(AsOrdinaryUser(m_folder.Path(), [&path] {
        IniFile ini(path);
        ini.WriteInt("S", "Before", 1);
        // The folder stays writable, so renaming a new file over this one would still be allowed.
        // The refusal therefore has to come from the rights of the file itself.
        fs::permissions(path, fs::perms::owner_read);
        try {
            ini.WriteInt("S", "After", 2);
            return false; // a read-only file was written
        } catch (const IniWriteError& error) {
            if (std::string(error.what()) != "Unable to write to " + path)
                return false;
        }
        // A refused write must leave the file as it was: the earlier key still reads back and the
        // new one is absent.
        return ini.ReadInt("S", "Before", 0) == 1 && !ini.Check("S", "After");
    }));
}

TEST_F(IniFileTest, WriteIntoAReadOnlyFolderIsRefused)
{
    const fs::path folder = m_folder.Path() / "locked";
    fs::create_directory(folder);
    const std::string path = (folder / "new.ini").string();
    EXPECT_TRUE(AsOrdinaryUser(m_folder.Path(), [&] {
        // Read and search rights without write: the folder can be entered, but no file can be
        // created in it.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        IniFile ini(path);
        bool refused = false;
        try {
            ini.WriteStr("S", "K", "v");
        } catch (const IniWriteError&) {
            refused = true;
        }
        try {
            ini.WriteList("S", "L", {"v"});
            // Reached only if the list write gets through, which cancels the earlier refusal. The
            // body succeeds only when both writes throw.
            refused = false;
        } catch (const IniWriteError&) {
        }
        const bool created = fs::exists(path);
        fs::permissions(folder, fs::perms::owner_all);
        return refused && !created;
    }));
}

// With no write right on the folder, neither a temporary copy nor a rename is possible, so the
// existing file has to be overwritten directly.
TEST_F(IniFileTest, WritableFileInAReadOnlyFolderIsWrittenInPlace)
{
    const fs::path folder = m_folder.Path() / "locked";
    fs::create_directory(folder);
    const std::string path = (folder / "old.ini").string();
    WriteFile(path, "[S]\r\nA=1\r\n");
    EXPECT_TRUE(AsOrdinaryUser(m_folder.Path(), [&] {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        IniFile(path).WriteInt("S", "A", 2);
        // The folder still holds old.ini, which an ordinary user can delete only with write rights
        // here, and the temporary folder's destructor restores them on the top level alone.
        fs::permissions(folder, fs::perms::owner_all);
        return true;
    }));
    EXPECT_EQ(ReadFile(path), "[S]\r\nA=2\r\n");
}

// Constructing the accessor succeeds; it is the write that throws, and parent folders are not
// created on the way.
TEST_F(IniFileTest, WriteIntoAMissingFolderIsRefused)
{
    IniFile ini(m_folder.File("missing/new.ini"));
    EXPECT_THROW(ini.WriteBool("S", "K", true), IniWriteError);
}

// Each writer adds its own keys; a write that read the file before the other's replace and
// renamed its copy over it afterwards would lose the other's key.
constexpr int kWritesPerWriter = 100;

// Stores each key's own index as its value, which LostKeys compares later. Each writer makes its
// own accessor, so the path is all that the two have in common.
void WriteOwnKeys(const std::string& path, const std::string& prefix)
{
    IniFile ini(path);
    for (int i = 0; i < kWritesPerWriter; ++i)
        ini.WriteInt("JobData", prefix + std::to_string(i), i);
}

// Returns the names of keys that are missing or hold a wrong number. The default -1 can never
// equal an index from 0 to 99, so a missing key is always noticed. The prefixes must match those
// the two writers are started with.
std::vector<std::string> LostKeys(const std::string& path)
{
    const IniFile ini(path);
    std::vector<std::string> lost;
    for (const char* prefix : {"Run", "Window"}) {
        for (int i = 0; i < kWritesPerWriter; ++i) {
            const std::string key = prefix + std::to_string(i);
            if (ini.ReadInt("JobData", key, -1) != i)
                lost.push_back(key);
        }
    }
    return lost;
}

TEST_F(IniFileTest, TwoThreadsWritingOneFileKeepEveryKey)
{
    WriteFile(m_path, "[JobData]\r\n");
    std::thread run(WriteOwnKeys, m_path, "Run");
    std::thread window(WriteOwnKeys, m_path, "Window");
    // Both writers must have finished before the file is checked, and a std::thread destroyed
    // without a join ends the program.
    run.join();
    window.join();
    EXPECT_EQ(LostKeys(m_path), std::vector<std::string>{});
}

TEST_F(IniFileTest, TwoProcessesWritingOneFileKeepEveryKey)
{
    WriteFile(m_path, "[JobData]\r\n");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit on both paths. Returning from the test body would run the
    // remaining tests a second time and let the fixture's destructor delete the folder the parent
    // is still writing to. An exception becomes exit status 1, which the parent checks.
    if (child == 0) {
        try {
            WriteOwnKeys(m_path, "Run");
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    // Runs before waitpid so that parent and child write during the same period; waiting first
    // would put the writes one after the other.
    WriteOwnKeys(m_path, "Window");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(LostKeys(m_path), std::vector<std::string>{});
}

// The writer has to read the file after it gets the lock, and the one that then lies at the path.
// A=1 in the result would mean that it used content from before the wait, and a missing B that it
// wrote to the replaced file.
TEST_F(IniFileTest, WriterWaitsForTheLockAndWritesTheFileThatReplacedIt)
{
    WriteFile(m_path, "[S]\r\nA=1\r\n");
    IniFile ini(m_path);
    std::thread writer;
    {
        FileLock held;
        // Asserted before the thread starts, because a failed assertion leaves the test at once
        // and an unjoined thread would then end the program.
        ASSERT_EQ(held.Acquire(m_path, false), FileLock::Result::Held);
        writer = std::thread([&] { ini.WriteInt("S", "B", 2); });
        // Replaced while the writer waits, as another writer holding the lock would.
        const std::string replacement = m_folder.File("replacement");
        WriteFile(replacement, "[S]\r\nA=5\r\n");
        // Puts a different file at the same path while the lock on the old one is still held; the
        // lock ends with this block.
        fs::rename(replacement, m_path);
    }
    // Has to stand outside the block above: joining while the lock is held would leave the writer
    // waiting for the lock and this thread waiting for the writer.
    writer.join();
    EXPECT_EQ(OnDisk(), "[S]\r\nA=5\r\nB=2\r\n");
}

// The callback makes its changes on one IniChanges object, and text written through it is fenced
// just as with WriteStr on the file.
TEST_F(IniFileTest, EditStoresSeveralChangesOnceAndLeavesAMissingFileAlone)
{
    IniFile ini = WithContent("[S]\r\nA=1\r\n[Old]\r\nX=1\r\n");
    EXPECT_TRUE(ini.Edit([](IniChanges& changes) {
        changes.EraseSection("Old");
        changes.WriteInt("S", "A", 2);
        changes.WriteStr("S", "T", "t");
    }));
    EXPECT_EQ(OnDisk(), "[S]\r\nA=2\r\nT=" + kOpen + "t" + kClose + "\r\n");

    const std::string absent = m_folder.File("absent.ini");
    bool ran = false;
    // With false as the second argument, a missing file is not created: Edit returns false without
    // running the callback.
    EXPECT_FALSE(IniFile(absent).Edit([&](IniChanges&) { ran = true; }, false));
    EXPECT_FALSE(ran);
    EXPECT_FALSE(fs::exists(absent));
}

struct OddFileCase
{
    const char* intent;
    std::string bytes;
    std::string expectedK; // value of [S] K
};

class IniOddFileTest : public IniFileTest, public ::testing::WithParamInterface<OddFileCase>
{
};

// After K has been read, a write forces the odd content through a rewrite, and K must then read
// the same as before. In the rows without an [S] section this also shows that adding one does not
// pick up the earlier lines.
TEST_P(IniOddFileTest, ReadsAndWritesWithoutHarm)
{
    IniFile ini = WithContent(GetParam().bytes);
    EXPECT_EQ(ini.ReadStr("S", "K", "default"), GetParam().expectedK);
    ini.WriteInt("S", "New", 7);
    EXPECT_EQ(ini.ReadInt("S", "New", 0), 7);
    EXPECT_EQ(ini.ReadStr("S", "K", "default"), GetParam().expectedK);
}

// The row with NUL bytes gives its length, 5 + 6 + 7 = 18, since a string built from a plain
// literal would end at the first NUL. A lone CR ends a line just as LF does, and bytes that are
// not valid UTF-8 come back unchanged. The long line has 1048576 letters and must not hide the key
// after it.
INSTANTIATE_TEST_SUITE_P(
    Damaged, IniOddFileTest,
    ::testing::Values(
        OddFileCase{"nul bytes", std::string("[S]\r\nA=\0\0\r\nK=v\0w\r\n", 18),
                    std::string("v\0w", 3)},
        OddFileCase{"lf only lines", "[S]\nA=1\nK=v\n", "v"},
        OddFileCase{"cr only lines", "[S]\rK=v\r", "v"},
        OddFileCase{"no final newline", "[S]\r\nK=v", "v"},
        OddFileCase{"invalid utf8", "[S]\r\n\xFF\xFE=\xC0\r\nK=\xE3\x81\r\n", "\xE3\x81"},
        OddFileCase{"very long line", "[S]\r\nA=" + std::string(1 << 20, 'a') + "\r\nK=v\r\n", "v"},
        OddFileCase{"line without closing bracket is no section header", "[S\r\nK=v\r\n",
                    "default"},
        OddFileCase{"empty file", "", "default"}),
    IntentName<OddFileCase>);

TEST(IniFileNameTest, BareNameLiesInTheDataDirectoryAndAPathIsKept)
{
    IniTempFolder folder;
    const char* previous = std::getenv("TERVANE_DATA_DIR");
    // Copied because a later setenv may invalidate the pointer from getenv; after that the pointer
    // serves only to tell whether the variable was set.
    const std::string saved = previous ? previous : "";
    ::setenv("TERVANE_DATA_DIR", folder.Path().c_str(), 1);

    // Built while the variable points to the test folder but checked after it has been restored,
    // so the name must be settled at construction.
    const IniFile bare("tervane.ini");
    const IniFile full(folder.File("sub/x.ini"));

    if (previous)
        ::setenv("TERVANE_DATA_DIR", saved.c_str(), 1);
    else
        ::unsetenv("TERVANE_DATA_DIR");
    // Both sides are normalized so that a doubled separator makes no difference; the full path
    // below has to match to the letter.
    EXPECT_EQ(fs::path(bare.FileName()).lexically_normal(),
              (folder.Path() / "tervane.ini").lexically_normal());
    EXPECT_EQ(full.FileName(), folder.File("sub/x.ini"));
}

} // namespace
} // namespace tervane::storage
