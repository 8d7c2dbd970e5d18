// The conversion assignment against the build's conversion component.
#include "dialogs/convert_list.h"

#include "common/messages.h"
#include "conversion_component.h"
#include "dialogs/message_text.h"
#include "storage/job_file.h"

#include <QTest>

using namespace tervane;
using namespace tervane::dialogs;
using namespace tervane::dialogs::test;

namespace {

QStringList Extensions(const std::vector<TConvertInfo>& list)
{
    QStringList extensions;
    for (const TConvertInfo& info : list)
        extensions.append(FromUtf8(info.PCExt));
    return extensions;
}

// Compares the extension exactly, case included. The pointer refers into the given list, so it
// holds as long as that vector lives and is not resized; null means there is no such type.
const TConvertInfo* Find(const std::vector<TConvertInfo>& list, const std::string& pcExt)
{
    for (const TConvertInfo& info : list) {
        if (info.PCExt == pcExt)
            return &info;
    }
    return nullptr;
}

// Builds one assignment in its stored form: PC extension, device extension, filter to the device,
// filter to the PC. An empty filter still leaves its separator, so an entry has four fields in
// every case.
std::string Entry(const char* pc, const char* ce, const char* there, const char* back,
                  char separator = storage::kFilterSeparator)
{
    return std::string(pc) + separator + ce + separator + there + separator + back;
}

} // namespace

class ConvertListTest : public QObject
{
    Q_OBJECT

private:
    // Loaded once and used by all tests of the class; each test builds its own list from it.
    std::unique_ptr<engine::TVarnockControl> m_control;

private Q_SLOTS:
    void initTestCase()
    {
        // Comes first because later tests compare messages and type names with English texts.
        common::ResourceInit(common::kLanguageEnglish);
        m_control = LoadConversionComponent();
        // Skipping in initTestCase makes Qt Test skip the whole class, so the tests below can use
        // m_control without a null check.
        if (!m_control)
            QSKIP("the conversion component is not built");
    }

    void bothWaysListsOnlyTypesWithARoundTrip()
    {
        // The direction argument is 0 for both ways, 1 for to the device and 2 for to the PC. The
        // last argument asks for default filters to be preset; without it each type starts with
        // the same extension on both sides and no filter.
        const std::vector<TConvertInfo> list = BuildConvertList(*m_control, 0, false);
        // Pictures from JPEG come back as PNG, so JPEG types are left out.
        QCOMPARE(Extensions(list), (QStringList{QStringLiteral(".png"), QStringLiteral(".md"),
                                                QStringLiteral(".txt")}));
        for (const TConvertInfo& info : list) {
            QCOMPARE(info.CeExt, info.PCExt);
            QVERIFY(info.PCToCeFilter.empty());
            QVERIFY(info.CeToPCFilter.empty());
            QCOMPARE(info.CeTypeName, info.PCTypeName);
        }
    }

    void oneWayPresetsTheDefaultFilters()
    {
        const std::vector<TConvertInfo> toDevice = BuildConvertList(*m_control, 1, true);
        const TConvertInfo* png = Find(toDevice, ".png");
        QVERIFY(png != nullptr);
        QCOMPARE(png->PCToCeFilter, std::string(kPngToBmp));
        QCOMPARE(png->CeExt, std::string(".bmp"));
        QCOMPARE(png->CeTypeName, std::string("Bitmap Image"));
        QCOMPARE(png->PCTypeName, std::string("PNG Image"));
        // JPEG needs no way back here, so the type that the two-way list leaves out is present.
        QVERIFY(Find(toDevice, ".jpg") != nullptr);

        // Towards the PC the list is built from the device's types: .bmp is given .png as its PC
        // side, and the second entry is preset with the filter from text to PC text.
        const std::vector<TConvertInfo> toPc = BuildConvertList(*m_control, 2, true);
        QCOMPARE(toPc.size(), std::size_t{2});
        QCOMPARE(toPc[0].CeExt, std::string(".bmp"));
        QCOMPARE(toPc[0].CeToPCFilter, std::string(kBmpToPng));
        QCOMPARE(toPc[0].PCExt, std::string(".png"));
        QCOMPARE(toPc[1].CeToPCFilter, std::string(kTextToPcText));
    }

    void storedEntriesAreAppliedOrReported()
    {
        // Built without presets, so a filter found in the list afterwards must come from the
        // stored entries.
        std::vector<TConvertInfo> list = BuildConvertList(*m_control, 1, false);
        QStringList shown;
        // The five entries take different paths. ".PNG" is applied to ".png" despite its case,
        // "broken" is reported as unreadable, the tab-separated entry is accepted like the others,
        // ".xyz" is reported because the list has no such type, and ".txt" holds an identifier for
        // the other direction alone, which is passed over without a message.
        ApplyStoredFilters(*m_control, list,
                           {Entry(".PNG", ".bmp", kPngToBmp, ""), "broken",
                            Entry(".md", ".txt", kMarkdownToText, "", '\t'),
                            Entry(".xyz", ".abc", kPngToBmp, ""),
                            Entry(".txt", ".txt", "", kTextToPcText)},
                           1, [&shown](const QString& text) { shown.append(text); });
        // Exactly two messages, in the order of the entries that caused them.
        QCOMPARE(shown, (QStringList{Msg(1058), FormatMsg(1055, {QStringLiteral(".xyz")})}));
        QCOMPARE(Find(list, ".png")->PCToCeFilter, std::string(kPngToBmp));
        QCOMPARE(Find(list, ".png")->CeTypeName, std::string("Bitmap Image"));
        QCOMPARE(Find(list, ".md")->CeExt, std::string(".txt"));
        QVERIFY(Find(list, ".txt")->PCToCeFilter.empty()); // no identifier for this direction
    }

