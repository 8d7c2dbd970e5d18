// The error-log viewer.
#include "dialogs/er_show_form.h"

#include "common/messages.h"
#include "dialogs/window_place.h"
#include "storage/ini_file.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTemporaryDir>
#include <QTest>

using namespace tervane;
using dialogs::TErShowForm;

// Writes small log files into temporary folders, loads them into the viewer and checks what its
// label and text area show. One test uses a very long line and job name to see that neither
// stretches the window past the desktop. The last test follows the window size through the
// settings, from a stored value to the form and back when the form is destroyed.
class ErShowFormTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { common::ResourceInit(common::kLanguageEnglish); }

    void showsTheLogWithTheJobsName()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Job.errorlog"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Failed to open(\\Data\\a.txt)\nsecond line\n");
        // Closing flushes the buffered bytes, so the form reads the complete file.
        file.close();
        // A null settings pointer is accepted: the form then works without a stored size.
        TErShowForm form(nullptr);
        QVERIFY(form.LoadLog("Job", path.toStdString()));
        QCOMPARE(form.StatusLabel()->text(), QStringLiteral("Error file(s) in 'Job'"));
        QVERIFY(form.Log()->toPlainText().startsWith(QStringLiteral("Failed to open(\\Data\\a.txt)")));
        QVERIFY(form.Log()->isReadOnly());
        QCOMPARE(form.windowTitle(), QStringLiteral("잘못된 파일"));
    }

    void longLinesStayWholeAndALongJobNameIsCutWithItsTooltip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Job.errorlog"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Comes to 176 characters: 21 before the run of f, the 150 f's, and 5 after it.
        const QByteArray longLine = "Failed to open(\\Data\\" + QByteArray(150, 'f') + ".txt)";
        file.write(longLine + "\n");
        file.close();
        const std::string jobName = "Job " + std::string(400, 'j');
        TErShowForm form(nullptr);
        QVERIFY(form.LoadLog(jobName, path.toStdString()));
        // Shown before the checks because the shortened label and the frame's size depend on a
        // real layout.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        QCOMPARE(form.Log()->lineWrapMode(), QPlainTextEdit::NoWrap);
        // A text block is a whole paragraph, so this proves the line was not split or shortened on
        // loading; the wrap mode above covers its display.
        QCOMPARE(form.Log()->document()->firstBlock().text(), QString::fromLatin1(longLine));
        const QString status = QStringLiteral("Error file(s) in '%1'").arg(QString::fromStdString(jobName));
        QCOMPARE(form.StatusLabel()->toolTip(), status);
        // U+2026 is the ellipsis. Together with the next check it shows that the cut is not at the
        // end: the name's last letter and the closing quote are still there.
        QVERIFY(form.StatusLabel()->text().contains(QChar(0x2026)));
        QVERIFY(form.StatusLabel()->text().endsWith(QStringLiteral("j'")));
        const QRect desktop = dialogs::DesktopRect();
        // The 404-character job name must not dictate the smallest size of the form.
        QVERIFY2(form.minimumSizeHint().width() < desktop.width() / 2,
                 qPrintable(QString::number(form.minimumSizeHint().width())));
        QVERIFY(form.frameGeometry().width() <= desktop.width());
    }

    // LoadLog answers false for a file that doesn't exist, and reporting that is up to whoever
    // called it.
    void missingLogIsLeftToTheCaller()
    {
        QTemporaryDir dir;
        TErShowForm form(nullptr);
        QVERIFY(!form.LoadLog("Job", dir.filePath(QStringLiteral("none.errorlog")).toStdString()));
    }

    void sizeIsKeptInTheSettings()
    {
        QTemporaryDir dir;
        storage::IniFile settings(dir.filePath(QStringLiteral("tervane.ini")).toStdString());
        settings.WriteWinSize("WinInfo", "ErShowFormSize", 150, 320);
        {
            // The scope matters: the form is destroyed at its end, and the settings are read only
            // after that. The stored 150 x 320 is opened as 200 x 320, since only the width is
            // below its limit.
            TErShowForm form(&settings);
            QCOMPARE(form.size(), QSize(200, 320)); // at least 200 wide
            form.resize(420, 260);
        }
        // Starts from zero so the comparison passes only if the stored values were really read.
        int width = 0;
        int height = 0;
        settings.ReadWinSize("WinInfo", "ErShowFormSize", width, height);
        QCOMPARE(QSize(width, height), QSize(420, 260));
    }
};

QTEST_MAIN(ErShowFormTest)
#include "er_show_form_test.moc"
