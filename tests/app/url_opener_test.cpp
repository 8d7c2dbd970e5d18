// Opening files and folders: the desktop's opener is judged by how it ends, and what it could
// not open is shown in the program's own viewer in front of the asking window, or reported.
#include "app/aux_services.h"
#include "app/fallback_url_opener.h"
#include "app/page_viewer.h"
#include "app_test_support.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

using namespace tervane::app;
using namespace tervane::app::test;

namespace {

// Starts every time; the test decides later whether it failed.
class LateOpener final : public UrlOpener
{
public:
    bool Open(const QUrl& url) override
    {
        Opened << url;
        return true;
    }
    void FailLater(const QUrl& url) { ReportLateFailure(url); }
    QList<QUrl> Opened;
};

// An opener that fails for names holding "nothing-opens" and marks the others as opened.
QString WriteScript(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("opener"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("#!/bin/sh\ncase \"$1\" in *nothing-opens*) exit 3;; esac\n: > \"$1.opened\"\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

class UrlOpenerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void desktopOpenerIsJudgedByItsExit();
    void missingDesktopOpenerFailsAtOnce();
    void fileTheDesktopFailsToOpenShowsInTheViewer();
    void folderTheDesktopFailsToOpenIsReported();
    void viewerOpensInFrontOfAModalDialog();

private:
    QTemporaryDir m_dir;
};

void UrlOpenerTest::desktopOpenerIsJudgedByItsExit()
{
    DesktopUrlOpener opener(WriteScript(m_dir));
    QList<QUrl> failures;
    opener.SetLateFailureHandler([&failures](const QUrl& url) { failures << url; });
    const QUrl fails = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("nothing-opens.html")));
    const QUrl opens = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("page.html")));
    QVERIFY(opener.Open(fails));
    QTRY_COMPARE(failures, QList<QUrl>{fails});
    // A success says nothing: by the time a later failure is heard, the success has ended.
    QVERIFY(opener.Open(opens));
    QTRY_VERIFY(QFile::exists(opens.toLocalFile() + QStringLiteral(".opened")));
    QVERIFY(opener.Open(fails));
    QTRY_COMPARE(failures, (QList<QUrl>{fails, fails}));
}

void UrlOpenerTest::missingDesktopOpenerFailsAtOnce()
{
    DesktopUrlOpener opener(m_dir.filePath(QStringLiteral("no-such-opener")));
    QVERIFY(!opener.Open(QUrl::fromLocalFile(m_dir.path())));
}

void UrlOpenerTest::fileTheDesktopFailsToOpenShowsInTheViewer()
{
    const QString log = m_dir.filePath(QStringLiteral("notes.txt"));
    QFile file(log);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[-SessionStart-]\n");
    file.close();
    LateOpener desktop;
    FakeBoxes boxes;
    FallbackUrlOpener opener(desktop, boxes, nullptr);
    QVERIFY(opener.Open(QUrl::fromLocalFile(log)));
    QVERIFY(opener.Viewer() == nullptr);
    desktop.FailLater(QUrl::fromLocalFile(log));
    QVERIFY(opener.Viewer() != nullptr);
    QVERIFY(opener.Viewer()->isVisible());
    QVERIFY(opener.Viewer()->Browser().toPlainText().contains(QStringLiteral("SessionStart")));
    QVERIFY(boxes.Shown.empty());
    opener.Viewer()->close();
}

void UrlOpenerTest::folderTheDesktopFailsToOpenIsReported()
{
    LateOpener desktop;
    FakeBoxes boxes;
    FallbackUrlOpener opener(desktop, boxes, nullptr);
    QVERIFY(opener.Open(QUrl::fromLocalFile(m_dir.path())));
    desktop.FailLater(QUrl::fromLocalFile(m_dir.path()));
    QCOMPARE(boxes.Shown.size(), size_t(1));
    QCOMPARE(boxes.Shown[0].Icon, BoxIcon::Error);
    QVERIFY(boxes.Shown[0].Text.contains(m_dir.path()));
    QVERIFY(opener.Viewer() == nullptr);
}

void UrlOpenerTest::viewerOpensInFrontOfAModalDialog()
{
    const QString page = m_dir.filePath(QStringLiteral("page.html"));
    QFile file(page);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<html><body><h2>Job settings</h2></body></html>");
    file.close();
    QWidget mainWindow;
    mainWindow.resize(400, 300);
    mainWindow.show();
    QDialog editor(&mainWindow);
    editor.setWindowModality(Qt::ApplicationModal);
    editor.show();
    QCOMPARE(QApplication::activeModalWidget(), &editor);

    LateOpener desktop;
    FakeBoxes boxes;
    FallbackUrlOpener opener(desktop, boxes, &mainWindow);
    opener.Open(QUrl::fromLocalFile(page));
    desktop.FailLater(QUrl::fromLocalFile(page));
    PageViewer* viewer = opener.Viewer();
    QVERIFY(viewer != nullptr);
    // A child of the modal dialog is not blocked by it, and stays on the screen.
    QCOMPARE(viewer->parentWidget(), &editor);
    QVERIFY(viewer->screen()->availableGeometry().contains(viewer->geometry()));
    viewer->close();
}

QTEST_MAIN(UrlOpenerTest)
#include "url_opener_test.moc"
