/*
 * Lets the user pick a device folder from a tree that is filled one folder at a time. Opening a
 * node makes it m_currentNode and starts a thread that lists its sub-folders into m_result;
 * HandleDone then adds the names to that node, called either by the thread's queued notice or by
 * WaitForListing. One listing runs at a time, because the thread, the result list and the current
 * node are shared. Creating a folder waits for a running listing, while renaming and deleting stop
 * one inside their branch. The choice is kept in m_selectedPath, which follows the selection.
 */
#include "dialogs/folder_sel_form.h"

#include "common/path_names.h"
#include "common/text_utils.h"
#include "device/device_fs.h"
#include "device/device_tree.h"
#include "device/open_ce_folder.h"
#include "device/rapi_func.h"
#include "dialogs/ce_get_sub_dir.h"
#include "dialogs/dialog_look.h"
#include "dialogs/dialog_prompts.h"
#include "dialogs/message_text.h"
#include "dialogs/wait_form.h"
#include "engine/transfer.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace tervane::dialogs {

namespace {

constexpr int kMsgNotConnected = 1000;
constexpr int kMsgMobileDevice = 1015;
constexpr int kMsgDeleteFolder = 1110;
constexpr int kMsgInvalidFilename = 1068;
constexpr int kMsgCreateFailed = 1204;
constexpr int kMsgDeleteFailed = 1209;
constexpr int kMsgRenameFailed = 1218;
// How long a listing may run before the wait window opens; one that ends sooner shows none.
constexpr int kListingWaitMs = 1000;
constexpr int kIndent = 19;
constexpr int kButtonGap = 10;
// Set on a node once its sub-folders have been listed.
constexpr int kListedRole = Qt::UserRole + 1;

// The whole-device root is itself a backslash and must not get a second one: "\" and "Temp" give
// "\Temp", while "\Temp" and "A" give "\Temp\A".
QString JoinDevicePath(const QString& folder, const QString& name)
{
    return folder.endsWith(u'\\') ? folder + name : folder + u'\\' + name;
}

} // namespace

