// The command words: matching without the first character and without regard to case, the
// precedence of the start modes, and the wait number.
#include "app/command_line.h"

#include <QTest>

using tervane::app::CommandLine;
using tervane::app::StartMode;

using Words = std::vector<std::string>;
// Checks how command words become a start mode, a wait number and the arguments for a relaunch.
// Tables feed two tests: one parses whole argument lists, the other compares single words. The
// metatype declarations let the table columns carry these types through QVariant. The lists hold
// the arguments without the program's name.
Q_DECLARE_METATYPE(StartMode)
Q_DECLARE_METATYPE(Words)
Q_DECLARE_METATYPE(std::string)

class CommandLineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void modeAndWait_data();
    void modeAndWait();
    void wordMatching_data();
    void wordMatching();
    void relaunchKeepsTheWordsAndAddsOne();
};

namespace {

CommandLine Parse(const Words& words)
{
    return CommandLine(words);
}

} // namespace

// Each row gives an argument list with the mode and wait it must yield. The mode goes by rank and
// not by position: End beats AutoStart, which beats Register, and Normal is left when none is
// found.
void CommandLineTest::modeAndWait_data()
{
    QTest::addColumn<Words>("arguments");
    QTest::addColumn<StartMode>("mode");
    QTest::addColumn<int>("wait");

    QTest::newRow("no words start the program") << Words{} << StartMode::Normal << 0;
    QTest::newRow("END in capitals wins over autoexec")
        << Words{"/autoexec", "/END"} << StartMode::End << 0;
    QTest::newRow("autoexec wins over reg")
        << Words{"-reg", "/autoexec"} << StartMode::AutoStart << 0;
    QTest::newRow("reg with a hyphen") << Words{"-reg"} << StartMode::Register << 0;
    QTest::newRow("reg with a letter in front") << Words{"xreg"} << StartMode::Register << 0;
    // Dropping the first character leaves "nd", which matches nothing.
    QTest::newRow("the word alone is not the word") << Words{"end"} << StartMode::Normal << 0;
    QTest::newRow("a longer word is another word")
        << Words{"/ending"} << StartMode::Normal << 0;
    QTest::newRow("reload and a wait")
        << Words{"/autoexec", "/30", "/reload"} << StartMode::AutoStart << 30;
    QTest::newRow("register with a wait")
        << Words{"/reg", "/autostart_on", "/10"} << StartMode::Register << 10;
    // The first number above zero is taken: /0 is passed over, /15 counts and /20 is ignored.
    QTest::newRow("zero is no wait; the next number counts")
        << Words{"/0", "/15", "/20"} << StartMode::Normal << 15;
    // After the first character is dropped, "12a" and "/7" remain, and neither consists of digits
    // alone.
    QTest::newRow("digits after a word are no number")
        << Words{"/12a", "//7"} << StartMode::Normal << 0;
    // The cut applies to numbers as well: "45" becomes "5", a wait of 5.
    QTest::newRow("a bare number loses its first digit")
        << Words{"45"} << StartMode::Normal << 5;
    QTest::newRow("decimal and a language change nothing")
        << Words{"/decimal", "/res:jp"} << StartMode::Normal << 0;
}

void CommandLineTest::modeAndWait()
{
    QFETCH(Words, arguments);
    QFETCH(StartMode, mode);
    QFETCH(int, wait);
    const CommandLine line = Parse(arguments);
    QCOMPARE(line.Mode(), mode);
    QCOMPARE(line.WaitNumber(), wait);
}

// Rows for MatchesWord alone, with the word to look for given without its leading character.
void CommandLineTest::wordMatching_data()
{
    QTest::addColumn<std::string>("argument");
    QTest::addColumn<std::string>("word");
    QTest::addColumn<bool>("matches");

    QTest::newRow("slash") << std::string("/reload") << std::string("reload") << true;
    QTest::newRow("any first character") << std::string("#Res:EnU") << std::string("res:enu") << true;
    QTest::newRow("first character is never examined") << std::string("rres:jp") << std::string("res:jp") << true;
    // There is no first character to drop here, so the length has to be looked at before the cut.
    QTest::newRow("empty argument") << std::string("") << std::string("end") << false;
    QTest::newRow("first character only") << std::string("/") << std::string("end") << false;
    // One character is dropped, not every hyphen: "-end" remains.
    QTest::newRow("two leading characters") << std::string("--end") << std::string("end") << false;
    // The res: words also match when written whole, with no character in front; the row for a bare
    // "end" shows that start-up words do not.
    QTest::newRow("bare word, as the README shows") << std::string("res:jp") << std::string("res:jp") << true;
    QTest::newRow("bare word in capitals") << std::string("RES:ENU") << std::string("res:enu") << true;
    QTest::newRow("bare word cut short") << std::string("res:j") << std::string("res:jp") << false;
    QTest::newRow("bare start-up word stays no word") << std::string("end") << std::string("end") << false;
}

void CommandLineTest::wordMatching()
{
    QFETCH(std::string, argument);
    QFETCH(std::string, word);
    QFETCH(bool, matches);
    QCOMPARE(tervane::app::MatchesWord(argument, word), matches);
}

// The given words must stay in their order with the new one last, so a relaunched program sees the
// same mode and wait.
void CommandLineTest::relaunchKeepsTheWordsAndAddsOne()
{
    const CommandLine line = Parse({"/autoexec", "/30"});
    const Words expected{"/autoexec", "/30", "/reload"};
    QCOMPARE(line.RelaunchArguments(tervane::app::kWordReload), expected);
}

// Parsing needs no application object or event loop, so none is created.
QTEST_APPLESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
