// The device folder browser against the simulated device.
#include "dialogs/folder_sel_form.h"

#include "common/messages.h"
#include "dialogs/message_text.h"
#include "fake_prompts.h"
#include "simulated_device.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace tervane;
using dialogs::FormatMsg;
using dialogs::Msg;
using dialogs::PromptIcon;
using dialogs::TFolderSelForm;
using dialogs::test::FakePrompts;
using dialogs::test::SimulatedDevice;

// Drives TFolderSelForm over a simulated device whose folders are real directories on the host, so
// the tree can be compared with the disk. init() makes the device, the prompts and a fixed set of
// folders; a test then calls Open() and works through m_form. Boxes are answered by FakePrompts:
// answers are queued before the call that asks, and the recorded lines and messages are read after
// it. Expanding an unlisted node starts a listing that is still running when setExpanded returns,
// so tests either call WaitForListing or act while Listing() is true.
class FolderSelFormTest : public QObject
{
    Q_OBJECT

private:
    // Its folders live on the host disk: MakeFolder takes slash-separated names, and Host() gives
    // the matching host path for a check that bypasses the form.
    std::unique_ptr<SimulatedDevice> m_device;
    std::unique_ptr<FakePrompts> m_prompts;
    std::unique_ptr<TFolderSelForm> m_form;

    // Replaces any earlier form with a fresh one. The root and the initial path are set before
    // FirstActivate, which runs the first listing to its end: tests read the top folders right
    // after Open() without waiting.
    TFolderSelForm& Open(const std::string& root = "\\", const std::string& initial = {})
    {
        m_form = std::make_unique<TFolderSelForm>(m_device->Rapi(), *m_prompts);
        m_form->SetRoot(root);
        m_form->SetInitialPath(initial);
        m_form->FirstActivate();
        return *m_form;
    }

    // Finds a node by its full device path, such as \Data\Sub. The result is null when the tree
    // holds no such node, which the tests for refused and deleted folders rely on. Open() must
    // have run first.
    QTreeWidgetItem* Node(const QString& path) const { return m_form->FindNode(path); }

    // Takes the direct children only, in tree order, so comparing the result with a list checks
    // the sorting as well as the names.
    static QStringList Children(const QTreeWidgetItem* node)
    {
        QStringList names;
        for (int i = 0; i < node->childCount(); ++i)
            names.append(node->child(i)->text(0));
        return names;
    }

    // Makes the node the current one, which is the folder that CreateFolder, StartRename and
    // DeleteFolder then act on.
    void Select(QTreeWidgetItem* node) { m_form->Tree()->setCurrentItem(node); }

private Q_SLOTS:
    // The language is fixed because several tests compare captions with English literals such as
    // "Create Folder".
    void initTestCase() { common::ResourceInit(common::kLanguageEnglish); }

    void init()
    {
        m_device = std::make_unique<SimulatedDevice>();
        // A skip returns from init() at once, before the prompts or folders exist, and the test
        // body is not run.
        if (!m_device->Ready())
            QSKIP("the simulated device is not built");
        m_prompts = std::make_unique<FakePrompts>();
        // The tests count on these names. At the top "New Folder" and "New Folder (1)" are taken,
        // so 2 is the first free number; inside Data only the plain name is taken, so 1 is free
        // there. Sub/Deep gives a path of three levels.
        QVERIFY(m_device->MakeFolder(QStringLiteral("Data/Sub/Deep")));
        QVERIFY(m_device->MakeFolder(QStringLiteral("Data/New Folder")));
        QVERIFY(m_device->MakeFolder(QStringLiteral("My Documents")));
        QVERIFY(m_device->MakeFolder(QStringLiteral("New Folder")));
        QVERIFY(m_device->MakeFolder(QStringLiteral("New Folder (1)")));
    }

    // The form goes first because it was built on the device's Rapi() and on the prompts, and must
    // not outlive either.
    void cleanup()
    {
        m_form.reset();
        m_prompts.reset();
        m_device.reset();
    }

