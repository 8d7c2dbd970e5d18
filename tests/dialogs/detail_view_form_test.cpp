// The detail view: rows and their pictures, action texts, sticking to the main window, place.
#include "dialogs/detail_view_form.h"

#include "common/messages.h"
#include "dialogs/message_text.h"
#include "dialogs/window_place.h"
#include "storage/ini_file.h"

#include <QApplication>
#include <QHeaderView>
#include <QPixmap>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace tervane;
using dialogs::StickAt;
using dialogs::TDetailViewForm;

// Makes StickAt known to Qt's meta-type system, through which addColumn and QFETCH carry the test
// data.
Q_DECLARE_METATYPE(StickAt)

class DetailViewFormTest : public QObject
{
    Q_OBJECT

private:
    // A report with fixed names; the tests that check cell texts expect exactly these values.
    static engine::TProgressReport Report(engine::TCommandKind kind)
    {
        engine::TProgressReport report;
        report.JobName = "Job";
        report.Folder = "\\Data";
        report.FileName = "a.txt";
        report.Kind = kind;
        return report;
    }

private Q_SLOTS:
    // The action texts are compared in English, so the language is set before the first test runs.
    void initTestCase() { common::ResourceInit(common::kLanguageEnglish); }

    void actionTextPerKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        // Several command kinds share one text. The lists cover the kinds 0 to 16, each once, and
        // kind 0 has no text. A new kind needs an entry here.
        const QList<QPair<QList<int>, QString>> table = {
            {{1, 2}, QStringLiteral("Creation Folder")},
            {{3, 4}, QStringLiteral("Deletion")},
            {{5, 7}, QStringLiteral("Copy To PC")},
            {{6, 8}, QStringLiteral("Copy To CE")},
            {{9, 11, 15}, QStringLiteral("Move To PC")},
            {{10, 12, 16}, QStringLiteral("Move To CE")},
            {{13, 14}, QStringLiteral("Deletion Folder")},
            {{0}, QString()},
        };
        for (const auto& [kinds, text] : table) {
            // Gives each kind a data row of its own, so a failure names the number instead of the
            // whole group.
            for (int kind : kinds)
                QTest::addRow("kind %d", kind) << kind << text;
        }
    }

    void actionTextPerKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QCOMPARE(TDetailViewForm::ActionText(engine::TCommandKind(kind)), text);
    }

    void rowsShowTheWindowAndCarryTheirState()
    {
        QWidget main;
        main.setGeometry(100, 100, 400, 300);
        // The main window has to be visible first: AddRow shows the view beside a visible main
        // window and leaves it hidden otherwise, as the next test checks.
        main.show();
        TDetailViewForm form;
        // AddRow returns the index of the new row, counted from 0, and that index is what
        // MarkDone, MarkFailed and RowState take.
        QCOMPARE(form.AddRow(Report(engine::ckMoveDirToPC), &main, StickAt::None), 0);
        QVERIFY(form.isVisible());
        QVERIFY(form.ShownByRun());
        QCOMPARE(form.AddRow(Report(engine::ckCopyToCE), &main, StickAt::None), 1);
        const QTreeWidgetItem* row = form.List()->topLevelItem(0);
        // The columns hold job, file, folder and action, in that order.
        QCOMPARE(row->text(0), QStringLiteral("Job"));
        QCOMPARE(row->text(1), QStringLiteral("a.txt"));
        QCOMPARE(row->text(2), QStringLiteral("\\Data"));
        QCOMPARE(row->text(3), QStringLiteral("Move To PC"));
        QCOMPARE(form.RowState(0), dialogs::kDetailPending);
        form.MarkDone(0);
        form.MarkFailed(1);
        form.MarkDone(7);  // no such row
        form.MarkDone(-1); // no such row
        // The two calls with 7 and -1 must have left the existing rows as they were.
        QCOMPARE(form.RowState(0), dialogs::kDetailDone);
        QCOMPARE(form.RowState(1), dialogs::kDetailFailed);
        form.SelectRow(1);
        QCOMPARE(form.List()->currentItem(), form.List()->topLevelItem(1));
        // Closing at the end of a run hides the view and also clears ShownByRun, so the later
        // UpdateShown has no reason to bring it back.
        form.CloseByRun();
        QVERIFY(!form.isVisible());
        QVERIFY(!form.ShownByRun());
        form.MarkDone(0); // hidden: ignored
        QCOMPARE(form.RowState(0), dialogs::kDetailDone);
        form.UpdateShown();
        QVERIFY(!form.isVisible());
    }

    void hiddenMainWindowKeepsTheViewHiddenUntilItComesBack()
    {
        QWidget main;
        TDetailViewForm form;
        // The main window is never shown before this call. The view stays hidden but remembers
        // through ShownByRun that the run wants it, and that is what sets this state apart from
        // the one after CloseByRun.
        form.AddRow(Report(engine::ckCopyToPC), &main, StickAt::Right);
        QVERIFY(!form.isVisible());
        QVERIFY(form.ShownByRun());
        // The run goes on while the window waits in the tray: the rows keep up.
        form.MarkFailed(0);
        QCOMPARE(form.RowState(0), dialogs::kDetailFailed);
        main.show();
        // UpdateShown is the step that makes the waiting view visible once the main window is.
        form.UpdateShown();
        QVERIFY(form.isVisible());
    }

    void sticksToEverySide_data()
    {
        QTest::addColumn<StickAt>("side");
        QTest::addColumn<QRect>("expected");
        // Main window at (300, 200), 400 x 300; the view starts 250 x 120.
        QTest::newRow("top") << StickAt::Top << QRect(300, 80, 400, 120);
        QTest::newRow("left") << StickAt::Left << QRect(50, 200, 250, 300);
        QTest::newRow("bottom") << StickAt::Bottom << QRect(300, 500, 400, 120);
        QTest::newRow("right") << StickAt::Right << QRect(700, 200, 250, 300);
        QTest::newRow("none") << StickAt::None << QRect(5, 6, 250, 120);
    }

    void sticksToEverySide()
    {
        QFETCH(StickAt, side);
        QFETCH(QRect, expected);
        QWidget main;
        // Neither window is shown, so the geometries stay as set, with no window manager moving or
        // resizing them.
        main.setGeometry(300, 200, 400, 300);
        TDetailViewForm form;
        form.setGeometry(5, 6, 250, 120);
        form.StickTo(main, side);
        QCOMPARE(form.geometry(), expected);
    }

    void placeAndColumnsComeFromTheSettings()
    {
        QTemporaryDir dir;
        storage::IniFile settings(dir.filePath(QStringLiteral("tervane.ini")).toStdString());
        const QRect desktop = dialogs::DesktopRect();
        // The stored position lies beyond the right edge and must be pulled back until the view
        // ends at that edge. On a desktop from 0 to 1919 the stored x is 1969, and with a width of
        // 300 the view has to land at 1620. The y of 10 is already inside and stays.
        settings.WriteWinPos("WinInfo", "DetailWindowPos", desktop.right() + 50, 10);
        settings.WriteWinSize("WinInfo", "DetailWindowSize", 300, 150);
        settings.WriteInt("WinInfo", "DetailColumnFileNameWidth", 140);
        // A second form that loads no settings supplies the default widths, so the test need not
        // know them as numbers. One column has a stored width; the other three must keep their
        // defaults.
        const TDetailViewForm fresh;
        TDetailViewForm form;
        form.LoadPlace(settings);
        QCOMPARE(form.size(), QSize(300, 150));
        QCOMPARE(form.x() + form.width(), desktop.x() + desktop.width());
        QCOMPARE(form.y(), 10);
        QCOMPARE(form.List()->columnWidth(0), fresh.List()->columnWidth(0));
        QCOMPARE(form.List()->columnWidth(1), 140);
        QCOMPARE(form.List()->columnWidth(2), fresh.List()->columnWidth(2));
        QCOMPARE(form.List()->columnWidth(3), fresh.List()->columnWidth(3));
        form.List()->setColumnWidth(3, 90);
        form.SavePlace(settings);
        QCOMPARE(settings.ReadInt("WinInfo", "DetailColumnActionWidth", 0), 90);
    }

    void rowsAndHeaderHaveTheirNaturalHeightsAndPathsElideInTheMiddle()
    {
        QWidget main;
        main.show();
        TDetailViewForm form;
        engine::TProgressReport report = Report(engine::ckCopyToCE);
        // The 200 letters make the path far too long for its column, while its telling parts stand
        // at both ends, which is what eliding in the middle preserves.
        report.Folder = std::string("/home/user/") + std::string(200, 'd') + "/Notes";
        form.AddRow(report, &main, StickAt::None);
        // The rows and the header have their final sizes only after the window has been laid out
        // and shown, so measuring has to wait for that.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTreeWidget* list = form.List();
        const QTreeWidgetItem* row = list->topLevelItem(0);

        // One line of text beside a state picture, as a plain list draws it.
        QTreeWidget plain;
        // The plain list serves as the measure: same icon size, one line of text and a picture,
        // but none of the form's own settings. Row heights may differ by up to two pixels.
        plain.setRootIsDecorated(false);
        plain.setIconSize(list->iconSize());
        QPixmap picture(list->iconSize());
        picture.fill(Qt::gray);
        auto* plainRow = new QTreeWidgetItem(QStringList{QStringLiteral("Notes")});
        plainRow->setIcon(0, QIcon(picture));
        plain.addTopLevelItem(plainRow);
        const int height = list->visualItemRect(row).height();
        QVERIFY2(qAbs(height - plain.sizeHintForRow(0)) <= 2, qPrintable(QString::number(height)));
        QVERIFY(height >= list->fontMetrics().height());
        QCOMPARE(list->header()->height(), list->header()->sizeHint().height());

        QCOMPARE(list->textElideMode(), Qt::ElideMiddle);
        // The tooltip carries the complete path, because the cell itself shows a shortened one.
        QCOMPARE(row->toolTip(2), QString::fromStdString(report.Folder));
        QCOMPARE(row->toolTip(1), QStringLiteral("a.txt"));
    }

    void opensWideEnoughForItsTextsInALargeFont()
    {
        const QFont normal = QApplication::font();
        QFont large = normal;
        large.setPixelSize(24);
        // The font must be set before the form is built, so that the form works out its opening
        // sizes with it. It applies to the whole application, hence the guard that puts the normal
        // one back even when a check fails.
        QApplication::setFont(large);
        const auto restore = qScopeGuard([&normal] { QApplication::setFont(normal); });

        TDetailViewForm form;
        QTreeWidget* list = form.List();
        const QFontMetrics metrics(list->font());
        int columns = 0;
        for (int i = 0; i < list->columnCount(); ++i) {
            // The width must exceed the bare text, since a header also needs some margin around
            // it.
            QVERIFY2(list->columnWidth(i) > metrics.horizontalAdvance(list->headerItem()->text(i)),
                     qPrintable(list->headerItem()->text(i)));
            columns += list->columnWidth(i);
        }
        // Casting a running number to a kind relies on the enumerators being consecutive from
        // ckNone to ckMoveDirToCE.
        for (int kind = engine::ckNone; kind <= engine::ckMoveDirToCE; ++kind) {
            const QString action = TDetailViewForm::ActionText(engine::TCommandKind(kind));
            QVERIFY2(list->columnWidth(3) > metrics.horizontalAdvance(action), qPrintable(action));
        }
        QVERIFY(list->columnWidth(1) >= metrics.horizontalAdvance(QStringLiteral("Meeting 02.txt")));
        // As far as the desktop allows.
        const int room = dialogs::DesktopRect().width() * 9 / 10;
        // The view must show all columns or fill nine tenths of the desktop, whichever is less.
        // With columns of 1500 on a desktop 1280 wide, room is 1152 and that width is enough.
        QVERIFY2(form.width() >= std::min(columns, room),
                 qPrintable(QStringLiteral("%1 %2 %3").arg(form.width()).arg(columns).arg(room)));
    }
};

QTEST_MAIN(DetailViewFormTest)
#include "detail_view_form_test.moc"
