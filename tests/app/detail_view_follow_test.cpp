// The detail view beside the main window: it goes into the tray and comes back with the
// window, also when the run opened it while the window was hidden, and it stays against the
// window when the window moves or changes size.
#include "app/dialog_adapters.h"
#include "app_test_support.h"
#include "dialogs/detail_view_form.h"
#include "engine/records.h"

#include <QTest>

using namespace tervane;
using namespace tervane::app;
using namespace tervane::app::test;

namespace {

// The DetailStickAt value that puts the view directly under the window, with the same left edge
// and width.
constexpr int kBelow = 3;

// The content does not matter to these tests; a report is needed because adding a row is what
// opens the view.
engine::TProgressReport Report()
{
    engine::TProgressReport report;
    report.JobName = "Mail";
    report.Folder = "\\Mail";
    report.FileName = "a.txt";
    report.Kind = engine::ckCopyToCE;
    return report;
}

} // namespace

class DetailViewFollowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_folders = std::make_unique<TestFolders>();
        m_fixture = std::make_unique<FormFixture>(*m_folders);
        // The form reaches the view through this adapter, which is a member of the test and is
        // attached to a new view each time.
        m_fixture->Services.Detail = &m_adapter;
        // The form is the parent and deletes the view, so m_detail must not be used after
        // cleanup() and is never deleted here.
        m_detail = new dialogs::TDetailViewForm(&Form());
        m_adapter.Attach(m_detail);
        Form().Settings().DetailStickAt = kBelow;
        Form().setGeometry(100, 100, 500, 300);
    }
    void cleanup()
    {
        m_fixture.reset();
        m_folders.reset();
    }

    void comesBackFromTheTrayWithTheWindow()
    {
        Form().show();
        m_adapter.AddRow(Report(), &Form(), kBelow);
        QVERIFY(m_detail->isVisible());
        Form().hide();
        QVERIFY(!m_detail->isVisible());
        Form().show();
        QVERIFY(m_detail->isVisible());
    }

    // A row added while the window is hidden must not bring up the view alone; the request is kept
    // until the window is shown.
    void openedWhileHiddenShowsWhenTheWindowComesBack()
    {
        Form().show();
        Form().hide();
        m_adapter.AddRow(Report(), &Form(), kBelow);
        QVERIFY(!m_detail->isVisible());
        Form().show();
        QVERIFY(m_detail->isVisible());
    }

    void followsTheWindow()
    {
        Form().show();
        m_adapter.AddRow(Report(), &Form(), kBelow);
        Form().move(160, 80);
        // QRect::bottom() is the last row inside the rectangle, so the view starts one further
        // down. Without a window frame, top 80 and height 300 give bottom 379 and a view at 380.
        QCOMPARE(m_detail->frameGeometry().top(), Form().frameGeometry().bottom() + 1);
        QCOMPARE(m_detail->frameGeometry().left(), Form().frameGeometry().left());
        Form().resize(640, 320);
        QCOMPARE(m_detail->frameGeometry().top(), Form().frameGeometry().bottom() + 1);
        QCOMPARE(m_detail->frameGeometry().width(), Form().frameGeometry().width());
    }

private:
    TMainForm& Form() { return m_fixture->Form(); }

    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<FormFixture> m_fixture;
    DetailViewAdapter m_adapter;
    dialogs::TDetailViewForm* m_detail = nullptr;
};

QTEST_MAIN(DetailViewFollowTest)
#include "detail_view_follow_test.moc"