    void firstListingShowsTheDevicesTopFolders()
    {
        TFolderSelForm& form = Open();
        QTreeWidgetItem* root = form.RootNode();
        QCOMPARE(root->text(0), Msg(1015));
        // The order counts here too. Sub and Deep are absent because the first listing is compared
        // one level deep.
        QCOMPARE(Children(root), (QStringList{QStringLiteral("Data"), QStringLiteral("My Documents"),
                                              QStringLiteral("New Folder"),
                                              QStringLiteral("New Folder (1)")}));
        QVERIFY(root->isExpanded());
        // With no initial path the root itself is selected, and it is a valid choice: OK is
        // enabled for it.
        QCOMPARE(form.SelectedPath(), std::string("\\"));
        QVERIFY(form.OkButton()->isEnabled());
        QVERIFY(m_prompts->messages.empty());
    }

    // Asks twice: the cancelled first round shows the suggested name without changing anything,
    // the second round accepts that same name.
    void newFolderTakesTheFirstFreeNumber()
    {
        Open();
        m_prompts->lineAnswers.push_back(std::nullopt); // first look: cancelled
        m_form->CreateFolder();
        QCOMPARE(m_prompts->lines.size(), std::size_t{1});
        QCOMPARE(m_prompts->lines[0].Prefill, QStringLiteral("New Folder (2)"));
        QCOMPARE(m_prompts->lines[0].Caption, QStringLiteral("Create Folder"));
        // A cancelled box must leave the disk alone, otherwise the check after the second round
        // would prove nothing.
        QVERIFY(!QDir(m_device->Host(QStringLiteral("New Folder (2)"))).exists());

        m_prompts->lineAnswers.push_back(QStringLiteral("New Folder (2)"));
        m_form->CreateFolder();
        QVERIFY(QDir(m_device->Host(QStringLiteral("New Folder (2)"))).exists());
        // The new folder must be both the form's answer and the highlighted node, so the two are
        // checked separately.
        QCOMPARE(m_form->SelectedPath(), std::string("\\New Folder (2)"));
        QVERIFY(Node(QStringLiteral("\\New Folder (2)"))->isSelected());
    }

    // Data has not been expanded, so the tree knows none of its folders when CreateFolder starts.
    // Judging by the loaded nodes alone would suggest plain "New Folder"; the suggestion "New
    // Folder (1)" shows that the device was asked first.
    void newFolderInAFolderNotOpenedYetKnowsItsSubFolders()
    {
        Open();
        Select(Node(QStringLiteral("\\Data")));
        m_prompts->lineAnswers.push_back(std::nullopt);
        m_form->CreateFolder();
        QCOMPARE(m_prompts->lines[0].Prefill, QStringLiteral("New Folder (1)"));
        // The box was cancelled, yet the folders found while looking for a free number stay in the
        // tree.
        QCOMPARE(Children(Node(QStringLiteral("\\Data"))),
                 (QStringList{QStringLiteral("New Folder"), QStringLiteral("Sub")}));
    }

