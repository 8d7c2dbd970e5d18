// The Convert tab's list: both columns fit the list, a long type name stays in its column, and
// each type shows the desktop theme's icon or none.
#include "dialogs/convert_list_view.h"

#include "dialogs/convert_list.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>
#include <QPixmap>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace tervane::dialogs;

namespace {

constexpr int kListWidth = 400;

const QString kShort = QStringLiteral("PNG Image");
// Long enough to need more than half of a list of kListWidth, which is what the rows with long
// names depend on.
const QString kLong = QStringLiteral("Portable Network Graphics Image With A Very Long Description");

TConvertInfo Types(const QString& pcName, const QString& ceName)
{
    TConvertInfo info;
    info.PCExt = ".png";
    info.CeExt = ".bmp";
    info.PCTypeName = pcName.toStdString();
    info.CeTypeName = ceName.toStdString();
    return info;
}

// The width a cell needs to show its name whole: the icon's room, the gap and the text.
int NeededWidth(const ConvertListView& view, const QString& name)
{
    return view.iconSize().width() + view.fontMetrics().horizontalAdvance(name);
}

// An extension the desktop's type database does not know, used where a type must have no icon.
const std::string kUnknownExt = ".zq-no-such-type";

QMimeType PlainText()
{
    // Matching by extension judges the name alone, so x.txt need not exist.
    return QMimeDatabase().mimeTypeForFile(QStringLiteral("x.txt"), QMimeDatabase::MatchExtension);
}

// An icon theme in folder with one icon: the plain-text type's.
bool WriteTheme(const QString& folder)
{
    // The folders below the theme's name must agree with the Directories line of index.theme,
    // because icons are looked up through that line.
    const QString icons = folder + QStringLiteral("/tervane-test/16x16/mimetypes");
    if (!QDir().mkpath(icons))
        return false;
    QFile index(folder + QStringLiteral("/tervane-test/index.theme"));
    if (!index.open(QIODevice::WriteOnly))
        return false;
    index.write("[Icon Theme]\nName=Test\nDirectories=16x16/mimetypes\n\n"
                "[16x16/mimetypes]\nSize=16\nType=Fixed\n");
    // Closing flushes the index to disk before the icon theme is loaded from it.
    index.close();
    QPixmap picture(16, 16);
    picture.fill(Qt::darkCyan);
    // The file is named after the type's icon name, since a theme finds an icon by its file name.
    // A failed save makes the function return false.
    return picture.save(icons + QLatin1Char('/') + PlainText().iconName() + QStringLiteral(".png"));
}

} // namespace

class ConvertListViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void columnsFitTheList_data()
    {
        QTest::addColumn<QString>("pcName");
        QTest::addColumn<QString>("ceName");
        QTest::newRow("short names: both shown whole") << kShort << kShort;
        QTest::newRow("long PC name: the device name is still shown whole") << kLong << kShort;
        QTest::newRow("long device name: the PC column keeps half the list") << kShort << kLong;
        QTest::newRow("both long: each column has half") << kLong << kLong;
    }

    void columnsFitTheList()
    {
        QFETCH(QString, pcName);
        QFETCH(QString, ceName);
        ConvertListView view;
        // The item is created with the view as its parent, which owns and deletes it.
        view.SetRow(new QTreeWidgetItem(&view), Types(pcName, ceName), 1, false);
        view.resize(kListWidth, 200);
        view.show();
        QCoreApplication::processEvents(); // the header lays its sections out on the next turn

        // The viewport is the space left for columns inside the frame, so it can be narrower than
        // the 400 pixels given to the view.
        const int room = view.viewport()->width();
        const int first = view.columnWidth(0);
        const int second = view.columnWidth(1);
        QVERIFY2(first + second <= room, qPrintable(QStringLiteral("%1 + %2 > %3")
                                                         .arg(first).arg(second).arg(room)));
        // A name that fits in half the room must be shown whole, whatever the other column needs.
        // A longer one must get at least half, less one pixel for rounding: with a room of 399,
        // half is 199 and 198 is enough.
        for (const auto& [width, name] : {std::pair{first, pcName}, std::pair{second, ceName}}) {
            const int needed = NeededWidth(view, name);
            if (needed <= room / 2)
                QVERIFY2(width >= needed, qPrintable(name));
            else
                QVERIFY2(width >= room / 2 - 1, qPrintable(name));
        }
    }

    void longNameStaysInsideItsCell_data()
    {
        QTest::addColumn<bool>("blue");
        QTest::newRow("type with a conversion") << false;
        QTest::newRow("type without a conversion (blue)") << true;
    }

    void longNameStaysInsideItsCell()
    {
        QFETCH(bool, blue);
        ConvertListView view;
        auto* row = new QTreeWidgetItem(&view);
        view.SetRow(row, Types(kLong, kShort), 1, blue);

        // The image is twice as wide as the cell, so text running over the right edge lands on
        // white pixels where it can be detected instead of being cut off by the image.
        const int cellWidth = 160;
        const int cellHeight = view.IconSide() + 8;
        QImage image(2 * cellWidth, cellHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The painter has its own block so that it is destroyed, and painting has ended,
            // before the pixels are read.
            QPainter painter(&image);
            QStyleOptionViewItem option;
            // The delegate is called directly, so the option is filled in by hand with what the
            // view would otherwise supply while painting.
            option.initFrom(&view);
            option.rect = QRect(0, 0, cellWidth, cellHeight);
            option.font = view.font();
            option.fontMetrics = view.fontMetrics();
            option.decorationSize = view.iconSize();
            option.decorationPosition = QStyleOptionViewItem::Left;
            option.decorationAlignment = Qt::AlignCenter;
            option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
            option.widget = &view;
            // A focus frame would put ink into the picture that does not belong to the name.
            option.state &= ~QStyle::State_HasFocus;
            const QModelIndex index = view.model()->index(0, 0);
            view.itemDelegate()->paint(&painter, option, index);
        }
        bool inkInside = false;
        for (int y = 0; y < cellHeight; ++y) {
            for (int x = 0; x < 2 * cellWidth; ++x) {
                // Whatever differs from pure white counts as ink, including the pale edge pixels
                // of smoothed letters.
                if (image.pixel(x, y) == qRgb(255, 255, 255))
                    continue;
                QVERIFY2(x < cellWidth, qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
                inkInside = true;
            }
        }
        QVERIFY(inkInside); // the name was drawn at all
    }

    void iconNamesAreTheDesktopTypesOwn()
    {
        const QMimeType text = PlainText();
        QVERIFY(text.isValid());
        // The specific icon name comes before the generic one, so that the closer picture is tried
        // first. The extension may be given without its dot or in capitals and must lead to the
        // same names.
        const QStringList expected{text.iconName(), text.genericIconName()};
        QCOMPARE(ShellIconNames(".txt"), expected);
        QCOMPARE(ShellIconNames("txt"), expected);
        QCOMPARE(ShellIconNames(".TXT"), expected);
        QVERIFY(ShellIconNames(kUnknownExt).isEmpty());
        QVERIFY(ShellIcon(kUnknownExt).isNull());
    }

    void rowsShowTheThemesIconOrNone()
    {
        const QStringList paths = QIcon::themeSearchPaths();
        const QString theme = QIcon::themeName();
        // The icon theme belongs to the whole application. The guard restores it on every way out,
        // including the early return of a failed QVERIFY, so that other tests do not run with the
        // test theme.
        const auto restore = qScopeGuard([&] {
            QIcon::setThemeSearchPaths(paths);
            QIcon::setThemeName(theme);
        });
        QTemporaryDir folder;
        QVERIFY(WriteTheme(folder.path()));
        // The search paths are replaced rather than extended, which keeps the icon themes
        // installed on the machine out of the result.
        QIcon::setThemeSearchPaths({folder.path()});
        QIcon::setThemeName(QStringLiteral("tervane-test"));

        ConvertListView view;
        auto* row = new QTreeWidgetItem(&view);
        TConvertInfo info;
        info.PCExt = ".txt";
        info.CeExt = kUnknownExt;
        view.SetRow(row, info, 1, false);
        QVERIFY(!row->icon(0).isNull());
        QCOMPARE(row->icon(0).name(), PlainText().iconName());
        QVERIFY(row->icon(1).isNull());
        // One row with an icon is enough to give the list its full icon width.
        QCOMPARE(view.iconSize().width(), view.IconSide());

        // A type the desktop knows but whose icon the theme lacks shows none either.
        info.CeExt = ".png";
        // The same row is filled again, so SetRow must also replace what an earlier call left in
        // it.
        view.SetRow(row, info, 1, false);
        QVERIFY(row->icon(1).isNull());

        // No row with an icon: no empty room before the names.
        info.PCExt = kUnknownExt;
        // With .png and an unknown type neither side has an icon, and the width reserved for icons
        // must fall back from IconSide to 0.
        view.SetRow(row, info, 1, false);
        QCOMPARE(view.iconSize().width(), 0);
    }
};

QTEST_MAIN(ConvertListViewTest)
#include "convert_list_view_test.moc"
