// TJobForm: the modal editor of one job of the current device. One instance serves every Add and
// Edit, so what the caller or LoadJob does not set keeps what the dialog last showed.
#pragma once

#include "dialogs/convert_info.h"
#include "dialogs/dialog_prompts.h"

#include <QDialog>
#include <QPoint>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QButtonGroup;

namespace tervane::device {
class TRapiFunc;
}
namespace tervane::engine {
class TVarnockControl;
}
namespace tervane::storage {
class IniFile;
}
namespace tervane::controls {
class TEnableGroupBox;
}

namespace tervane::dialogs {

class DialogPrompts;
class TFilterForm;
class ConvertListView;

// Help topics of the tabs, in tab order.
inline constexpr int kJobHelpTopics[] = {20, 22, 24, 26, 28};

class TJobForm final : public QDialog
{
    Q_OBJECT

public:
    // rapi: the main window's device binding, or null (then the device counts as not connected).
    // varnock: the conversion component when it is installed, else null (the Convert tab stays
    // disabled).
    TJobForm(DialogPrompts& prompts, device::TRapiFunc* rapi, engine::TVarnockControl* varnock,
             QWidget* parent = nullptr);
    ~TJobForm() override;

    // The current device's data folder (ends with the separator); job files live there.
    void SetDeviceFolder(const std::string& folder);
    // The program's "Automatic synchronize" option; when off, picking a timing other than
    // "only manual" warns.
    void SetPeriodicalCheck(bool on);
    // Opens the help at a topic (kJobHelpTopics).
    void SetHelpHandler(std::function<void(int topic)> openHelp);

    // Places the dialog at a stored top-left corner, pulled back inside the desktop; an edge
    // below 1 becomes 300.
    void SetPlace(int x, int y);
    // The client area's corner: the frame's size is known only once a window manager has
    // drawn it, and a place read and set in different terms moves the dialog at every start.
    QPoint Place() const { return geometry().topLeft(); }

    // Prepares the dialog for a new job at list row jobIndex (then exec()).
    void PrepareNewJob(int jobIndex);
    // Prepares the dialog for the job name at list row jobIndex (then exec()).
    void PrepareEditJob(const std::string& name, int jobIndex);

    // Fills the dialog from the job file of name in the device folder.
    void LoadJob(const std::string& name);
    // Checks the entries, showing the first failure's message; changes no file. False keeps
    // the dialog open.
    bool CheckInput();
    // Writes the job file; a renamed job's files move with it, and back again when the save
    // fails. False when it could not be written (the user has been told).
    bool SaveJob();
    // True when the PC folder exists, or the user let the editor create it.
    bool PcFolderReady();

    // Read back after OK. JobName is the name of the job's file: a change of letter case only
    // does not rename the job.
    std::string JobName() const;
    int32_t SyncTiming() const;
    int32_t Direction() const;
    int32_t OnewayMode() const; // 0 Sync, 1 Copy, 2 Move
    int32_t JobIndex() const { return m_jobIndex; }
    bool EditMode() const { return m_editMode; }
    void SetJobIndex(int32_t index) { m_jobIndex = index; }
    void SetEditMode(bool on) { m_editMode = on; }

    // The Convert tab.
    const std::vector<TConvertInfo>& ConvertList() const { return m_convertList; }
    void BuildConvertList(int32_t direction, bool presetDefaults);
    void ApplyStoredFilters(int32_t direction);
    void ShowConvertList();
    void SetConvertColumns();
    std::vector<std::string> FiltersToEntries() const;
    // Opens the pick list for the selected row of the conversion list.
    void OpenFilterChoices();
    TFilterForm* FilterForm() const { return m_filterForm; }

    // Controls, for the main window's read-back and for tests.
    QLineEdit* NameEdit() const { return m_edName; }
    QLineEdit* PcFolderEdit() const { return m_edPCFolder; }
    QLineEdit* CeFolderEdit() const { return m_edMobileFolder; }
    QListWidget* TargetFileList() const { return m_lbTargetFiles; }
    QListWidget* ExceptionList() const { return m_lbException; }
    QListWidget* ExceptFolderList() const { return m_lbExceptFolder; }
    QCheckBox* RetrieveSubdirBox() const { return m_cbRetrieveSubdir; }
    QComboBox* PathCombo() const { return m_cbPath; }
    QGroupBox* OnewayGroup() const;
    QRadioButton* DefaultModeButton() const { return m_rbDefault; }
    QRadioButton* CopyModeButton() const { return m_rbCopyMode; }
    QRadioButton* MoveModeButton() const { return m_rbMoveMode; }
    QRadioButton* TimingButton(int timing) const;
    QCheckBox* DialogBox() const { return m_cbDialog; }
    QCheckBox* PcRecycleBox() const { return m_cbPCRecycle; }
    QCheckBox* CeRecycleBox() const { return m_cbCeRecycle; }
    QLineEdit* CeRecycleFolderEdit() const { return m_edVertialRecycleFolder; }
    QPushButton* CeRecycleFolderButton() const { return m_btGetCeFolder2; }
    QCheckBox* UseFilterBox() const { return m_cbUseFilter1; }
    QCheckBox* ControlMessageBox() const { return m_cbControlMessage; }
    QWidget* ConvertPanel() const;
    QTreeWidget* ConvertView() const;
    QTabWidget* Tabs() const { return m_tabs; }
    QPushButton* OkButton() const { return m_btOk; }

