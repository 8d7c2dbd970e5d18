// The language of messages, forms and help: the user's, or the one a command word forces; and
// the help file copied into the data directory.
#include "app/command_line.h"
#include "app/language.h"
#include "app/program_translations.h"
#include "app/scheduler.h"
#include "app/tray_icon.h"
#include "app/version_form.h"
#include "app_test_support.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>

using namespace tervane::app;
using namespace tervane::app::test;

using Words = std::vector<std::string>;
// Checks which language is chosen and whether the windows then speak it. The data-driven tests run
// ChooseLanguage on a command line with a user language, and PrepareHelpFile on a program folder
// and a data folder. The Japanese tests fill a LanguageChoice by hand and construct
// ProgramTranslations before any window, because texts are looked up while a window is built and
// would otherwise stay English. Words is declared as a metatype so that a whole command line can
// be one column of the test data.
Q_DECLARE_METATYPE(Words)

class LanguageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choice_data();
    void choice();
    void helpFile_data();
    void helpFile();
    void japaneseTranslatesQtsOwnButtons();
    void japaneseTranslatesTheMainWindow();
    void japaneseLeavesNoEnglishInTheSmallerWindows();
};

void LanguageTest::choice_data()
{
    // The user column is the language number of the user, 1033 for English and 1041 for Japanese;
    // messages is the number expected for the program's messages.
    QTest::addColumn<Words>("words");
    QTest::addColumn<int>("user");
    QTest::addColumn<int>("messages");
    QTest::addColumn<bool>("japaneseForms");

    QTest::newRow("an English user") << Words{} << 1033 << 1033 << false;
    QTest::newRow("a Japanese user") << Words{} << 1041 << 1041 << true;
    QTest::newRow("res:jp forces Japanese") << Words{"/res:jp"} << 1033 << 1041 << true;
    QTest::newRow("bare res:jp forces Japanese") << Words{"res:jp"} << 1033 << 1041 << true;
    // Forced English gives 0, not the 1033 that an English user gets. The row also shows that
    // capitals are accepted.
    QTest::newRow("res:enu forces English") << Words{"/RES:ENU"} << 1041 << 0 << false;
    // The Japanese word comes first and the user is Japanese, yet English wins. The dash counts as
    // a prefix just like the slash.
    QTest::newRow("res:enu wins over res:jp") << Words{"/res:jp", "-res:enu"} << 1041 << 0 << false;
}

void LanguageTest::choice()
{
    QFETCH(Words, words);
    QFETCH(int, user);
    QFETCH(int, messages);
    QFETCH(bool, japaneseForms);
    const LanguageChoice choice = ChooseLanguage(CommandLine(words), user);
    QCOMPARE(choice.MessageLanguage, messages);
    QCOMPARE(choice.JapaneseForms, japaneseForms);
    // Help has no column of its own, as it follows the language of the forms in each row.
    QCOMPARE(choice.JapaneseHelp, japaneseForms);
}

void LanguageTest::helpFile_data()
{
    QTest::addColumn<QString>("englishSource");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("expected");

    QTest::newRow("copied when missing") << "english" << "" << "english";
    QTest::newRow("replaced when the size differs") << "english" << "old" << "english";
    // Both texts have 7 bytes, so the file is kept although its content differs: the size decides,
    // not the content. In the row above, 3 bytes against 7 bring a new copy.
    QTest::newRow("kept when the size is the same") << "english" << "ENGLISH" << "ENGLISH";
    QTest::newRow("a missing source leaves the help file alone") << "" << "old" << "old";
}

void LanguageTest::helpFile()
{
    QFETCH(QString, englishSource);
    QFETCH(QString, existing);
    QFETCH(QString, expected);
    TestFolders folders;
    const std::string program = folders.Path("program");
    std::filesystem::create_directories(program);
    // An empty column means that the file does not exist, not that it is empty; the same goes for
    // the existing help file below.
    if (!englishSource.isEmpty())
        folders.WriteFile(program + "/" + kHelpSourceEnglish, englishSource.toStdString());
    // Present in each row with a text of its own, so that taking the wrong source would show in
    // the comparison.
    folders.WriteFile(program + "/" + kHelpSourceJapanese, "japanese source");
    const std::string help = folders.Data + kHelpFileName;
    if (!existing.isEmpty())
        folders.WriteFile(help, existing.toStdString());

    PrepareHelpFile(program, folders.Data, false);

    // If the help file is missing, text stays empty, which no row expects, so the open needs no
    // check of its own.
    std::ifstream in(help);
    std::string text;
    std::getline(in, text);
    QCOMPARE(QString::fromStdString(text), expected);
}