    void nameTheDeviceRefusesIsNotCreated_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("colon") << QStringLiteral("bad:name");
        QTest::newRow("wildcards") << QStringLiteral("a*b?");
    }

    void nameTheDeviceRefusesIsNotCreated()
    {
        QFETCH(QString, name);
        Open();
        m_prompts->lineAnswers.push_back(name);
        m_form->CreateFolder();
        QCOMPARE(m_prompts->messages.size(), std::size_t{1});
        QCOMPARE(m_prompts->messages[0].Text, Msg(1068));
        QCOMPARE(m_prompts->messages[0].Caption, QStringLiteral("Error"));
        QVERIFY(Node(QStringLiteral("\\") + name) == nullptr);
        // QFileInfo::exists is also true for a plain file, so this rules out anything left under
        // the refused name, not just a folder.
        QVERIFY(!QFileInfo::exists(m_device->Host(name)));
    }

    // StartRename and FinishRename stand for the edit in the tree: the test hands over the typed
    // text itself. After a refusal both the node and the disk must still say Data.
    void renameToANameTheDeviceRefusesKeepsTheFolder()
    {
        Open();
        QTreeWidgetItem* data = Node(QStringLiteral("\\Data"));
        Select(data);
        m_form->StartRename();
        m_form->FinishRename(data, QStringLiteral("a:b*"));
        QCOMPARE(m_prompts->messages.size(), std::size_t{1});
        QCOMPARE(m_prompts->messages[0].Text, Msg(1068));
        QCOMPARE(data->text(0), QStringLiteral("Data"));
        // Looking for Sub through the old parent shows that Data kept its name and its contents.
        QVERIFY(QDir(m_device->Host(QStringLiteral("Data/Sub"))).exists());
    }

    void renameOntoAnExistingNameFails()
    {
        Open();
        QTreeWidgetItem* data = Node(QStringLiteral("\\Data"));
        Select(data);
        m_form->StartRename();
        QVERIFY(m_form->RenameMode());
        m_form->FinishRename(data, QStringLiteral("My Documents"));
        QCOMPARE(m_prompts->messages.size(), std::size_t{1});
        // The message takes the old name first, then the name that was already in use.
        QCOMPARE(m_prompts->messages[0].Text,
                 FormatMsg(1218, {QStringLiteral("Data"), QStringLiteral("My Documents")}));
        QCOMPARE(m_prompts->messages[0].Icon, PromptIcon::Error);
        QCOMPARE(data->text(0), QStringLiteral("Data"));
        QVERIFY(QDir(m_device->Host(QStringLiteral("Data/Sub"))).exists());
        // OK while renaming only ends the rename.
        m_form->OkClick();
        // The OK above was spent on leaving rename mode, so the form stays open without a result.
        // After a rename that succeeds, OK accepts at once, as okAfterARenameGivesTheNewPath
        // shows.
        QVERIFY(!m_form->RenameMode());
        QVERIFY(m_form->result() != QDialog::Accepted);
    }

    void renameMovesTheDeviceFolder()
    {
        Open();
        QTreeWidgetItem* data = Node(QStringLiteral("\\Data"));
        Select(data);
        m_form->StartRename();
        m_form->FinishRename(data, QStringLiteral("Papers"));
        QVERIFY(m_prompts->messages.empty());
        // The same node is relabelled rather than replaced, so the pointer taken before the rename
        // is still good.
        QCOMPARE(data->text(0), QStringLiteral("Papers"));
        QVERIFY(!m_form->RenameMode());
        // Both checks are needed: finding Papers/Sub alone would also pass if the folder had been
        // copied.
        QVERIFY(QDir(m_device->Host(QStringLiteral("Papers/Sub"))).exists());
        QVERIFY(!QDir(m_device->Host(QStringLiteral("Data"))).exists());
    }

    void folderWithoutSubFoldersLosesItsExpandButton()
    {
        Open();
        QTreeWidgetItem* documents = Node(QStringLiteral("\\My Documents"));
        // Until a folder has been listed, the form cannot tell whether it holds others, so it
        // shows the expand button in advance.
        QCOMPARE(documents->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
        documents->setExpanded(true);
        QVERIFY(m_form->Listing());
        // The button and the expanded state are settled when the listing ends, so they can't be
        // read before this wait.
        m_form->WaitForListing();
        QCOMPARE(documents->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
        QVERIFY(!documents->isExpanded());
    }

    void rootBelowTheDeviceRootGivesFullPaths()
    {
        Open("Data"); // a root without its leading backslash is completed
        QTreeWidgetItem* root = m_form->RootNode();
        QCOMPARE(root->text(0), QStringLiteral("\\Data"));
        QTreeWidgetItem* sub = Node(QStringLiteral("\\Data\\Sub"));
        // Paths still start at the device's own root, not at the root given to the form: the node
        // is \Data\Sub, not \Sub.
        QVERIFY(sub != nullptr);
        Select(sub);
        QCOMPARE(m_form->SelectedPath(), std::string("\\Data\\Sub"));

        // One answer serves two deletions. The first DeleteFolder takes the Cancel and leaves the
        // folder; the second finds the queue empty, and the default answer of FakePrompts lets it
        // go through.
        m_prompts->messageAnswers.push_back(dialogs::PromptAnswer::Cancel);
        m_form->DeleteFolder();
        QVERIFY(QDir(m_device->Host(QStringLiteral("Data/Sub"))).exists());
        m_form->DeleteFolder();
        // Two messages mean that the question was asked both times. Index 1 belongs to the
        // deletion that was carried out.
        QCOMPARE(m_prompts->messages.size(), std::size_t{2});
        QCOMPARE(m_prompts->messages[1].Caption, QStringLiteral("Deleting Folder"));
        QCOMPARE(m_prompts->messages[1].Text, Msg(1110));
        QVERIFY(!QDir(m_device->Host(QStringLiteral("Data/Sub"))).exists());
        QVERIFY(Node(QStringLiteral("\\Data\\Sub")) == nullptr);
    }

    // The path is given as \data but comes back as \Data: levels are matched without regard to
    // letter case, and the answer uses the device's spelling. The levels above the target are
    // listed and opened on the way.
    void initialPathIsOpenedAndSelected()
    {
        Open("\\", "\\data\\Sub\\Deep");
        QCOMPARE(m_form->SelectedPath(), std::string("\\Data\\Sub\\Deep"));
        QVERIFY(Node(QStringLiteral("\\Data\\Sub"))->isExpanded());
    }

    void rightClickOnTheRootOpensNoMenu()
    {
        Open();
        // Asking whether the menu may open also selects the node, as the check on Data below
        // shows, so that the menu's commands act on the folder under the pointer.
        QVERIFY(!m_form->ContextPopupAllowed(m_form->RootNode()));
        QTreeWidgetItem* data = Node(QStringLiteral("\\Data"));
        QVERIFY(m_form->ContextPopupAllowed(data));
        QVERIFY(data->isSelected());
        // Neither rename nor delete touch the root.
        Select(m_form->RootNode());
        m_form->StartRename();
        QVERIFY(!m_form->RenameMode());
        m_form->DeleteFolder();
        // No message means that DeleteFolder returned before even asking for confirmation.
        QVERIFY(m_prompts->messages.empty());
    }

    void noDeviceIsReported()
    {
        // Disconnected before Open(), so that the first listing already meets the missing device.
        // The form still opens, with a bare root and a single message.
        QVERIFY(m_device->Disconnect());
        Open();
        QCOMPARE(m_prompts->messages.size(), std::size_t{1});
        QCOMPARE(m_prompts->messages[0].Text, Msg(1000));
        QCOMPARE(m_prompts->messages[0].Caption, QStringLiteral("Error"));
        QCOMPARE(m_form->RootNode()->childCount(), 0);
    }

    void stoppingAListingAddsNoChildren()
    {
        Open();
        QTreeWidgetItem* data = Node(QStringLiteral("\\Data"));
        data->setExpanded(true);
        QVERIFY(m_form->Listing());
        // Calls the timer's handler directly instead of waiting for the timer. While a listing
        // runs, this brings up the wait window.
        m_form->TimerFired();
        QVERIFY(m_form->WaitWindowShown());
        m_form->StopListing();
        QVERIFY(!m_form->Listing());
        QVERIFY(!m_form->WaitWindowShown());
        QCOMPARE(data->childCount(), 0);
        QVERIFY(!data->isExpanded());
        // A stopped listing says nothing about what Data holds, so the button stays and the folder
        // can be expanded again. Only a completed listing that found nothing takes it away.
        QCOMPARE(data->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    }

    void secondListingWaitsForTheFirst()
    {
        Open();
        QTreeWidgetItem* data = Node(QStringLiteral("\\Data"));
        QTreeWidgetItem* documents = Node(QStringLiteral("\\My Documents"));
        data->setExpanded(true);
        documents->setExpanded(true); // held back: closed again
        QVERIFY(!documents->isExpanded());
        // One listing runs at a time. The first must still deliver all of Data's folders after the
        // second was turned away.
        m_form->WaitForListing();
        QCOMPARE(Children(data), (QStringList{QStringLiteral("New Folder"), QStringLiteral("Sub")}));
    }

    void deletingAFolderWhileItIsListedLeavesNoPhantoms_data()
    {
        QTest::addColumn<QString>("listed");
        // The running listing belongs either to the deleted node itself or to a node that vanishes
        // along with it.
        QTest::newRow("the folder itself") << QStringLiteral("\\Data");
        QTest::newRow("a folder below it") << QStringLiteral("\\Data\\Sub");
    }

    void deletingAFolderWhileItIsListedLeavesNoPhantoms()
    {
        QFETCH(QString, listed);
        Open();
        QTreeWidgetItem* data = Node(QStringLiteral("\\Data"));
        // Sub has no node until Data has been listed, so this row needs a complete listing first.
        // For the other row that would use up the listing the test wants to interrupt.
        if (listed != QStringLiteral("\\Data")) {
            data->setExpanded(true);
            m_form->WaitForListing();
        }
        Node(listed)->setExpanded(true);
        QVERIFY(m_form->Listing());
        Select(data);
        m_form->DeleteFolder();
        // The listing of the deleted folders ended with them.
        QVERIFY(!m_form->Listing());
        // Delivers events that are still queued. A late result of the ended listing would add its
        // nodes at this point, before the tree is compared.
        QCoreApplication::processEvents();
        QVERIFY(!QDir(m_device->Host(QStringLiteral("Data"))).exists());
        QCOMPARE(Children(m_form->RootNode()),
                 (QStringList{QStringLiteral("My Documents"), QStringLiteral("New Folder"),
                              QStringLiteral("New Folder (1)")}));
        // Names from a late result hung under the root would show up as \Sub or \Deep.
        QVERIFY(Node(QStringLiteral("\\Sub")) == nullptr);
        QVERIFY(Node(QStringLiteral("\\Deep")) == nullptr);
    }

    void renamingAFolderWhileItIsListedKeepsItsChildren()
    {
        Open();
        QTreeWidgetItem* data = Node(QStringLiteral("\\Data"));
        data->setExpanded(true);
        QVERIFY(m_form->Listing());
        Select(data);
        m_form->StartRename();
        m_form->FinishRename(data, QStringLiteral("Papers"));
        // The listing was started for \Data, a path that is gone after the rename, so finishing
        // the rename ends it.
        QVERIFY(!m_form->Listing());
        QCoreApplication::processEvents();
        QVERIFY(m_prompts->messages.empty());
        QVERIFY(QDir(m_device->Host(QStringLiteral("Papers/Sub"))).exists());
        // Opened again, it lists its folders under the new name.
        data->setExpanded(true);
        m_form->WaitForListing();
        QCOMPARE(Children(data),
                 (QStringList{QStringLiteral("New Folder"), QStringLiteral("Sub")}));
    }

    void okAfterARenameGivesTheNewPath()
    {
        Open();
        QTreeWidgetItem* data = Node(QStringLiteral("\\Data"));
        Select(data);
        m_form->StartRename();
        m_form->FinishRename(data, QStringLiteral("Papers"));
        // The rename is already complete, so this OK accepts the form rather than ending an edit.
        m_form->OkClick();
        QCOMPARE(m_form->result(), int(QDialog::Accepted));
        QCOMPARE(m_form->SelectedPath(), std::string("\\Papers"));
    }

    // Typing the name of a folder that is already there is no error: "my documents" selects the
    // existing My Documents, whatever the letter case.
    void creatingAnExistingFolderKeepsOneNode()
    {
        Open();
        m_prompts->lineAnswers.push_back(QStringLiteral("my documents"));
        m_form->CreateFolder();
        QVERIFY(m_prompts->messages.empty());
        // Filtering without regard to case would also catch a second node spelled "my documents".
        // The total of four then shows that nothing else was added.
        QCOMPARE(Children(m_form->RootNode()).filter(QStringLiteral("documents"), Qt::CaseInsensitive)
                     .size(),
                 1);
        QCOMPARE(Children(m_form->RootNode()).size(), 4);
        QCOMPARE(m_form->SelectedPath(), std::string("\\My Documents"));
    }

    void newFolderHasNothingToExpand()
    {
        Open();
        m_prompts->lineAnswers.push_back(QStringLiteral("Fresh"));
        m_form->CreateFolder();
        QTreeWidgetItem* fresh = Node(QStringLiteral("\\Fresh"));
        QVERIFY(fresh != nullptr);
        // A folder just created is known to be empty, so unlike an unlisted one it gets no button,
        // and expanding it starts no listing.
        QCOMPARE(fresh->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
        fresh->setExpanded(true);
        QVERIFY(!m_form->Listing());
    }

    void openingShowsTheHostFolder()
    {
        Open();
        QStringList opened;
        // Records the folder instead of starting a file manager. The lambda refers to a local
        // list, so it is meant for calls made within this test.
        m_form->SetFolderOpener([&opened](const QString& folder) { opened.append(folder); });
        Select(Node(QStringLiteral("\\Data")));
        m_form->OpenInFileManager();
        QCOMPARE(opened.size(), 1);
        // Canonical paths are compared so that symbolic links or separators in the temporary path
        // make no difference.
        QCOMPARE(QDir(opened[0]).canonicalPath(),
                 QDir(m_device->Host(QStringLiteral("Data"))).canonicalPath());
    }
};

QTEST_MAIN(FolderSelFormTest)
#include "folder_sel_form_test.moc"
