// The program's session log window: it opens at the newest session and filters by job and by
// failures.
#include "app/session_log_lines.h"
#include "app/session_log_viewer.h"
#include "common/messages.h"
#include "storage/log_lines.h"
#include "storage/log_texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

using namespace tervane;
using namespace tervane::app;

namespace {

// One command number serves every sample line, so the lines differ only in job, path and outcome.
constexpr int kCopyToCe = 6;

// Builds 125 lines: 40 old sessions of three lines each fill indexes 0 to 119, and the newest
// session starts at index 120 with three entries of its own.
std::vector<std::string> SampleLog()
{
    std::vector<std::string> lines;
    // Many old sessions, so that the newest one is far down.
    for (int session = 0; session < 40; ++session) {
        lines.push_back("[-SessionStart-]");
        lines.push_back("'Old','/pc/old" + std::to_string(session) + ".txt','" +
                        storage::CommandSuccessText(kCopyToCe) + "'");
        lines.push_back("[-SessionEnd-]");
    }
    lines.push_back("[-SessionStart-]");
    // Mail gets one success and one failure and Notes only a success, so the job filter and the
    // failure filter each have a line to keep and a line to drop.
    lines.push_back("'Mail','/pc/a.txt','" + storage::CommandSuccessText(kCopyToCe) + "'");
    lines.push_back("'Mail','/pc/b.txt','" + storage::CommandFailureText(kCopyToCe, 8, false) +
                    "'");
    lines.push_back("'Notes','/pc/n.txt','" + storage::CommandSuccessText(kCopyToCe) + "'");
    lines.push_back("[-SessionEnd-]");
    return lines;
}

} // namespace

class SessionLogViewerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the first test function, so the resources are set up before
    // any test builds its sample lines.
    void initTestCase() { common::ResourceInit(0); }
    void linesAreReadForJobAndFailure();
    void opensAtTheNewestSession();
    void filtersByJobAndFailures();
};

void SessionLogViewerTest::linesAreReadForJobAndFailure()
{
    const std::vector<std::string> lines = SampleLog();
    const size_t newest = NewestSessionStart(lines);
    QCOMPARE(lines[newest], std::string("[-SessionStart-]"));
    QCOMPARE(LogLineJob(lines[newest + 1]), std::string("Mail"));
    QVERIFY(!LogLineFailed(lines[newest + 1]));
    QVERIFY(LogLineFailed(lines[newest + 2]));
    // A line with dashes where the job and path would be is not counted as a failure, whatever its
    // text says.
    QVERIFY(!LogLineFailed("-,-,Forced termination"));
    // Each job is listed once, in order of first appearance: Old comes first although it fills 40
    // sessions, where sorting would put Mail first.
    QCOMPARE(LogJobs(lines), (std::vector<std::string>{"Old", "Mail", "Notes"}));
}

void SessionLogViewerTest::opensAtTheNewestSession()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tervane.log"));
    QVERIFY(storage::WriteLogLines(path.toStdString(), SampleLog()));
    SessionLogViewer viewer;
    // At 200 pixels high the window cannot show all 125 lines, so the opening position depends on
    // scrolling.
    viewer.resize(600, 200);
    QVERIFY(viewer.Load(path));
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    // Not the oldest line: the newest session's start is in view, as high as the end allows.
    QVERIFY(viewer.Text().document()->blockCount() > 100);
    // Every session begins with the same text, so the top line alone cannot prove that the view
    // moved; the scroll bar settles it.
    QVERIFY(viewer.TopLine() != QString::fromStdString(SampleLog().front()) ||
            viewer.Text().verticalScrollBar()->value() > 0);
    // A QPlainTextEdit scrolls by lines, not pixels, so this means that more than 100 lines lie
    // above the view.
    QVERIFY(viewer.Text().verticalScrollBar()->value() > 100);
    const QRect start = viewer.Text().cursorRect();
    QVERIFY(viewer.Text().viewport()->rect().contains(start));
    QCOMPARE(viewer.Text().textCursor().block().text(), QStringLiteral("[-SessionStart-]"));
    // The start line reads the same in all 41 sessions; only the newest is followed by a Mail
    // entry.
    QVERIFY(viewer.Text().textCursor().block().next().text().contains(QStringLiteral("'Mail'")));
    viewer.close();
}

void SessionLogViewerTest::filtersByJobAndFailures()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tervane.log"));
    QVERIFY(storage::WriteLogLines(path.toStdString(), SampleLog()));
    auto* viewer = new SessionLogViewer;
    QVERIFY(viewer->Load(path, QStringLiteral("Mail")));
    QCOMPARE(viewer->JobChoice().currentText(), QStringLiteral("Mail"));
    QString text = viewer->Text().toPlainText();
    QVERIFY(text.contains(QStringLiteral("/pc/a.txt")));
    QVERIFY(!text.contains(QStringLiteral("'Notes'")));
    QVERIFY(!text.contains(QStringLiteral("'Old'")));
    // The two filters combine: of Mail's two entries only the failed b.txt is left. The text is
    // fetched again because toPlainText returned a copy.
    viewer->FailuresOnly().setChecked(true);
    text = viewer->Text().toPlainText();
    QVERIFY(text.contains(QStringLiteral("/pc/b.txt")));
    QVERIFY(!text.contains(QStringLiteral("/pc/a.txt")));
    viewer->JobChoice().setCurrentIndex(0); // all jobs, failures only
    QVERIFY(viewer->Text().toPlainText().contains(QStringLiteral("/pc/b.txt")));
    QVERIFY(!viewer->Text().toPlainText().contains(QStringLiteral("'Notes'")));
    delete viewer;
}

QTEST_MAIN(SessionLogViewerTest)
#include "session_log_viewer_test.moc"