TFolderSelForm::TFolderSelForm(device::TRapiFunc& rapi, DialogPrompts& prompts, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_rapi(rapi),
      m_prompts(prompts),
      m_openFolder([](const QString& folder) {
          QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
      })
{
    setWindowTitle(tr("Ce 폴더"));
    KeepDialogLook(*this);
    setMinimumSize(370, 260);

    m_label = new QLabel(tr("Ce 폴더"), this);
    m_treeView = new QTreeWidget(this);
    m_treeView->setObjectName(QStringLiteral("TreeView"));
    m_label->setBuddy(m_treeView);
    m_treeView->setColumnCount(1);
    m_treeView->header()->hide();
    m_treeView->setIndentation(kIndent);
    // With sorting on, a node's place among its siblings depends on its text, so children are
    // looked up by name and not by a remembered index.
    m_treeView->setSortingEnabled(true);
    m_treeView->sortByColumn(0, Qt::AscendingOrder);
    m_treeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_treeView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_treeView->setContextMenuPolicy(Qt::CustomContextMenu);

    m_btNewFolder = new QPushButton(tr("새 폴더"), this);
    m_btNewFolder->setObjectName(QStringLiteral("btNewFolder"));
    m_btOk = new QPushButton(tr("확인"), this);
    m_btOk->setObjectName(QStringLiteral("btOk"));
    m_btOk->setDefault(true);
    m_btOk->setEnabled(false);
    m_btCancel = new QPushButton(tr("취소"), this);
    m_btCancel->setObjectName(QStringLiteral("btCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(kButtonGap);
    buttons->addStretch();
    buttons->addWidget(m_btNewFolder);
    buttons->addWidget(m_btOk);
    buttons->addWidget(m_btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_treeView, 1);
    layout->addLayout(buttons);

    m_popup = new QMenu(this);
    QAction* mnDelete = m_popup->addAction(tr("삭제"));
    QAction* mnRename = m_popup->addAction(tr("변경"));
    QAction* mnCreate = m_popup->addAction(tr("생성"));
    m_popup->addSeparator();
    QAction* open1 = m_popup->addAction(tr("Explorer에서 열기"));

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(kListingWaitMs);

    connect(m_btOk, &QPushButton::clicked, this, &TFolderSelForm::OkClick);
    connect(m_btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btNewFolder, &QPushButton::clicked, this, &TFolderSelForm::CreateFolder);
    connect(mnDelete, &QAction::triggered, this, &TFolderSelForm::DeleteFolder);
    connect(mnRename, &QAction::triggered, this, &TFolderSelForm::StartRename);
    connect(mnCreate, &QAction::triggered, this, &TFolderSelForm::CreateFolder);
    connect(open1, &QAction::triggered, this, &TFolderSelForm::OpenInFileManager);
    connect(m_timer, &QTimer::timeout, this, &TFolderSelForm::TimerFired);
    connect(m_treeView, &QTreeWidget::itemExpanded, this, &TFolderSelForm::NodeExpanding);
    connect(m_treeView, &QTreeWidget::itemSelectionChanged, this,
            &TFolderSelForm::SelectionChanged);
    connect(m_treeView, &QWidget::customContextMenuRequested, this,
            &TFolderSelForm::ContextMenuRequested);
    connect(m_treeView->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            &TFolderSelForm::EditorClosed);
}

// The dialog can be destroyed without passing through done(), so a running listing is ended here
// too, before m_result goes away.
TFolderSelForm::~TFolderSelForm()
{
    if (m_thread) {
        m_thread->RequestStop();
        m_thread->wait();
        m_thread.reset();
    }
}

void TFolderSelForm::SetFolderOpener(std::function<void(const QString&)> opener)
{
    // An empty opener is allowed: OpenInFileManager tests it before the call.
    m_openFolder = std::move(opener);
}

void TFolderSelForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The zero timer lets this show event finish first, since FirstActivate blocks while it waits
    // for the device.
    if (m_firstActivation)
        QTimer::singleShot(0, this, &TFolderSelForm::FirstActivate);
}

void TFolderSelForm::FirstActivate()
{
    // Showing the dialog twice before the timer fires queues two calls; the second ends here.
    if (!m_firstActivation)
        return;
    m_firstActivation = false;
    // Paths are built on m_root, so it must start with a backslash: an empty root becomes "\" and
    // "Temp" becomes "\Temp".
    if (m_root.empty())
        m_root = std::string(1, '\\'); // not from a literal: GCC 12 warns falsely (-Wrestrict)
    else if (m_root.front() != '\\')
        m_root.insert(m_root.begin(), '\\');

    m_treeView->clear();
    auto* root = new QTreeWidgetItem;
    const QStyle* style = this->style();
    // The whole device is shown under a name from the messages and not as a path, which is why
    // FullPath takes the root from m_root and never from this node's text.
    if (m_root == "\\") {
        root->setText(0, Msg(kMsgMobileDevice));
        root->setIcon(0, style->standardIcon(QStyle::SP_DriveHDIcon));
    } else {
        root->setText(0, FromUtf8(m_root));
        QIcon icon = style->standardIcon(QStyle::SP_DirIcon);
        icon.addPixmap(style->standardPixmap(QStyle::SP_DirOpenIcon), QIcon::Selected);
        root->setIcon(0, icon);
    }
    m_treeView->addTopLevelItem(root);
    Select(root);

    m_currentNode = root;
    // Tells HandleDone to leave the root's expander alone if this first listing comes back empty.
    m_initialListing = true;
    StartListing(m_root);
    // The root's children must be in the tree before SelectInitialPath looks among them.
    WaitForListing();
    if (!m_initialPath.empty())
        SelectInitialPath(m_initialPath);
}

bool TFolderSelForm::DeviceConnected() const
{
    return m_rapi.Connected();
}

void TFolderSelForm::ShowError(const QString& text)
{
    m_prompts.Message(this, tr("Error"), text, PromptIcon::Error);
}

// The caller sets m_currentNode first, because HandleDone adds the names there, and makes sure
// that no listing is running, because assigning m_thread destroys the previous thread object.
// Without a connection nothing starts: m_thread stays empty and a following WaitForListing returns
// at once.
void TFolderSelForm::StartListing(const std::string& path)
{
    if (!DeviceConnected()) {
        ShowError(Msg(kMsgNotConnected));
        return;
    }
    m_timer->start();
    m_thread = std::make_unique<TCeGetSubDir>(m_rapi, path, m_result);
    // Say listing 1 was waited for and listing 2 has started when the queued notice of 1 arrives:
    // its captured 1 differs from the current 2, so it cannot end listing 2.
    const unsigned serial = ++m_listingSerial;
    // The notice of a listing that was already handled (waited for, or stopped) finds another
    // listing or none, and is dropped.
    connect(m_thread.get(), &TCeGetSubDir::Listed, this, [this, serial](int success) {
        if (m_thread && serial == m_listingSerial)
            HandleDone(success);
    }, Qt::QueuedConnection);
    m_thread->start();
}

// Blocks the window's own thread until the listing ends, then handles the result directly. The
// event loop stands still meanwhile, so the timer cannot open the wait window during this wait.
void TFolderSelForm::WaitForListing()
{
    if (!m_thread)
        return;
    m_thread->wait();
    HandleDone(m_thread->SuccessFlag());
    m_treeView->update();
}

void TFolderSelForm::HandleDone(int success)
{
    bool stopped = false;
    if (m_thread) {
        // The thread fills m_result, so it must have ended before the list is read below. The stop
        // flag has to be fetched before reset() destroys the object that holds it.
        m_thread->wait();
        stopped = m_thread->StopRequested();
        m_thread.reset();
    }
    m_timer->stop();
    // This can run from the wait window's own StopClicked signal, so the window is deleted later
    // and not while it is still emitting.
    if (m_waitForm != nullptr) {
        m_waitForm->close();
        m_waitForm->deleteLater();
        m_waitForm = nullptr;
    }
    QTreeWidgetItem* node = m_currentNode;
    if (node == nullptr)
        return;
    if (stopped) {
        // A listing the user stopped says nothing about the folder: it stays unlisted.
        m_initialListing = false;
        node->setExpanded(false);
        return;
    }
    if (m_result.empty()) {
        if (!m_initialListing) {
            node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
            node->setExpanded(false);
        }
        // Only a successful listing proves the folder empty. After a failure it stays unmarked, so
        // CreateFolder and SelectInitialPath list it again when they need it.
        if (success == 1)
            node->setData(0, kListedRole, true);
        m_initialListing = false;
        return;
    }
    if (success == 1) {
        for (const std::string& name : m_result)
            AddChild(node, FromUtf8(name));
        node->setData(0, kListedRole, true);
        // If the node was closed, this runs NodeExpanding, which clears m_initialListing and
        // starts no new listing because the node has children by now. The names must therefore be
        // added first.
        node->setExpanded(true);
    }
    SelectionChanged();
}

QTreeWidgetItem* TFolderSelForm::AddChild(QTreeWidgetItem* parent, const QString& name)
{
    auto* child = new QTreeWidgetItem;
    child->setText(0, name);
    const QStyle* style = this->style();
    QIcon icon = style->standardIcon(QStyle::SP_DirIcon);
    icon.addPixmap(style->standardPixmap(QStyle::SP_DirOpenIcon), QIcon::Selected);
    child->setIcon(0, icon);
    // The expander is shown before anything is known about sub-folders: opening the node is what
    // makes NodeExpanding list them.
    child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    parent->addChild(child);
    return child;
}

void TFolderSelForm::NodeExpanding(QTreeWidgetItem* node)
{
    m_initialListing = false;
    // A folder with children, or one known to be empty, needs no listing.
    if (node->childCount() > 0 || node->data(0, kListedRole).toBool()) {
        // Known to be empty, so there is nothing to show open.
        if (node->childCount() == 0)
            node->setExpanded(false);
        return;
    }
    if (m_thread) {
        // One listing at a time: the node stays closed and can be opened again afterwards.
        node->setExpanded(false);
        return;
    }
    m_currentNode = node;
    StartListing(ToUtf8(FullPath(node)));
}

bool TFolderSelForm::ListingWithin(const QTreeWidgetItem* top) const
{
    if (!m_thread)
        return false;
    // Climbs from the node being listed, which counts as within itself. While "\A\B" is listed,
    // this is true for B, A and the root, and false for a sibling "\C".
    for (const QTreeWidgetItem* n = m_currentNode; n != nullptr; n = n->parent()) {
        if (n == top)
            return true;
    }
    return false;
}

void TFolderSelForm::FinishListingWithin(const QTreeWidgetItem* top)
{
    // The listing's end adds to its node: it must not find the node gone or under a new name.
    if (ListingWithin(top))
        StopListing();
}

QTreeWidgetItem* TFolderSelForm::SelectedNode() const
{
    const QList<QTreeWidgetItem*> selected = m_treeView->selectedItems();
    return selected.isEmpty() ? nullptr : selected.constFirst();
}

QTreeWidgetItem* TFolderSelForm::RootNode() const
{
    // Null until FirstActivate has filled the tree.
    return m_treeView->topLevelItem(0);
}

// node must not be null. When this changes the selection, SelectionChanged runs before the call
// returns, so m_selectedPath and the OK button are up to date and a rename in progress has ended.
void TFolderSelForm::Select(QTreeWidgetItem* node)
{
    m_treeView->setCurrentItem(node);
    node->setSelected(true);
    m_treeView->scrollToItem(node);
    m_treeView->setFocus();
}

// Runs on the tree's signal and is also called directly where the selected node's path may have
// changed without a new selection, as after a rename.
void TFolderSelForm::SelectionChanged()
{
    QTreeWidgetItem* node = SelectedNode();
    m_btOk->setEnabled(node != nullptr);
    m_selectedPath = node != nullptr ? ToUtf8(FullPath(node)) : std::string();
    SetRenameMode(false);
}

// With m_root "\Storage" and B under A, the result is "\Storage\A\B"; with m_root "\" it is
// "\A\B". The root node and a null node both give m_root.
QString TFolderSelForm::FullPath(const QTreeWidgetItem* node) const
{
    const QString root = FromUtf8(m_root);
    if (node == nullptr || node->parent() == nullptr)
        return root;
    QStringList parts;
    for (const QTreeWidgetItem* n = node; n->parent() != nullptr; n = n->parent())
        parts.prepend(n->text(0));
    return JoinDevicePath(root, parts.join(u'\\'));
}

// Searches level by level, ignoring case, among the nodes already in the tree. It starts no
// listing, so a folder whose parent has not been listed is not found.
QTreeWidgetItem* TFolderSelForm::FindNode(const QString& fullPath) const
{
    QList<QTreeWidgetItem*> pending{RootNode()};
    while (!pending.isEmpty()) {
        QTreeWidgetItem* node = pending.takeFirst();
        if (node == nullptr)
            continue;
        if (FullPath(node).compare(fullPath, Qt::CaseInsensitive) == 0)
            return node;
        for (int i = 0; i < node->childCount(); ++i)
            pending.append(node->child(i));
    }
    return nullptr;
}

void TFolderSelForm::SelectInitialPath(const std::string& path)
{
    QTreeWidgetItem* node = RootNode();
    if (node == nullptr)
        return;
    // A path below the root is walked from the root; the root's own part is skipped.
    std::string relative = path;
    if (m_root != "\\" && relative.size() >= m_root.size() &&
        common::SameTextAsciiNoCase(relative.substr(0, m_root.size()), m_root))
        relative.erase(0, m_root.size());
    // With m_root "\Storage", the path "\storage\A\B" has become "\A\B" by now. A path given as
    // "A" becomes "\A", so that the loop below can always skip field 0, the text before the first
    // backslash.
    if (relative.empty() || relative.front() != '\\')
        relative.insert(relative.begin(), '\\');
    std::vector<std::string> fields;
    common::SplitField(relative, "\\", fields);
    if (fields.empty()) {
        Select(node);
        return;
    }
    for (std::size_t i = 1; i < fields.size(); ++i) {
        if (fields[i].empty())
            continue;
        // FirstActivate has already listed the root; each deeper folder is listed when the walk
        // reaches it, and the walk waits for it.
        if (node != RootNode() && !node->data(0, kListedRole).toBool()) {
            m_currentNode = node;
            StartListing(ToUtf8(FullPath(node)));
            WaitForListing();
        }
        QTreeWidgetItem* match = nullptr;
        const QString field = FromUtf8(fields[i]);
        for (int c = 0; c < node->childCount() && match == nullptr; ++c) {
            if (node->child(c)->text(0).compare(field, Qt::CaseInsensitive) == 0)
                match = node->child(c);
        }
        // The walk ends at the deepest folder found: for "\A\B\C" without a C, B stays selected.
        if (match == nullptr)
            return;
        Select(match);
        node = match;
    }
}

void TFolderSelForm::CreateFolder()
{
    QTreeWidgetItem* parent = SelectedNode();
    if (parent == nullptr)
        return;
    // A running listing may be adding to this folder; its names must be in before the proposal.
    WaitForListing();
    // The proposal must know every sub-folder, so a folder not listed yet is listed first.
    if (parent != RootNode() && !parent->data(0, kListedRole).toBool()) {
        m_currentNode = parent;
        StartListing(ToUtf8(FullPath(parent)));
        WaitForListing();
    }
    // Compares without case, so a name that differs from a sub-folder only in case counts as
    // taken.
    const auto existing = [parent](const QString& name) -> QTreeWidgetItem* {
        for (int i = 0; i < parent->childCount(); ++i) {
            if (parent->child(i)->text(0).compare(name, Qt::CaseInsensitive) == 0)
                return parent->child(i);
        }
        return nullptr;
    };
    const auto taken = [&existing](const QString& name) { return existing(name) != nullptr; };
    const QString base = tr("New Folder");
    QString name = base;
    // With "New Folder" and "new folder (1)" present, the proposal is "New Folder (2)".
    for (int n = 1; taken(name); ++n)
        name = base + QStringLiteral(" (%1)").arg(n);

    if (!m_prompts.EditLine(this, tr("Create Folder"), OneLineMode::File, name) ||
        name.isEmpty())
        return;
    const QString path = JoinDevicePath(FullPath(parent), name);
    // Tested before the device is touched, so a refused name leaves nothing behind.
    if (!common::DeviceCanHoldName(ToUtf8(name))) {
        ShowError(Msg(kMsgInvalidFilename));
        return;
    }
    if (!engine::CeForceDirectories(ToUtf8(path), m_rapi)) {
        ShowError(FormatMsg(kMsgCreateFailed, {path}));
        return;
    }
    // A folder that was there already keeps its one node.
    QTreeWidgetItem* child = existing(name);
    if (child == nullptr) {
        child = AddChild(parent, name);
        // A new folder is empty: nothing to expand, nothing to list.
        child->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
        child->setData(0, kListedRole, true);
    }
    // HandleDone takes the expander from a folder it finds empty, so it must be put back for the
    // new child. The child is already in place, so expanding the parent starts no listing.
    parent->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    parent->setExpanded(true);
    Select(child);
}

void TFolderSelForm::SetRenameMode(bool on)
{
    m_renameMode = on;
    // Leaving the mode also makes the node read-only again and forgets it, so no pointer to it
    // outlives the rename.
    if (!on && m_renameNode != nullptr) {
        m_renameNode->setFlags(m_renameNode->flags() & ~Qt::ItemIsEditable);
        m_renameNode = nullptr;
    }
}

void TFolderSelForm::StartRename()
{
    QTreeWidgetItem* node = SelectedNode();
    if (node == nullptr || node == RootNode())
        return;
    SetRenameMode(true);
    m_renameNode = node;
    // The editor writes the new text into the node before EditorClosed runs, so the old name has
    // to be saved here, both for the source path and for putting it back.
    m_renameOldText = node->text(0);
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    m_treeView->editItem(node, 0);
}

// The editor closes in the same way after Enter and after Escape. An abandoned edit leaves the
// node's text as it was, and FinishRename then sees an unchanged name and does nothing on the
// device.
void TFolderSelForm::EditorClosed()
{
    if (m_renameNode != nullptr)
        FinishRename(m_renameNode, m_renameNode->text(0));
}

void TFolderSelForm::FinishRename(QTreeWidgetItem* node, const QString& newName)
{
    if (node == nullptr || node == RootNode())
        return;
    const QString oldName = node == m_renameNode ? m_renameOldText : node->text(0);
    if (newName == oldName) {
        node->setText(0, oldName);
        SetRenameMode(false);
        return;
    }
    FinishListingWithin(node);
    // Built from the parent, since the node's own text may already be the new name. Renaming Old
    // to New under "\A" moves "\A\Old" to "\A\New".
    const QString parentPath = FullPath(node->parent());
    const QString from = JoinDevicePath(parentPath, oldName);
    const QString to = JoinDevicePath(parentPath, newName);
    if (!common::DeviceCanHoldName(ToUtf8(newName))) {
        node->setText(0, oldName);
        ShowError(Msg(kMsgInvalidFilename));
        return;
    }
    if (device::DeviceMoveFile(m_rapi, ToUtf8(from), ToUtf8(to))) {
        node->setText(0, newName);
        SetRenameMode(false);
        // The chosen path follows the new name.
        SelectionChanged();
        return;
    }
    // The device still has the old name, so the tree must show it again.
    node->setText(0, oldName);
    ShowError(FormatMsg(kMsgRenameFailed, {oldName, newName}));
}

void TFolderSelForm::DeleteFolder()
{
    QTreeWidgetItem* node = SelectedNode();
    if (node == nullptr || node == RootNode())
        return;
    if (m_prompts.Message(this, tr("Deleting Folder"), Msg(kMsgDeleteFolder),
                          PromptIcon::Question, PromptButtons::OkCancel) != PromptAnswer::Ok)
        return;
    FinishListingWithin(node);
    const QString path = FullPath(node);
    // Any result but 0 counts as a failure, and the node then stays in the tree.
    if (device::CECompleteDeleteDirFiles(ToUtf8(path), true, m_rapi) != 0) {
        ShowError(FormatMsg(kMsgDeleteFailed, {path}));
        return;
    }
    const auto within = [node](const QTreeWidgetItem* n) {
        for (; n != nullptr; n = n->parent()) {
            if (n == node)
                return true;
        }
        return false;
    };
    // Deleting the node frees its whole branch, so pointers to anything inside it are cleared
    // first. SetRenameMode still changes flags on the rename node, so it too must run before the
    // delete.
    if (within(m_currentNode))
        m_currentNode = nullptr;
    if (within(m_renameNode))
        SetRenameMode(false);
    delete node;
    // The deleted node was the selected one, so the path and the OK button are worked out again
    // from what is selected now.
    SelectionChanged();
}

void TFolderSelForm::OpenInFileManager()
{
    QTreeWidgetItem* node = SelectedNode();
    if (node == nullptr)
        return;
    std::string host;
    if (device::OpenCEFolder(ToUtf8(FullPath(node)), common::GetWinVer(), m_rapi, host) &&
        m_openFolder)
        m_openFolder(FromUtf8(host));
}

bool TFolderSelForm::ContextPopupAllowed(QTreeWidgetItem* node)
{
    if (node == nullptr)
        return false;
    // The menu's actions work on the selected node, so the node under the pointer is selected
    // first. The root gets selected too but has no menu, as it can be neither renamed nor deleted.
    Select(node);
    return node != RootNode();
}

void TFolderSelForm::ContextMenuRequested(const QPoint& at)
{
    if (ContextPopupAllowed(m_treeView->itemAt(at)))
        m_popup->popup(m_treeView->viewport()->mapToGlobal(at));
}

void TFolderSelForm::OkClick()
{
    // During a rename, OK only ends the rename mode; it takes another click to accept the dialog.
    if (m_renameMode) {
        SetRenameMode(false);
        return;
    }
    if (SelectedNode() != nullptr) {
        m_selectedPath = ToUtf8(FullPath(SelectedNode()));
        accept();
    }
}

void TFolderSelForm::TimerFired()
{
    m_timer->stop();
    // The listing may have ended by now, and one wait window is enough.
    if (!m_thread || m_waitForm != nullptr)
        return;
    m_waitForm = new TWaitForm(this);
    connect(m_waitForm, &TWaitForm::StopClicked, this, &TFolderSelForm::StopListing);
    // Shown without blocking, so the listing's queued notice can still arrive and close it.
    m_waitForm->show();
}

void TFolderSelForm::StopListing()
{
    m_timer->stop();
    if (m_thread) {
        m_thread->RequestStop();
        // HandleDone sees the stop request and leaves the folder closed and unlisted, so opening
        // it again starts a new listing.
        WaitForListing();
    }
    // HandleDone has already closed the wait window if a listing was running; this handles the
    // case where none was.
    if (m_waitForm != nullptr) {
        m_waitForm->close();
        m_waitForm->deleteLater();
        m_waitForm = nullptr;
    }
}

bool TFolderSelForm::WaitWindowShown() const
{
    return m_waitForm != nullptr && m_waitForm->isVisible();
}

// Both accept() and reject() end here. A running listing is dropped without HandleDone, so the
// tree stays as it is, and a notice still in the queue finds m_thread empty.
void TFolderSelForm::done(int result)
{
    // The result list must outlive any listing thread.
    if (m_thread) {
        m_thread->RequestStop();
        m_thread->wait();
        m_thread.reset();
    }
    m_timer->stop();
    QDialog::done(result);
}

} // namespace tervane::dialogs
