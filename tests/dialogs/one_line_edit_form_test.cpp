// The one-line edit's two modes.
#include "dialogs/one_line_edit_form.h"

#include "common/messages.h"
#include "dialogs/message_text.h"
#include "fake_prompts.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tervane::dialogs;
using tervane::dialogs::test::FakePrompts;

class OneLineEditFormTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the data rows, so that the message text looked up through Msg() is taken
    // after the language has been set.
    void initTestCase() { tervane::common::ResourceInit(tervane::common::kLanguageEnglish); }

    // A refusal of 0 means the text is accepted. Another value is the number of the message the
    // user must get: 1068 for file mode and 1069 for folder mode.
    void checksByMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("refusal");
        const int file = int(OneLineMode::File);
        const int folder = int(OneLineMode::Folder);
        QTest::newRow("file: asterisk") << file << "*" << 0;
        QTest::newRow("file: name with extension") << file << "report.txt" << 0;
        QTest::newRow("file: extension pattern") << file << "*.doc" << 0;
        QTest::newRow("file: empty passes") << file << "" << 0;
        QTest::newRow("file: semicolon") << file << "*.txt;*.doc" << 1068;
        QTest::newRow("file: folder part") << file << "sub\\*.txt" << 1068;
        QTest::newRow("file: slash") << file << "a/b" << 1068;
        // Each character is put behind an "a", giving texts such as "a:" and "a|", so one
        // forbidden character is enough for a refusal.
        for (const char c : {':', '"', '<', '>', '|'})
            QTest::addRow("file: %c", c) << file << QStringLiteral("a") + QLatin1Char(c) << 1068;
        QTest::newRow("folder: one level") << folder << "\\Cache" << 0;
        QTest::newRow("folder: two levels") << folder << "\\Cache\\Old" << 0;
        QTest::newRow("folder: no leading backslash") << folder << "Cache" << 1069;
        QTest::newRow("folder: single backslash") << folder << "\\" << 1069;
        // This text does begin with a backslash, so its refusal has to come from the drive part.
        QTest::newRow("folder: drive letter") << folder << "\\C:\\Cache" << 1069;
        QTest::newRow("folder: empty") << folder << "" << 1069;
    }

    // Each row is checked twice: directly through CheckOneLine, then through a form built with the
    // same mode and text, so the OK button has to follow the same rule.
    void checksByMode()
    {
        QFETCH(int, mode);
        QFETCH(QString, text);
        QFETCH(int, refusal);
        QCOMPARE(CheckOneLine(text, OneLineMode(mode)), refusal);

        FakePrompts prompts;
        TOneLineEditForm form(prompts, QStringLiteral("Caption"), OneLineMode(mode), text);
        QCOMPARE(form.windowTitle(), QStringLiteral("Caption"));
        QCOMPARE(form.Text(), text);
        // click() runs the button's handler before it returns, so the result and the recorded
        // messages can be read at once.
        form.OkButton()->click();
        if (refusal == 0) {
            QCOMPARE(form.result(), int(QDialog::Accepted));
            QVERIFY(prompts.messages.empty());
        } else {
            // A refusal must not accept the form, and it must give exactly one message, with no
            // icon.
            QVERIFY(form.result() != QDialog::Accepted);
            QCOMPARE(prompts.messages.size(), std::size_t{1});
            QCOMPARE(prompts.messages[0].Text, Msg(refusal));
            QCOMPARE(prompts.messages[0].Icon, PromptIcon::None);
        }
    }
};

QTEST_MAIN(OneLineEditFormTest)
#include "one_line_edit_form_test.moc"
