// The job editor's Convert tab and its pick list, with the build's conversion component.
#include "dialogs/job_form.h"

#include "common/messages.h"
#include "conversion_component.h"
#include "dialogs/convert_list_view.h"
#include "dialogs/filter_form.h"
#include "dialogs/message_text.h"
#include "fake_prompts.h"
#include "pc_home.h"
#include "storage/ini_file.h"
#include "storage/job_file.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace tervane;
using namespace tervane::dialogs;
using namespace tervane::dialogs::test;

// Checks how the job editor turns stored conversion entries into rows, lets the pick list change
// them and writes them back. A test saves a job with WriteJob, loads it with PrepareEditJob,
// changes rows and, where saving matters, clicks OK and reads the file again. The filters come
// from the real conversion component, and without it the tests are skipped. ConvertList and the
// rows of ConvertView share one index, which Row() finds by PC extension; a blue row is one
// without a conversion.
class JobFormConvertTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<engine::TVarnockControl> m_control;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakePrompts> m_prompts;
    std::unique_ptr<TJobForm> m_form;

    // Ends with a slash because JobPath() appends the job name directly.
    std::string Folder() const { return m_dir->path().toStdString() + "/"; }
    std::string JobPath(const std::string& name) const { return Folder() + name + ".jobdat"; }

    // The path is the direction as stored: 0 both ways, 1 PC to device, 2 device to PC. Each
    // filter string is one entry as built by Entry().
    void WriteJob(const std::string& name, int path, const std::vector<std::string>& filters)
    {
        storage::JobSettings settings;
        settings.PCFolder = HomeStd("docs");
        settings.CeFolder = "\\Data";
        settings.Path = path;
        settings.UseFilter = true;
        settings.Filters = filters;
        storage::IniFile file(JobPath(name));
        storage::SaveJobSettings(file, settings);
    }

    // The index is good for ConvertList and for ConvertView alike; -1 means that the current
    // direction offers no such type.
    int Row(const std::string& pcExt) const
    {
        const std::vector<TConvertInfo>& list = m_form->ConvertList();
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].PCExt == pcExt)
                return static_cast<int>(i);
        }
        return -1;
    }

    // The flag and the drawn markup must agree, so a row marked blue but painted plain does not
    // count. Column 0 speaks for the row.
    bool Blue(int row) const
    {
        const QTreeWidgetItem* item = m_form->ConvertView()->topLevelItem(row);
        return ConvertListView::CellIsBlue(item, 0) &&
               ConvertListView::CellMarkup(item, 0).startsWith(QStringLiteral("<FONT color=\"clblue\">"));
    }

    // Opens the pick list on a row, chooses a line and closes the list.
    void Choose(int row, int line)
    {
        // The pick list opens for the current row, so the row has to be set first.
        m_form->ConvertView()->setCurrentItem(m_form->ConvertView()->topLevelItem(row));
        m_form->OpenFilterChoices();
        QVERIFY(m_form->FilterForm()->isVisible());
        m_form->FilterForm()->List()->setCurrentRow(line);
        m_form->FilterForm()->CloseChoices();
        QVERIFY(!m_form->FilterForm()->isVisible());
    }

    // Joins four fields: PC extension, device extension, filter towards the device, filter back.
    // An empty filter keeps its place, so an entry has three separators even when nothing is
    // converted.
    static std::string Entry(const char* pc, const char* ce, const char* there, const char* back)
    {
        const char s = storage::kFilterSeparator;
        // Starting with a std::string makes each + append text. Adding the char to a const char*
        // would move the pointer instead.
        return std::string(pc) + s + ce + s + there + s + back;
    }

