/*
 * Checks the message texts in two languages and the choice between them. ResourceInit() fills one
 * table for the whole process and GetStr() reads from it, so the language set by one test stays
 * until the next call; tests that depend on it set it themselves. UserLanguageId() is tested apart
 * from the table, with a map as the environment. The first-use tests need a process in which the
 * table is still empty and therefore run their statements in a child.
 */
#include "common/messages.h"

#include "common/message_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace tervane::common {
namespace {

struct MessageRowCase
{
    const char* name;
    int languageId;
    int number;
    std::string text;
};

// GoogleTest finds this by argument type and prints the row's name on failure in place of its raw
// bytes.
void PrintTo(const MessageRowCase& row, std::ostream* out)
{
    *out << row.name;
}

// The rows pin down what a lookup must leave alone: blanks at either end, line feeds, markup and
// quotes. A number that is not in the table, whether before, between or after the known ones,
// gives an empty text. A language id that is neither of the two gives English.
const MessageRowCase kMessageCases[] = {
    {"EnglishPlain", kLanguageEnglish, 1000, "Not Connected"},
    {"JapanesePlain", kLanguageJapanese, 1000, "接続していません"},
    {"OtherLanguageIdIsEnglish", 0, 1000, "Not Connected"},
    {"EnglishLineFeed", kLanguageEnglish, 1001,
     "Cannot create %s. \nThis program is forced to terminate."},
    {"JapaneseLineFeed", kLanguageJapanese, 1001, "%s を作成できません．\nプログラムを終了します．"},
    {"EnglishQuoteAndBackslash", kLanguageEnglish, 1004,
     "Invalid Job Name. \nThe characters * < > [ ] = + \" \\ / , . : ; may not be used in the "
     "name."},
    {"EnglishLeadingBlankKept", kLanguageEnglish, 1016, " Synchronizing"},
    {"JapaneseLeadingBlankKept", kLanguageJapanese, 1016, " 同期中"},
    {"EnglishTrailingBlankKept", kLanguageEnglish, 1093, " Sync Timing "},
    {"EnglishMarkupKept", kLanguageEnglish, 1219,
     "The job '%s' has %d item(s) to be processed.<br>continue ?"},
    {"JapaneseStrayQuoteKept", kLanguageJapanese, 1066,
     "デバイスの設定 '%s' を削除しようとしています. \n復活はできません.'\n続けますか？"},
    {"EnglishMissingNumberIsEmpty", kLanguageEnglish, 1005, ""},
    {"JapaneseMissingNumberIsEmpty", kLanguageJapanese, 1005, ""},
    {"NumberBeforeTableIsEmpty", kLanguageEnglish, 0, ""},
    {"NumberAfterTableIsEmpty", kLanguageJapanese, 99999, ""},
};

class GetStrTest : public testing::TestWithParam<MessageRowCase>
{};

TEST_P(GetStrTest, GivesTheTextOfTheChosenLanguage)
{
    ResourceInit(GetParam().languageId);
    EXPECT_EQ(GetStr(GetParam().number), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Rows, GetStrTest, testing::ValuesIn(kMessageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ResourceInit, SecondCallReplacesEveryText)
{
    // The Japanese texts are copied into the map first, because the second call replaces what
    // GetStr() returns. Both checks then run over every row, so an entry left from the first call
    // shows up as a text that did not change.
    ResourceInit(kLanguageJapanese);
    std::map<int, std::string> japanese;
    for (const MessageRow& row : MessageRows())
        japanese[row.Number] = GetStr(row.Number);

    ResourceInit(kLanguageEnglish);
    for (const MessageRow& row : MessageRows()) {
        EXPECT_EQ(GetStr(row.Number), row.English) << row.Number;
        // No text is the same in both languages, so every one must have changed.
        EXPECT_NE(GetStr(row.Number), japanese[row.Number]) << row.Number;
    }
}

TEST(MessageTable, EveryNumberHasBothLanguagesInAscendingOrder)
{
    // Starting from 0 requires the first number to be at least 1, and the strict comparison also
    // rejects duplicates.
    int previous = 0;
    for (const MessageRow& row : MessageRows()) {
        EXPECT_GT(row.Number, previous) << "lookup needs ascending numbers";
        EXPECT_NE(row.English, nullptr);
        EXPECT_NE(row.Japanese, nullptr);
        // EXPECT_NE does not end the test, so this guard is needed before a std::string is built
        // from either pointer.
        if (row.English && row.Japanese) {
            EXPECT_NE(std::string(row.English), "") << row.Number;
            EXPECT_NE(std::string(row.Japanese), "") << row.Number;
        }
        previous = row.Number;
    }
}

struct LanguageRow
{
    const char* name;
    std::map<std::string, std::string> environment;
    int languageId;
};

void PrintTo(const LanguageRow& row, std::ostream* out)
{
    *out << row.name;
}

// LANGUAGE is asked before LC_ALL, and both LC_ALL and LC_MESSAGES before LANG. In
// EmptyValuesAreSkipped the first two are "", so LANG decides with "ja". Javanese "jv_ID" and
// capital "JA" show that the match needs the lower-case letters "ja".
const LanguageRow kLanguageRows[] = {
    {"NothingSetIsEnglish", {}, kLanguageEnglish},
    {"LangJapanese", {{"LANG", "ja_JP.UTF-8"}}, kLanguageJapanese},
    {"LangEnglish", {{"LANG", "en_US.UTF-8"}}, kLanguageEnglish},
    {"LanguageListStartingWithJapanese", {{"LANGUAGE", "ja:en"}, {"LANG", "C"}}, kLanguageJapanese},
    {"LanguageWinsOverLcAll", {{"LANGUAGE", "en"}, {"LC_ALL", "ja_JP.UTF-8"}}, kLanguageEnglish},
    {"LcAllWinsOverLang", {{"LC_ALL", "ja_JP.UTF-8"}, {"LANG", "en_US.UTF-8"}}, kLanguageJapanese},
    {"LcMessagesWinsOverLang", {{"LC_MESSAGES", "ja_JP"}, {"LANG", "C"}}, kLanguageJapanese},
    {"EmptyValuesAreSkipped", {{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LANG", "ja"}}, kLanguageJapanese},
    {"JavaneseIsNotJapanese", {{"LANG", "jv_ID"}}, kLanguageEnglish},
    {"CapitalJaIsNotJapanese", {{"LANG", "JA"}}, kLanguageEnglish},
};

class UserLanguageIdTest : public testing::TestWithParam<LanguageRow>
{};

TEST_P(UserLanguageIdTest, FollowsTheFirstNonEmptyVariable)
{
    const auto& environment = GetParam().environment;
    // The returned pointers refer to strings in the test parameter, which outlives the call below.
    const EnvLookup lookup = [&environment](const char* name) -> const char* {
        const auto it = environment.find(name);
        return it == environment.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(UserLanguageId(lookup), GetParam().languageId);
}

INSTANTIATE_TEST_SUITE_P(Rows, UserLanguageIdTest, testing::ValuesIn(kLanguageRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The first use fills the table from the environment; each case runs in a fresh child process so
// that nothing has filled the table before.
class FirstUseTest : public testing::Test
{
protected:
    // The threadsafe style starts the test program anew for the child. A plain fork would copy a
    // table that an earlier test in this process had already filled.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(FirstUseTest, FillsFromTheUsersLanguage)
{
    // The comparison happens in the child, so its outcome travels back as the exit code: 0 for the
    // expected text, 1 otherwise. The setenv() call also stays in the child and does not reach
    // other tests.
    EXPECT_EXIT(
        {
            setenv("LANGUAGE", "ja_JP", 1);
            std::exit(GetStr(1000) == "接続していません" ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(FirstUseTest, KeepsALanguageChosenBefore)
{
    // The environment asks for Japanese but the explicit choice comes first, so the first GetStr()
    // must not fill the table again.
    EXPECT_EXIT(
        {
            setenv("LANGUAGE", "ja_JP", 1);
            ResourceInit(kLanguageEnglish);
            std::exit(GetStr(1000) == "Not Connected" ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace tervane::common
