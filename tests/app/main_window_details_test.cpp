// Small things of the main window a user meets: a way to add the first job, an Add command on
// the toolbar, and list pictures that stay sharp on a HiDPI screen.
#include "app/empty_list_hint.h"
#include "app/job_list_view.h"
#include "app/list_pictures.h"
#include "app_test_support.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

using namespace tervane;
using namespace tervane::app;
using namespace tervane::app::test;

// Adds a first job by two routes, the hint in an empty list and the toolbar button, and checks
// list pictures at two screen ratios. The job tests load a device without jobs, let
// UpdateCommandStates refresh the window, prepare the editor's answer and then click. The picture
// tests need no window: they ask for a picture at a ratio and compare its pixels with its laid-out
// size.
class MainWindowDetailsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyDeviceOffersToAddTheFirstJob();
    void toolbarAddFollowsTheAddCommand();
    void listPicturesFollowTheScreensRatio_data();
    void listPicturesFollowTheScreensRatio();
};

void MainWindowDetailsTest::emptyDeviceOffersToAddTheFirstJob()
{
    const TestFolders folders;
    FormFixture fixture(folders);
    TMainForm& form = fixture.Form();
    form.show();
    // A child counts as visible only when its window is shown too, so the window has to be up
    // before the hint is judged.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* hint = form.findChild<EmptyListHint*>();
    QVERIFY(hint != nullptr);
    // No device shown: nothing to add to.
    QVERIFY(!hint->isVisible());

    // A device that has no jobs yet still loads successfully, and that is the case in which the
    // hint is offered.
    QVERIFY(form.LoadDeviceJobs("Pocket"));
    form.UpdateCommandStates();
    QVERIFY(hint->isVisible());
    QVERIFY(form.JobList().viewport()->rect().contains(hint->geometry()));

    // The fixture's editor takes its answer from Next, so this has to be filled before the click.
    fixture.Editor.Next = {"First", storage::kTimingManualOnly, storage::kPathPcToCe,
                           storage::kOnewaySync};
    hint->AddButton().click();
    QCOMPARE(form.JobList().RowCount(), 1);
    QCOMPARE(form.JobList().Caption(0), std::string("First"));
    QVERIFY(!hint->isVisible());
}

void MainWindowDetailsTest::toolbarAddFollowsTheAddCommand()
{
    const TestFolders folders;
    FormFixture fixture(folders);
    TMainForm& form = fixture.Form();
    QToolButton* add = form.Actions().AddButton;
    QVERIFY(add != nullptr);
    QVERIFY(!add->toolTip().isEmpty());
    // Disabled until a device's jobs are loaded, since a job has to belong to a device.
    QVERIFY(!add->isEnabled());
    QVERIFY(form.LoadDeviceJobs("Pocket"));
    form.UpdateCommandStates();
    QVERIFY(add->isEnabled());
    fixture.Editor.Next = {"Tool", storage::kTimingManualOnly, storage::kPathPcToCe,
                           storage::kOnewaySync};
    add->click();
    QCOMPARE(form.JobList().RowCount(), 1);
}

void MainWindowDetailsTest::listPicturesFollowTheScreensRatio_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("ordinary screen") << qreal(1);
    QTest::newRow("HiDPI screen") << qreal(2);
}

void MainWindowDetailsTest::listPicturesFollowTheScreensRatio()
{
    QFETCH(qreal, ratio);
    const QPixmap arrow = ArrowPicture(QStringLiteral("ARROW_RL"), ratio);
    QCOMPARE(arrow.devicePixelRatio(), ratio);
    // Pixels grow with the ratio: 32 x 13 at ratio 1, 64 x 26 at ratio 2.
    QCOMPARE(arrow.size(), QSize(32, 13) * ratio);
    // The cell lays it out at its size in device-independent pixels.
    QTextDocument document;
    document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("ARROW_RL")), arrow);
    // The default margin would be added to the ideal width, which is meant to be that of the
    // picture alone.
    document.setDocumentMargin(0);
    document.setHtml(QStringLiteral("<img src=\"ARROW_RL\">"));
    // 32 for both ratios: a picture of 64 pixels at ratio 2 takes the same room in the cell.
    QCOMPARE(qRound(document.idealWidth()), 32);
    const QPixmap timing = TimingIcon(0, ratio).pixmap(QSize(16, 16), ratio);
    QCOMPARE(timing.size(), QSize(16, 16) * ratio);
}

QTEST_MAIN(MainWindowDetailsTest)
#include "main_window_details_test.moc"
