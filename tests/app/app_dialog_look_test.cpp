// How the program's own windows look on a desktop: titles shown whole beside the title bar's
// buttons, and buttons without icons even under a style that puts icons on standard buttons.
#include "../dialogs/look_checks.h"
#include "app/fallback_dialogs.h"
#include "app/message_boxes.h"
#include "app/options_dialog.h"
#include "app/page_viewer.h"
#include "app/version_form.h"
#include "app_test_support.h"
#include "engine/run_observer.h"

#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QUrl>

#include <memory>

using namespace tervane;
using namespace tervane::app;
using namespace tervane::app::test;
using tervane::dialogs::test::ButtonsWithIcons;
using tervane::dialogs::test::IconsOnButtonsStyle;
using tervane::dialogs::test::LeastTitleWidth;
using tervane::dialogs::test::LookAtModalWindow;

namespace {

// These names are both the row labels and the keys of MakeWindow; a name without a branch there
// yields null and fails its row.
const QStringList kWindows = {QStringLiteral("options"), QStringLiteral("version"),
                              QStringLiteral("page viewer")};

// The windows, built with services that are never called.
struct WindowServices
{
    FakeBoxes boxes;
    QTemporaryDir folder;
};

// Returns null for an unknown name, or when the viewer's page cannot be written or shown. The
// caller turns null into a test failure.
std::unique_ptr<QWidget> MakeWindow(const QString& name, WindowServices& services)
{
    if (name == u"options")
        return std::make_unique<TOptionForm>(services.boxes);
    if (name == u"version")
        return std::make_unique<TAboutBox>(VersionSources{}, nullptr);
    if (name == u"page viewer") {
        const QString path = services.folder.filePath(QStringLiteral("a.txt"));
        QFile page(path);
        if (!page.open(QIODevice::WriteOnly))
            return nullptr;
        page.write("x\n");
        // Closing flushes the text, so the viewer finds the whole page on disk.
        page.close();
        auto viewer = std::make_unique<PageViewer>();
        // The unique_ptr owns the viewer. If closing also deleted it, the pointer would delete it
        // a second time.
        viewer->setAttribute(Qt::WA_DeleteOnClose, false);
        if (!viewer->Show(QUrl::fromLocalFile(path)))
            return nullptr;
        return viewer;
    }
    return nullptr;
}

// A failed check returns from this helper only; the test is marked as failed, but its caller
// carries on.
void CheckLook(QWidget& window)
{
    const QStringList withIcons = ButtonsWithIcons(window);
    QVERIFY2(withIcons.isEmpty(), qPrintable(withIcons.join(u", ")));
    const int least = LeastTitleWidth(window.windowTitle());
    // The minimum counts as well as the current width: with a title needing 300, a width of 400
    // and a minimum of 280 fails, because the user could shrink the window until the title is cut.
    QVERIFY2(window.minimumWidth() >= least && window.width() >= least,
             qPrintable(QStringLiteral("%1: minimum %2, width %3, title needs %4")
                            .arg(window.windowTitle())
                            .arg(window.minimumWidth())
                            .arg(window.width())
                            .arg(least)));
}

} // namespace

class AppDialogLookTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other slots, so the windows they build get this style. The application
    // takes ownership of the object.
    void initTestCase() { QApplication::setStyle(new IconsOnButtonsStyle); }

    void titlesFitAndButtonsShowNoIcons_data()
    {
        QTest::addColumn<QString>("translation");
        QTest::addColumn<QString>("window");
        // Three windows in two languages make six rows. An empty translation path stands for the
        // built-in English texts.
        for (const QString& window : kWindows) {
            QTest::addRow("English %s", qPrintable(window)) << QString() << window;
            QTest::addRow("Japanese %s", qPrintable(window))
                << QStringLiteral(":/i18n/tervane_ja.qm") << window;
        }
    }

    void titlesFitAndButtonsShowNoIcons()
    {
        QFETCH(QString, translation);
        QFETCH(QString, window);
        QTranslator translator;
        if (!translation.isEmpty()) {
            // The translator is installed before the window is built, so texts looked up in a
            // constructor are translated too.
            QVERIFY2(translator.load(translation), qPrintable(translation));
            QVERIFY(QCoreApplication::installTranslator(&translator));
        }
        // Runs on each exit from here on, including the early return of a failed check, while the
        // translator is still alive. In an English row nothing was installed and the removal has
        // no effect.
        const auto removeTranslator =
            qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
        // Declared before the window, so the boxes and the folder are destroyed after it.
        WindowServices services;
        const std::unique_ptr<QWidget> shown = MakeWindow(window, services);
        QVERIFY2(shown != nullptr, qPrintable(window));
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        CheckLook(*shown);
    }

    void boxesFitTheirTitlesAndShowNoButtonIcons()
    {
        QtMessageBoxes boxes;
        // The box is opened inside a callable, with CheckLook handed over beside it, because Show
        // returns only once the box has been answered.
        LookAtModalWindow(
            [&boxes] {
                boxes.Show(nullptr, QStringLiteral("Error"), QStringLiteral("x"), BoxIcon::Error,
                           BoxButtons::Ok);
            },
            CheckLook);

        QTemporaryDir folder;
        const QString log = folder.filePath(QStringLiteral("J.errorlog"));
        QFile file(log);
        // Opening and closing leaves an empty file, so the viewer gets a log path that exists.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        PlainErrorLogViewer viewer;
        LookAtModalWindow([&] { viewer.Show(nullptr, QPoint(0, 0), "J", log.toStdString()); },
                          CheckLook);

        PlainPauseQuestion question;
        engine::PauseAnswer answer;
        // Open returns while the question is still showing, so the box is searched for among the
        // top-level windows and checked directly.
        question.Open(nullptr, "J", 1, answer);
        QMessageBox* box = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // Hidden message boxes are passed over; of several visible ones the last found is
            // taken.
            if (auto* found = qobject_cast<QMessageBox*>(window); found && found->isVisible())
                box = found;
        }
        QVERIFY(box != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(box));
        CheckLook(*box);
        // Reached even when CheckLook fails, since its checks return from the helper alone.
        question.Destroy();
    }
};

QTEST_MAIN(AppDialogLookTest)
#include "app_dialog_look_test.moc"
