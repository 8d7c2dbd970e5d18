// A two-way conversion that renames files (.md to .txt) cannot share its device extension with
// a PC type the job also syncs: such device files could be either, and the wrong guess deletes.
#include "dialogs/convert_info.h"

#include <QTest>

using namespace tervane::dialogs;

namespace {

// A type converted in both directions. The filter texts are mere words, not identifiers of real
// filters, so the test needs no conversion component.
TConvertInfo Converting(const char* pcExt, const char* ceExt)
{
    return {pcExt, ceExt, "to-device", "to-pc", {}, {}};
}

// A type synced without conversion: the same extension on both sides and no filters.
TConvertInfo Plain(const char* ext)
{
    return {ext, ext, {}, {}, {}, {}};
}

} // namespace

class ConvertInfoTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void deviceExtensionClashes_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<QString>("clash");
        QTest::newRow("markdown to text beside text, every file")
            << 0 << QStringList{QStringLiteral("*.*")} << QStringLiteral(".txt");
        // An empty pattern list has to give the same result as "*.*" in the row before.
        QTest::newRow("no patterns take every file")
            << 0 << QStringList{} << QStringLiteral(".txt");
        // "*.md" leaves plain .txt files out of the job, so a .txt on the device can come from the
        // converted type alone.
        QTest::newRow("text files not part of the job")
            << 0 << QStringList{QStringLiteral("*.md")} << QString();
        // Here .md becomes .doc, which the plain .txt type does not share.
        QTest::newRow("the other type only listed")
            << 1 << QStringList{QStringLiteral("*.*")} << QString();
        QTest::newRow("same extension on both sides")
            << 2 << QStringList{QStringLiteral("*.*")} << QString();
        // The clash is found although one type says ".TXT" and the other ".txt"; the answer has
        // the spelling of the converted type.
        QTest::newRow("case does not hide it")
            << 3 << QStringList{QStringLiteral("*.TXT")} << QStringLiteral(".TXT");
    }

    void deviceExtensionClashes()
    {
        QFETCH(int, row);
        QFETCH(QStringList, targets);
        QFETCH(QString, clash);
        // The row column of the data function is an index into this table, so its order must stay
        // in step with the rows there.
        const std::vector<std::vector<TConvertInfo>> lists = {
            {Converting(".md", ".txt"), Plain(".txt")},
            {Converting(".md", ".doc"), Plain(".txt")},
            {Converting(".txt", ".txt"), Plain(".md")},
            {Converting(".md", ".TXT"), Plain(".txt")},
        };
        std::vector<std::string> patterns;
        for (const QString& target : targets)
            patterns.push_back(target.toStdString());
        QCOMPARE(QString::fromStdString(AmbiguousDeviceExt(lists[size_t(row)], patterns)), clash);
    }
};

QTEST_MAIN(ConvertInfoTest)
#include "convert_info_test.moc"