    void bothWaysTakesBothIdentifiers()
    {
        std::vector<TConvertInfo> list = BuildConvertList(*m_control, 0, false);
        // QFAIL inside the lambda leaves just the lambda, but the failure is recorded and the test
        // still counts as failed.
        ApplyStoredFilters(*m_control, list, {Entry(".md", ".txt", kMarkdownToText, kTextToMarkdown)},
                           0, [](const QString&) { QFAIL("no message expected"); });
        QCOMPARE(Find(list, ".md")->CeToPCFilter, std::string(kTextToMarkdown));
    }

    void entriesHoldEveryTypeInOrder()
    {
        std::vector<TConvertInfo> list = BuildConvertList(*m_control, 0, false);
        // Index 0 is .png and index 1 is .md, the order that bothWaysListsOnlyTypesWithARoundTrip
        // checks.
        list[0].CeExt = ".bmp";
        list[0].PCToCeFilter = kPngToBmp;
        list[0].CeToPCFilter = kBmpToPng;
        const std::vector<std::string> entries = FiltersToEntries(list);
        QCOMPARE(entries.size(), list.size());
        QCOMPARE(entries[0], Entry(".png", ".bmp", kPngToBmp, kBmpToPng));
        // A type without conversion is written as well, with empty filters, which is why there are
        // as many entries as types.
        QCOMPARE(entries[1], Entry(".md", ".md", "", ""));
    }

    void choicesStartWithNoConversion_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QStringList>("filters"); // of the direction, after "no conversion"
        QTest::newRow("to the device") << 1 << ".png" << QStringList{QString::fromLatin1(kPngToBmp)};
        QTest::newRow("both ways, markdown")
            << 0 << ".md" << QStringList{QString::fromLatin1(kMarkdownToText)};
        QTest::newRow("to the PC, text") << 2 << ".txt"
                                         << QStringList{QString::fromLatin1(kTextToPcText),
                                                        QString::fromLatin1(kTextToMarkdown)};
    }

    void choicesStartWithNoConversion()
    {
        QFETCH(int, direction);
        QFETCH(QString, extension);
        QFETCH(QStringList, filters);
        // Both filters stay empty, so the type counts as not converted and choice 0 must be
        // preselected.
        TConvertInfo current;
        current.PCExt = current.CeExt = extension.toStdString();
        current.PCTypeName = current.CeTypeName = "Some Type";
        const FilterChoices choices = OpenChoices(*m_control, current, direction);
        QCOMPARE(choices.Preselected, 0);
        QCOMPARE(choices.Lines[0],
                 QStringLiteral("Some Type|(*") + extension + QStringLiteral(") - NoConversion"));
        QStringList chosen;
        // Starts at 1 because choice 0 is "no conversion" and has no filter to compare.
        for (std::size_t i = 1; i < choices.Choices.size(); ++i) {
            const TConvertInfo& choice = choices.Choices[i];
            chosen.append(FromUtf8(direction == 2 ? choice.CeToPCFilter : choice.PCToCeFilter));
        }
        QCOMPARE(chosen, filters);
        // For both ways the loop collected the filters to the device; the matching way back is
        // checked here.
        if (direction == 0)
            QCOMPARE(choices.Choices[1].CeToPCFilter, std::string(kTextToMarkdown));

        // The current filter is preselected.
        TConvertInfo converted = choices.Choices.back();
        // The last choice is passed back in as the current type. For text to the PC there are two
        // filters, so three choices, and index 2 must be preselected.
        QCOMPARE(OpenChoices(*m_control, converted, direction).Preselected,
                 int(choices.Choices.size()) - 1);
    }

    void cellTextIsMarkedUpAndEscaped()
    {
        // The flag turns the cell blue by wrapping the same text in a font element. In the second
        // case the less-than sign of the type name has to be escaped, or the rich text would take
        // it for markup.
        QCOMPARE(ConvertCellText("PNG Image", ".png", false),
                 QStringLiteral("<p>PNG Image</p>(*.png)"));
        QCOMPARE(ConvertCellText("A<B", ".x", true),
                 QStringLiteral("<FONT color=\"clblue\"><p>A&lt;B</p>(*.x)</FONT>"));
    }
};

QTEST_MAIN(ConvertListTest)
#include "convert_list_test.moc"