void LanguageTest::japaneseTranslatesQtsOwnButtons()
{
    const QString qtTexts =
        QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ja.qm");
    // Qt's own texts come in a file of Qt's that need not be installed, and without it there is
    // nothing to test.
    if (!QFileInfo(qtTexts).isFile())
        QSKIP("Qt's Japanese translation is not installed");
    LanguageChoice japanese;
    japanese.MessageLanguage = 1041;
    japanese.JapaneseForms = true;
    const ProgramTranslations translations(japanese);
    QVERIFY(translations.QtTranslated());
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    const QString cancel = buttons.button(QDialogButtonBox::Cancel)->text();
    // The wording belongs to Qt, so the test just rules out the English label, with and without
    // the mnemonic that some platforms leave out.
    QVERIFY2(cancel != QStringLiteral("&Cancel") && cancel != QStringLiteral("Cancel"),
             qPrintable(cancel));
}

// The window's texts are built by several pieces; each must find its translation.
void LanguageTest::japaneseTranslatesTheMainWindow()
{
    LanguageChoice japanese;
    japanese.MessageLanguage = 1041;
    japanese.JapaneseForms = true;
    const ProgramTranslations translations(japanese);
    const TestFolders folders;
    FormFixture fixture(folders);
    TMainForm& form = fixture.Form();
    QCOMPARE(form.Actions().JobMenu->title(), QStringLiteral("ジョブ(&J)"));
    QCOMPARE(form.ShutDownCheck().text(), QStringLiteral("同期の終了後にシャットダウンする"));
    QCOMPARE(form.LedPanel().toolTip(), QStringLiteral("定期チェック"));
}

void LanguageTest::japaneseLeavesNoEnglishInTheSmallerWindows()
{
    LanguageChoice japanese;
    japanese.MessageLanguage = 1041;
    japanese.JapaneseForms = true;
    const ProgramTranslations translations(japanese);
    const TestFolders folders;
    FormFixture fixture(folders);
    TMainForm& form = fixture.Form();
    // The job launcher's menu, the tray menu, the countdown and the version window.
    QCOMPARE(form.Actions().ShortcutMenu->title(), QStringLiteral("ジョブランチャー(&M)"));
    TrayIcon tray(form, [] { return false; });
    QStringList trayTexts;
    for (const QAction* action : tray.Menu().actions()) {
        // A separator has no text to translate and would add an empty entry to the list.
        if (!action->isSeparator())
            trayTexts << action->text();
    }
    QCOMPARE(trayTexts,
             (QStringList{QStringLiteral("ウィンドウを表示(&S)"), QStringLiteral("終了(&X)")}));
    // 3690 seconds are 3600 + 60 + 30: one hour and one minute, with the last 30 seconds not
    // shown. The space at the end is part of the text.
    QCOMPARE(RemainingTimeText(3690), QStringLiteral("1時間 1分 "));
    VersionSources sources;
    TAboutBox about(sources, &form);
    about.show();
    QCOMPARE(about.windowTitle(), QStringLiteral("バージョン情報"));
    for (const QLabel* label : about.findChildren<QLabel*>()) {
        // The product name stays as it is in every language, and an empty label has nothing to
        // translate.
        if (label->objectName() == QStringLiteral("lbProductName") || label->text().isEmpty())
            continue;
        bool hasJapanese = false;
        // Kana and kanji lie above 0x3000. One such character is enough, so a label may still
        // carry a number or a Latin name beside its Japanese text.
        for (const QChar c : label->text())
            hasJapanese = hasJapanese || c.unicode() >= 0x3000;
        QVERIFY2(hasJapanese, qPrintable(label->objectName() + u' ' + label->text()));
    }
}

QTEST_MAIN(LanguageTest)
#include "language_test.moc"
