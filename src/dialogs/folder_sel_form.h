// TFolderSelForm: the device's folders as a tree that is filled one level at a time, on a
// listing thread, with creating, renaming, deleting and opening folders. Created for one use.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace tervane::device {
class TRapiFunc;
}

namespace tervane::dialogs {

class DialogPrompts;
class TCeGetSubDir;
class TWaitForm;

class TFolderSelForm final : public QDialog
{
    Q_OBJECT

public:
    TFolderSelForm(device::TRapiFunc& rapi, DialogPrompts& prompts, QWidget* owner = nullptr);
    ~TFolderSelForm() override; // stops a running listing and waits for it

    // The folder shown as the tree's root ("\" is the whole device).
    void SetRoot(const std::string& root) { m_root = root; }
    // A device path to select when the dialog first appears.
    void SetInitialPath(const std::string& path) { m_initialPath = path; }
    // Opens a host folder for the user (default: the desktop's file manager).
    void SetFolderOpener(std::function<void(const QString& hostFolder)> opener);

    // The full path of the selected node after OK.
    const std::string& SelectedPath() const { return m_selectedPath; }

    // What showing the dialog the first time does: the root, its listing, the initial path.
    void FirstActivate();
    // Waits for the running listing and handles its done notice.
    void WaitForListing();
    bool Listing() const { return m_thread != nullptr; }

    // The tree's commands, on the selected node.
    void CreateFolder();
    void StartRename();
    // What ending the edit of a node's text does: renames the device folder, or puts the old
    // text back.
    void FinishRename(QTreeWidgetItem* node, const QString& newName);
    void DeleteFolder();
    void OpenInFileManager();
    // Whether a right click at the node opens the popup menu (it selects the node first).
    bool ContextPopupAllowed(QTreeWidgetItem* node);
    void OkClick();

    // The wait window after a second of listing, and its stop button.
    void TimerFired();
    void StopListing();
    bool WaitWindowShown() const;

    QString FullPath(const QTreeWidgetItem* node) const;
    QTreeWidget* Tree() const { return m_treeView; }
    QTreeWidgetItem* RootNode() const;
    QTreeWidgetItem* FindNode(const QString& fullPath) const;
    QPushButton* OkButton() const { return m_btOk; }
    QTimer* ListingTimer() const { return m_timer; }
    bool RenameMode() const { return m_renameMode; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void StartListing(const std::string& path);
    // A listing runs for top or a folder below it.
    bool ListingWithin(const QTreeWidgetItem* top) const;
    void FinishListingWithin(const QTreeWidgetItem* top);
    void HandleDone(int success);
    void NodeExpanding(QTreeWidgetItem* node);
    void SelectionChanged();
    void SelectInitialPath(const std::string& path);
    void SetRenameMode(bool on);
    QTreeWidgetItem* AddChild(QTreeWidgetItem* parent, const QString& name);
    QTreeWidgetItem* SelectedNode() const;
    void Select(QTreeWidgetItem* node);
    bool DeviceConnected() const;
    void ShowError(const QString& text);
    void ContextMenuRequested(const QPoint& at);
    void EditorClosed();

    device::TRapiFunc& m_rapi;
    DialogPrompts& m_prompts;
    std::function<void(const QString&)> m_openFolder;
    std::string m_root = "\\";
    std::string m_initialPath;
    std::string m_selectedPath;
    QTreeWidgetItem* m_currentNode = nullptr;
    std::vector<std::string> m_result;
    std::unique_ptr<TCeGetSubDir> m_thread;
    unsigned m_listingSerial = 0;
    bool m_renameMode = false;
    bool m_initialListing = false;
    bool m_firstActivation = true;
    QString m_renameOldText;
    QTreeWidgetItem* m_renameNode = nullptr;

    QLabel* m_label = nullptr;
    QTreeWidget* m_treeView = nullptr;
    QPushButton* m_btOk = nullptr;
    QPushButton* m_btCancel = nullptr;
    QPushButton* m_btNewFolder = nullptr;
    QMenu* m_popup = nullptr;
    QTimer* m_timer = nullptr;
    TWaitForm* m_waitForm = nullptr;
};

} // namespace tervane::dialogs