    // The buttons' actions, for the main window's menu-less tests and for the buttons.
    void AddTargetFile();
    void EditTargetFile();
    void DeleteTargetFile();
    void AddExceptFile();
    void EditExceptFile();
    void DeleteExceptFile();
    void AddExceptDir();
    void EditExceptDir();
    void DeleteExceptDir();
    void GetPcFolder();
    void GetCeFolder();
    void GetCeRecycleFolder();
    void ShowHelp();
    // What the user choosing a direction or a timing does (the controls' own handlers).
    void ChooseDirection(int direction);
    void ChooseTiming(int timing);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildUi();
    void TimingClicked(int timing);
    void SetTiming(int timing);
    void UpdateTimingPicture(int timing);
    void CeRecycleClicked();
    void UseFilterClicked();
    void ApplyFilterChoice();
    void AddLine(QListWidget* list, const QString& caption, OneLineMode mode);
    void EditLine(QListWidget* list, const QString& caption, OneLineMode mode);
    bool DeviceConnected() const;
    std::string JobFilePath(const std::string& name) const;
    std::unique_ptr<storage::IniFile> JobFile(const std::string& name) const;
    // The first folder, pattern or excluded folder that would not read back whole; empty when
    // all fit.
    QString FirstEntryTooLongToStore() const;

    DialogPrompts& m_prompts;
    device::TRapiFunc* m_rapi;
    engine::TVarnockControl* m_varnock;
    std::function<void(int)> m_openHelp;
    std::string m_deviceFolder;
    bool m_periodicalCheck = true;

    std::string m_originalName;
    bool m_editMode = false;
    int32_t m_jobIndex = 0;
    std::vector<TConvertInfo> m_convertList;
    bool m_timingPreset = false;
    // The job whose stored filters apply after a change of direction (empty for a new job).
    std::string m_filtersJob;
    // The name of the file SaveJob wrote last.
    std::string m_savedName;
    // The job's conversion settings as loaded, kept when the component is missing.
    struct StoredFilters
    {
        bool UseFilter = false;
        bool ControlFilterMessage = false;
        std::vector<std::string> Filters;
    };
    StoredFilters m_storedFilters;

    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_edName = nullptr;
    QLineEdit* m_edPCFolder = nullptr;
    QPushButton* m_btGetPCFolder = nullptr;
    QLineEdit* m_edMobileFolder = nullptr;
    QPushButton* m_btGetCeFolder = nullptr;
    QListWidget* m_lbTargetFiles = nullptr;
    QCheckBox* m_cbRetrieveSubdir = nullptr;
    QComboBox* m_cbPath = nullptr;
    controls::TEnableGroupBox* m_gbOnewayStyle = nullptr;
    QRadioButton* m_rbDefault = nullptr;
    QRadioButton* m_rbCopyMode = nullptr;
    QRadioButton* m_rbMoveMode = nullptr;
    QGroupBox* m_rgSyncTiming = nullptr;
    QButtonGroup* m_timingGroup = nullptr;
    QLabel* m_image1 = nullptr;
    QCheckBox* m_cbDialog = nullptr;
    QListWidget* m_lbException = nullptr;
    QListWidget* m_lbExceptFolder = nullptr;
    QCheckBox* m_cbPCRecycle = nullptr;
    QCheckBox* m_cbCeRecycle = nullptr;
    QLineEdit* m_edVertialRecycleFolder = nullptr;
    QPushButton* m_btGetCeFolder2 = nullptr;
    QCheckBox* m_cbUseFilter1 = nullptr;
    controls::TEnableGroupBox* m_convertPanel = nullptr;
    ConvertListView* m_filterView1 = nullptr;
    QPushButton* m_btEdit1 = nullptr;
    QCheckBox* m_cbControlMessage = nullptr;
    QPushButton* m_btOk = nullptr;
    QPushButton* m_btCancel = nullptr;
    QPushButton* m_btJobHelp = nullptr;
    TFilterForm* m_filterForm = nullptr;
};

} // namespace tervane::dialogs
