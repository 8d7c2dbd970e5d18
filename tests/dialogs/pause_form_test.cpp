// The question before a job: its text, its answers and its layout.
#include "dialogs/pause_form.h"

#include "common/messages.h"
#include "dialogs/window_place.h"
#include "storage/ini_file.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

using namespace tervane;
using dialogs::TPauseForm;

class PauseFormTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { common::ResourceInit(common::kLanguageEnglish); }

    // Checks the question twice: as the raw markup the form returns, and as the lines a reader
    // sees once the label's HTML has been laid out.
    void questionNamesTheJobAndCountOnTwoLines()
    {
        engine::PauseAnswer answer;
        TPauseForm form("Photos", 3, answer, nullptr);
        QCOMPARE(form.QuestionText(),
                 QStringLiteral("The job 'Photos' has 3 item(s) to be processed.<br>continue ?"));
        QTextDocument document;
        document.setHtml(form.Label()->text());
        QString plain = document.toPlainText();
        // A <br> is held in a QTextDocument as a line separator, so that character is also brought
        // to a newline before the split into lines.
        plain.replace(QChar::LineSeparator, u'\n');
        const QStringList lines = plain.split(u'\n');
        QCOMPARE(lines, (QStringList{QStringLiteral("The job 'Photos' has 3 item(s) to be processed."),
                                     QStringLiteral("continue ?")}));
        QCOMPARE(form.windowTitle(), QStringLiteral("PauseForm"));
    }

    // The label shows HTML, so the job name has to be escaped. Put in raw, <b>B</b> would be read
    // as bold type and the plain text would hold only 'A & B'.
    void jobNameIsShownAsText()
    {
        engine::PauseAnswer answer;
        TPauseForm form("A & <b>B</b>", 1, answer, nullptr);
        QTextDocument document;
        document.setHtml(form.Label()->text());
        QVERIFY(document.toPlainText().contains(QStringLiteral("'A & <b>B</b>'")));
    }

    void conflictsAreListedWithTheRulesChoicePreset()
    {
        engine::PauseAnswer answer;
        answer.DialogOpen = true;
        answer.Conflicts.push_back(
            {"a.txt", "/pc/a.txt", "\\d\\a.txt", {}, {}, engine::TConflictChoice::PcWins});
        answer.Conflicts.push_back(
            {"b.txt", "/pc/b.txt", "\\d\\b.txt", {}, {}, engine::TConflictChoice::DeviceWins});
        TPauseForm form("Job", 2, answer, nullptr);
        QCOMPARE(form.ConflictChoices().size(), size_t{2});
        QCOMPARE(form.ConflictChoices()[0]->currentIndex(), 0);
        QCOMPARE(form.ConflictChoices()[1]->currentIndex(), 1);
        QCOMPARE(form.ConflictChoices()[0]->itemText(2), QStringLiteral("Skip this time"));

        form.ConflictChoices()[0]->setCurrentIndex(2);
        form.Ask();
        form.OkButton()->click();

        QCOMPARE(answer.Conflicts[0].Choice, engine::TConflictChoice::Skip);
        QCOMPARE(answer.Conflicts[1].Choice, engine::TConflictChoice::DeviceWins);
        QVERIFY(answer.Accepted.load());
    }

    void answers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("OK") << "ok" << true;
        QTest::newRow("Cancel") << "cancel" << false;
        QTest::newRow("title bar close counts as Cancel") << "close" << false;
        QTest::newRow("Escape counts as Cancel") << "escape" << false;
    }

    void answers()
    {
        QFETCH(QString, how);
        QFETCH(bool, accepted);
        engine::PauseAnswer answer;
        answer.DialogOpen = true;
        // Starts as the opposite of the expected answer, so the check passes only if the form
        // writes the value. In the OK row it starts false and has to become true.
        answer.Accepted = !accepted;
        TPauseForm form("Job", 2, answer, nullptr);
        // Ask() returns while the window is still open, which is why the test can check that it is
        // visible and give the answer afterwards.
        form.Ask();
        QVERIFY(form.isVisible());
        if (how == QStringLiteral("ok"))
            form.OkButton()->click();
        else if (how == QStringLiteral("cancel"))
            form.CancelButton()->click();
        else if (how == QStringLiteral("close"))
            form.close();
        else
            QTest::keyClick(&form, Qt::Key_Escape);
        QCOMPARE(answer.Accepted.load(), accepted);
        QVERIFY(!answer.DialogOpen.load());
        QVERIFY(!form.isVisible());
    }

    void buttonsAreCentredTwentyApart()
    {
        engine::PauseAnswer answer;
        TPauseForm form("A job with a rather long name to make the text wide", 12, answer,
                        nullptr);
        const QPushButton* ok = form.OkButton();
        const QPushButton* cancel = form.CancelButton();
        // The two buttons and the gap of 20 are centred as one block. In a form 400 wide with
        // buttons 80 wide, OK starts at (400 - 160 - 20) / 2 = 110 and Cancel at 110 + 80 + 20 =
        // 210, which leaves 110 on the right.
        QCOMPARE(ok->x(), (form.width() - 2 * ok->width() - 20) / 2);
        QCOMPARE(cancel->x(), ok->x() + ok->width() + 20);
        QVERIFY(form.width() > form.Label()->width());
    }

    void placeIsKeptInTheSettings()
    {
        QTemporaryDir dir;
        storage::IniFile settings(dir.filePath(QStringLiteral("tervane.ini")).toStdString());
        settings.WriteWinPos("WinInfo", "PauseFormPos", 40, 50);
        engine::PauseAnswer answer;
        {
            // The form lives in its own block, so its destructor has run before the settings are
            // read back. By then the moved place must be stored.
            TPauseForm form("Job", 1, answer, &settings);
            QCOMPARE(form.pos(), QPoint(40, 50));
            form.move(70, 80);
        }
        int x = 0;
        int y = 0;
        settings.ReadWinPos("WinInfo", "PauseFormPos", x, y);
        QCOMPARE(QPoint(x, y), QPoint(70, 80));
    }

    // Each row lies outside the desktop on both axes, one past the top left and one past the
    // bottom right.
    void placeOffTheDesktopComesBack_data()
    {
        QTest::addColumn<QPoint>("stored");
        QTest::newRow("left of and above the desktop") << QPoint(-5000, -4000);
        QTest::newRow("right of and below the desktop") << QPoint(90000, 70000);
    }

    void placeOffTheDesktopComesBack()
    {
        QFETCH(QPoint, stored);
        QTemporaryDir dir;
        storage::IniFile settings(dir.filePath(QStringLiteral("tervane.ini")).toStdString());
        settings.WriteWinPos("WinInfo", "PauseFormPos", stored.x(), stored.y());
        engine::PauseAnswer answer;
        TPauseForm form("Job", 1, answer, &settings);
        const QRect desktop = dialogs::DesktopRect();
        // Only the form's own position has to lie on the desktop, not its whole area. On failure
        // the message gives that position as "x,y".
        QVERIFY2(desktop.contains(form.pos()),
                 qPrintable(QStringLiteral("%1,%2").arg(form.x()).arg(form.y())));
    }
};

QTEST_MAIN(PauseFormTest)
#include "pause_form_test.moc"
