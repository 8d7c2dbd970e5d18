// The error-log viewer.
#include "dialogs/er_show_form.h"

#include "common/messages.h"
#include "storage/ini_file.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace tervane;
using dialogs::TErShowForm;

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
        file.close();
        TErShowForm form(nullptr);
        QVERIFY(form.LoadLog("Job", path.toStdString()));
        QCOMPARE(form.StatusLabel()->text(), QStringLiteral("Error file(s) in 'Job'"));
        QVERIFY(form.Log()->toPlainText().startsWith(QStringLiteral("Failed to open(\\Data\\a.txt)")));
        QVERIFY(form.Log()->isReadOnly());
        QCOMPARE(form.windowTitle(), QStringLiteral("잘못된 파일"));
    }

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
            TErShowForm form(&settings);
            QCOMPARE(form.size(), QSize(200, 320)); // at least 200 wide
            form.resize(420, 260);
        }
        int width = 0;
        int height = 0;
        settings.ReadWinSize("WinInfo", "ErShowFormSize", width, height);
        QCOMPARE(QSize(width, height), QSize(420, 260));
    }
};

QTEST_MAIN(ErShowFormTest)
#include "er_show_form_test.moc"