private Q_SLOTS:
    void initTestCase()
    {
        common::ResourceInit(common::kLanguageEnglish);
        // Loaded and dropped again just to learn whether it can be used. A skip in initTestCase
        // skips the tests of the whole class, so init() can rely on a component.
        if (!LoadConversionComponent())
            QSKIP("the conversion component is not built");
    }

    void init()
    {
        m_control = LoadConversionComponent();
        m_dir = std::make_unique<QTemporaryDir>();
        m_prompts = std::make_unique<FakePrompts>();
        // The form gets a plain pointer to the component, while m_control keeps the ownership. The
        // null in between is the device binding, which these tests do without.
        m_form = std::make_unique<TJobForm>(*m_prompts, nullptr, m_control.get());
        m_form->SetDeviceFolder(Folder());
    }

    // Taken down in reverse order of init(), so that the form goes before the prompts and the
    // component it was given.
    void cleanup()
    {
        m_form.reset();
        m_prompts.reset();
        m_dir.reset();
        m_control.reset();
    }

    // One stored entry has to leave the other types without a conversion, even where the component
    // offers a filter for them.
    void storedTypeIsNormalTheOthersBlue()
    {
        WriteJob("Job", 1, {Entry(".png", ".bmp", kPngToBmp, "")});
        m_form->PrepareEditJob("Job", 0);
        QVERIFY(m_form->Tabs()->isTabEnabled(4));
        QVERIFY(m_form->UseFilterBox()->isChecked());
        QVERIFY(m_form->ConvertPanel()->isEnabled());
        const int png = Row(".png");
        QVERIFY(png >= 0);
        QVERIFY(!Blue(png));
        for (int row = 0; row < m_form->ConvertView()->topLevelItemCount(); ++row) {
            if (row != png)
                QVERIFY2(Blue(row), qPrintable(QString::number(row)));
        }
        QCOMPARE(m_form->ConvertView()->headerItem()->text(0), QStringLiteral("PC File"));

        m_form->OkButton()->click();
        QCOMPARE(m_form->result(), int(QDialog::Accepted));
        const storage::JobSettings saved =
            storage::LoadJobSettings(storage::IniFile(JobPath("Job")), storage::JobDefaults::Editor);
        // Each row is saved, converted or not, in the order of the list, so a row number also
        // finds its saved entry. The untouched .md row is written with .md on both sides and two
        // empty filters.
        QCOMPARE(saved.Filters.size(), m_form->ConvertList().size());
        QCOMPARE(saved.Filters[static_cast<std::size_t>(png)], Entry(".png", ".bmp", kPngToBmp, ""));
        const int md = Row(".md");
        QCOMPARE(saved.Filters[static_cast<std::size_t>(md)], Entry(".md", ".md", "", ""));
    }

    void pickListPreselectsNoConversionAndTurnsTheRowBlue()
    {
        WriteJob("Job", 1, {Entry(".png", ".bmp", kPngToBmp, "")});
        m_form->PrepareEditJob("Job", 0);
        const int md = Row(".md");
        QVERIFY(Blue(md));

        m_form->ConvertView()->setCurrentItem(m_form->ConvertView()->topLevelItem(md));
        m_form->OpenFilterChoices();
        QCOMPARE(m_form->FilterForm()->SelectedLine(), 0);
        QVERIFY(m_form->FilterForm()->List()->item(0)->text().endsWith(QStringLiteral(" - NoConversion")));
        m_form->FilterForm()->List()->setCurrentRow(1);
        m_form->FilterForm()->CloseChoices();
        QVERIFY(!Blue(md));
        QCOMPARE(m_form->ConvertList()[static_cast<std::size_t>(md)].PCToCeFilter,
                 std::string(kMarkdownToText));

        const int png = Row(".png");
        m_form->ConvertView()->setCurrentItem(m_form->ConvertView()->topLevelItem(png));
        m_form->OpenFilterChoices();
        QCOMPARE(m_form->FilterForm()->SelectedLine(), 1); // the stored filter
        m_form->FilterForm()->List()->setCurrentRow(0);
        m_form->FilterForm()->CloseChoices();
        QVERIFY(Blue(png));
        QVERIFY(m_form->ConvertList()[static_cast<std::size_t>(png)].PCToCeFilter.empty());
    }

    // Going from device to PC, the columns swap: the first shows the device's type, here *.bmp,
    // and the second the PC's, *.png.
    void deviceToPcKeepsTheDeviceTextFirst()
    {
        WriteJob("Job", 2, {});
        m_form->PrepareEditJob("Job", 0);
        QCOMPARE(m_form->ConvertView()->headerItem()->text(0), QStringLiteral("CE File"));
        Choose(0, 1); // .bmp on the device becomes .png on the PC
        const QTreeWidgetItem* row = m_form->ConvertView()->topLevelItem(0);
        QVERIFY(ConvertListView::CellMarkup(row, 0).contains(QStringLiteral("(*.bmp)")));
        QVERIFY(ConvertListView::CellMarkup(row, 1).contains(QStringLiteral("(*.png)")));
        QVERIFY(!ConvertListView::CellIsBlue(row, 0));
    }

    void directionChangeDiscardsChoicesAndReappliesTheStoredOnes()
    {
        WriteJob("Job", 1, {Entry(".png", ".bmp", kPngToBmp, "")});
        m_form->PrepareEditJob("Job", 0);
        // Takes the stored .png conversion away in the dialog without saving, so that its return
        // can only come from the stored entry.
        Choose(Row(".png"), 0);
        QVERIFY(Blue(Row(".png")));
        // Changing the direction drops the unsaved choice and applies the stored entry again.
        // Row() is asked anew afterwards, because the direction decides which types are listed.
        m_form->ChooseDirection(0);
        QVERIFY(m_form->ConvertList()[static_cast<std::size_t>(Row(".png"))].PCToCeFilter ==
                kPngToBmp);
        QVERIFY(!Blue(Row(".png")));
        m_form->ChooseDirection(1);
        // One way: every type starts from its default filter.
        QCOMPARE(m_form->ConvertList()[static_cast<std::size_t>(Row(".md"))].PCToCeFilter,
                 std::string(kMarkdownToText));
    }

    void unknownStoredTypeIsReportedOnceAndDropped()
    {
        WriteJob("Job", 1, {Entry(".xyz", ".abc", kPngToBmp, "")});
        m_form->PrepareEditJob("Job", 0);
        // The filter in the entry is a real one, so the unknown extension alone causes the
        // message. One message also shows that the entry is not reported again for other rows.
        QCOMPARE(m_prompts->messages.size(), std::size_t{1});
        QCOMPARE(m_prompts->messages[0].Text, FormatMsg(1055, {QStringLiteral(".xyz")}));
        QCOMPARE(m_prompts->messages[0].Caption, QStringLiteral("Error"));
        m_form->OkButton()->click();
        const storage::JobSettings saved =
            storage::LoadJobSettings(storage::IniFile(JobPath("Job")), storage::JobDefaults::Editor);
        // rfind with position 0 can match at the start only, so this asks whether an entry begins
        // with .xyz.
        for (const std::string& entry : saved.Filters)
            QVERIFY(entry.rfind(".xyz", 0) != 0);
    }

    void conversionOffStoresNoEntries()
    {
        WriteJob("Job", 1, {Entry(".png", ".bmp", kPngToBmp, "")});
        m_form->PrepareEditJob("Job", 0);
        // click() acts like the user and emits clicked as well as toggled, so it reaches handlers
        // on either signal.
        m_form->UseFilterBox()->click();
        QVERIFY(!m_form->ConvertPanel()->isEnabled());
        m_form->OkButton()->click();
        const storage::JobSettings saved =
            storage::LoadJobSettings(storage::IniFile(JobPath("Job")), storage::JobDefaults::Editor);
        QVERIFY(!saved.UseFilter);
        // Switching conversion off clears the saved list too, although the .png row still had its
        // filter when the box was clicked.
        QVERIFY(saved.Filters.empty());
    }

    // Device .txt files could be converted Markdown or the job's own text files: both ways, the
    // wrong guess would rename or delete untouched files.
    void twoWayMappingOntoAnotherPcTypeIsRefused()
    {
        WriteJob("Job", 0, {Entry(".md", ".txt", kMarkdownToText, kTextToMarkdown)});
        m_form->PrepareEditJob("Job", 0);
        m_form->OkButton()->click();
        QVERIFY(m_form->result() != int(QDialog::Accepted));
        QCOMPARE(m_prompts->messages.size(), std::size_t{1});
        QCOMPARE(m_prompts->messages[0].Text,
                 FormatMsg(1265, {QStringLiteral(".txt"), QStringLiteral(".txt")}));

        // The same pair is accepted in one direction: no .txt file comes back from the device, so
        // nothing has to be guessed.
        WriteJob("OneWay", 1, {Entry(".md", ".txt", kMarkdownToText, "")});
        m_form->PrepareEditJob("OneWay", 0);
        m_form->OkButton()->click();
        QCOMPARE(m_form->result(), int(QDialog::Accepted));
    }

    void newJobStartsWithConversionOff()
    {
        WriteJob("Job", 1, {Entry(".png", ".bmp", kPngToBmp, "")});
        m_form->PrepareEditJob("Job", 0);
        // The job loaded before had conversion on, so the cleared box can only be the work of
        // PrepareNewJob.
        m_form->PrepareNewJob(1);
        QVERIFY(!m_form->UseFilterBox()->isChecked());
        QVERIFY(!m_form->ConvertPanel()->isEnabled());
        QCOMPARE(m_form->ConvertList().size(), std::size_t{3}); // both ways: round trips only
    }
};

QTEST_MAIN(JobFormConvertTest)
#include "job_form_convert_test.moc"
