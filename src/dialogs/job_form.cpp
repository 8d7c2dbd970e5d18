#include "dialogs/job_form.h"

#include "common/path_names.h"
#include "controls/enable_group_box.h"
#include "device/rapi_func.h"
#include "dialogs/convert_list.h"
#include "dialogs/convert_list_view.h"
#include "dialogs/dialog_look.h"
#include "dialogs/dialog_prompts.h"
#include "dialogs/filter_form.h"
#include "dialogs/message_text.h"
#include "dialogs/window_place.h"
#include "storage/ini_file.h"
#include "storage/job_file.h"
#include "storage/job_folder.h"
#include "storage/job_names.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tervane::dialogs {

namespace {

constexpr int kMsgNotConnected = 1000;
constexpr int kMsgNameEmpty = 1002;
// CheckInput compares the result of storage::CheckJobName with this number, so it has to stay
// equal to the one the storage code returns for a taken name.
constexpr int kMsgNameExists = 1003;
constexpr int kMsgAddJob = 1009;
constexpr int kMsgEditJob = 1010;
constexpr int kMsgInvalidFilename = 1068;
constexpr int kMsgInvalidDirectory = 1069;
constexpr int kMsgSyncMode = 1071;
constexpr int kMsgAmbiguousConversion = 1265;
constexpr int kMsgCopyMode = 1070;
constexpr int kMsgTimingCaption = 1093;
constexpr int kMsgTimingItems = 1094;
constexpr int kMsgTimingNeedsAutoSync = 1095;
constexpr int kMsgSetFoldersFirst = 1106;
constexpr int kMsgMoveMode = 1109;
constexpr int kMsgDirections = 1111;
constexpr int kMsgRenameFailed = 1112;
constexpr int kMsgFolderMissing = 1200;
constexpr int kMsgTooLongToStore = 1230;
// How much of a refused entry the message shows.
constexpr int kShownEntryChars = 60;

constexpr int kEdgeMargin = 16;
constexpr int kButtonGap = 10;
// SetPlace puts this in for a coordinate below 1.
constexpr int kOffscreenEdge = 300;

// The values are tab indexes, so their order has to match the order of the addTab calls in
// BuildUi. kJobHelpTopics is indexed by the same numbers.
enum Tab
{
    kTabMain,
    kTabAction,
    kTabExceptions,
    kTabDeleting,
    kTabConvert,
};

// One message can carry the captions of several choices, one per line. Callers read the result
// with value(i), so a message with too few lines gives empty captions instead of an index out of
// range.
QStringList Lines(int number)
{
    return Msg(number).split(u'\n');
}

QStringList Items(const QListWidget& list)
{
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items.append(list.item(i)->text());
    return items;
}

// Widgets hold QString while the storage code takes UTF-8, so list contents pass through here on
// their way to JobSettings and to the checks.
std::vector<std::string> ToStrings(const QStringList& items)
{
    std::vector<std::string> result;
    result.reserve(static_cast<std::size_t>(items.size()));
    for (const QString& item : items)
        result.push_back(ToUtf8(item));
    return result;
}

// Replaces the rows instead of adding to them, so loading a job leaves none of the rows that were
// there before.
void SetItems(QListWidget& list, const std::vector<std::string>& items)
{
    list.clear();
    for (const std::string& item : items)
        list.addItem(FromUtf8(item));
}

// The picture of a direction: arrows between a PC and a device.
QIcon DirectionPicture(int direction)
{
    QPixmap pixmap(32, 16);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::darkBlue, 2));
    painter.drawLine(6, 8, 26, 8);
    // Direction 0 passes both tests and gets two arrow heads, 1 gets just the right-hand head and
    // 2 just the left-hand one.
    if (direction != 2) {
        painter.drawLine(26, 8, 21, 4);
        painter.drawLine(26, 8, 21, 12);
    }
    if (direction != 1) {
        painter.drawLine(6, 8, 11, 4);
        painter.drawLine(6, 8, 11, 12);
    }
    return QIcon(pixmap);
}

QPushButton* SmallButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    // The width follows the caption in the button's own font plus 24 pixels, so "..", used for the
    // folder pickers, gives a much narrower button than a word does.
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(text) + 24);
    return button;
}

// A list box with its Add, Edit and Delete buttons right-aligned below it.
QWidget* ListWithButtons(QListWidget* list, QPushButton* add, QPushButton* edit,
                         QPushButton* remove, QWidget* parent)
{
    // The list and the buttons arrive with another parent. Putting them into this box's layouts
    // makes them children of the box, which then owns them.
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(kButtonGap);
    buttons->addStretch();
    buttons->addWidget(add);
    buttons->addWidget(edit);
    buttons->addWidget(remove);
    layout->addLayout(buttons);
    return box;
}

// A label that names its input for screen readers and moves the focus to it.
QLabel* BuddyLabel(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

// A button whose caption ("..") says nothing: its name is read and shown as its tip.
void NameButton(QPushButton& button, const QString& name)
{
    button.setAccessibleName(name);
    button.setToolTip(name);
}

} // namespace

// rapi and varnock may be null: without the first no device folder can be picked, without the
// second the convert tab stays disabled. BuildUi has to come first because the calls after it use
// the widgets it creates. The picture is set for timing 0, the button BuildUi checks.
TJobForm::TJobForm(DialogPrompts& prompts, device::TRapiFunc* rapi,
                   engine::TVarnockControl* varnock, QWidget* parent)
    : QDialog(parent), m_prompts(prompts), m_rapi(rapi), m_varnock(varnock)
{
    BuildUi();
    KeepDialogLook(*this);
    m_tabs->setCurrentIndex(kTabMain);
    UpdateTimingPicture(0);
}

TJobForm::~TJobForm() = default;

void TJobForm::BuildUi()
{
    setWindowTitle(Msg(kMsgAddJob));

    m_tabs = new QTabWidget(this);

    // Main.
    auto* mainTab = new QWidget;
    auto* mainLayout = new QGridLayout(mainTab);
    mainLayout->setContentsMargins(kEdgeMargin, kEdgeMargin, kEdgeMargin, kEdgeMargin);
    m_edName = new QLineEdit(mainTab);
    m_edName->setObjectName(QStringLiteral("edName"));
    m_edPCFolder = new QLineEdit(mainTab);
    m_edPCFolder->setObjectName(QStringLiteral("edPCFolder"));
    m_btGetPCFolder = SmallButton(QStringLiteral(".."), mainTab);
    m_btGetPCFolder->setObjectName(QStringLiteral("btGetPCFolder"));
    NameButton(*m_btGetPCFolder, tr("Choose the PC folder"));
    m_edMobileFolder = new QLineEdit(mainTab);
    m_edMobileFolder->setObjectName(QStringLiteral("edMobileFolder"));
    m_btGetCeFolder = SmallButton(QStringLiteral(".."), mainTab);
    m_btGetCeFolder->setObjectName(QStringLiteral("btGetCeFolder"));
    NameButton(*m_btGetCeFolder, tr("Choose the device folder"));
    m_lbTargetFiles = new QListWidget(mainTab);
    m_lbTargetFiles->setObjectName(QStringLiteral("lbTargetFiles"));
    m_lbTargetFiles->addItems({QStringLiteral("*.*"), QStringLiteral("*")});
    auto* btAddTargetFile = SmallButton(tr("추가"), mainTab);
    auto* btEditTargetFiles = SmallButton(tr("편집"), mainTab);
    auto* btDeleteTargeFile = SmallButton(tr("삭제"), mainTab);
    m_cbRetrieveSubdir = new QCheckBox(tr("서브 폴더 회복"), mainTab);
    m_cbRetrieveSubdir->setObjectName(QStringLiteral("cbRetrieveSubdir"));
    m_cbRetrieveSubdir->setChecked(true);
    mainLayout->addWidget(BuddyLabel(tr("작업 이름"), m_edName, mainTab), 0, 0, 1, 2);
    mainLayout->addWidget(m_edName, 1, 0);
    mainLayout->addWidget(BuddyLabel(tr("PC 폴더"), m_edPCFolder, mainTab), 2, 0, 1, 2);
    mainLayout->addWidget(m_edPCFolder, 3, 0);
    mainLayout->addWidget(m_btGetPCFolder, 3, 1);
    mainLayout->addWidget(BuddyLabel(tr("PDA 폴더"), m_edMobileFolder, mainTab), 4, 0, 1, 2);
    mainLayout->addWidget(m_edMobileFolder, 5, 0);
    mainLayout->addWidget(m_btGetCeFolder, 5, 1);
    mainLayout->addWidget(BuddyLabel(tr("대상파일 (Can use Wild Card)"), m_lbTargetFiles, mainTab),
                          6, 0, 1, 2);
    mainLayout->addWidget(ListWithButtons(m_lbTargetFiles, btAddTargetFile, btEditTargetFiles,
                                          btDeleteTargeFile, mainTab),
                          7, 0, 1, 2);
    mainLayout->addWidget(m_cbRetrieveSubdir, 8, 0, 1, 2);
    mainLayout->setRowStretch(7, 1);
    m_tabs->addTab(mainTab, tr("메인"));

    // Action.
    auto* actionTab = new QWidget;
    auto* actionLayout = new QVBoxLayout(actionTab);
    actionLayout->setContentsMargins(kEdgeMargin, kEdgeMargin, kEdgeMargin, kEdgeMargin);
    m_cbPath = new QComboBox(actionTab);
    m_cbPath->setObjectName(QStringLiteral("cbPath"));
    actionLayout->addWidget(BuddyLabel(tr("Path Type"), m_cbPath, actionTab));
    m_cbPath->setIconSize(QSize(32, 16));
    const QStringList directions = Lines(kMsgDirections);
    for (int i = 0; i < 3; ++i)
        m_cbPath->addItem(DirectionPicture(i), directions.value(i));
    actionLayout->addWidget(m_cbPath);
    m_gbOnewayStyle = new controls::TEnableGroupBox(tr(" 한 방향 "), actionTab);
    m_gbOnewayStyle->setObjectName(QStringLiteral("gbOnewayStyle"));
    auto* onewayLayout = new QVBoxLayout(m_gbOnewayStyle);
    m_rbDefault = new QRadioButton(Msg(kMsgSyncMode), m_gbOnewayStyle);
    m_rbCopyMode = new QRadioButton(Msg(kMsgCopyMode), m_gbOnewayStyle);
    m_rbMoveMode = new QRadioButton(Msg(kMsgMoveMode), m_gbOnewayStyle);
    m_rbDefault->setChecked(true);
    onewayLayout->addWidget(m_rbDefault);
    onewayLayout->addWidget(m_rbCopyMode);
    onewayLayout->addWidget(m_rbMoveMode);
    actionLayout->addWidget(m_gbOnewayStyle);
    auto* timingRow = new QHBoxLayout;
    m_rgSyncTiming = new QGroupBox(Msg(kMsgTimingCaption), actionTab);
    m_rgSyncTiming->setObjectName(QStringLiteral("rgSyncTiming"));
    auto* timingLayout = new QVBoxLayout(m_rgSyncTiming);
    m_timingGroup = new QButtonGroup(this);
    const QStringList timings = Lines(kMsgTimingItems);
    for (int i = 0; i < 3; ++i) {
        auto* button = new QRadioButton(timings.value(i), m_rgSyncTiming);
        m_timingGroup->addButton(button, i);
        timingLayout->addWidget(button);
    }
    m_timingGroup->button(0)->setChecked(true);
    m_image1 = new QLabel(actionTab);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setFixedSize(48, 48);
    timingRow->addWidget(m_rgSyncTiming, 1);
    timingRow->addWidget(m_image1);
    actionLayout->addLayout(timingRow);
    m_cbDialog =
        new QCheckBox(tr("A dialog window is necessary immediately before execution. "), actionTab);
    m_cbDialog->setObjectName(QStringLiteral("cbDialog"));
    actionLayout->addWidget(m_cbDialog);
    actionLayout->addStretch();
    m_tabs->addTab(actionTab, tr("적용"));

    // Exceptions.
    auto* exceptTab = new QWidget;
    auto* exceptLayout = new QVBoxLayout(exceptTab);
    auto* fileGroup = new QGroupBox(tr(" 예외시킬 파일 (Can use Wildcard.) "), exceptTab);
    m_lbException = new QListWidget(fileGroup);
    m_lbException->setObjectName(QStringLiteral("lbException"));
    m_lbException->setAccessibleName(fileGroup->title().trimmed());
    auto* btAddExceptFile = SmallButton(tr("추가"), fileGroup);
    auto* btEditExceptFile = SmallButton(tr("편집"), fileGroup);
    auto* btDeleteExceptFile = SmallButton(tr("삭제"), fileGroup);
    (new QVBoxLayout(fileGroup))
        ->addWidget(ListWithButtons(m_lbException, btAddExceptFile, btEditExceptFile,
                                    btDeleteExceptFile, fileGroup));
    auto* dirGroup = new QGroupBox(tr(" 예외 폴더 (Cannot  use Wildcard.) "), exceptTab);
    m_lbExceptFolder = new QListWidget(dirGroup);
    m_lbExceptFolder->setObjectName(QStringLiteral("lbExceptFolder"));
    m_lbExceptFolder->setAccessibleName(dirGroup->title().trimmed());
    auto* btAddExceptDir = SmallButton(tr("추가"), dirGroup);
    auto* btEdtiExceptDir = SmallButton(tr("편집"), dirGroup);
    auto* btDeleteExceptDir = SmallButton(tr("삭제"), dirGroup);
    (new QVBoxLayout(dirGroup))
        ->addWidget(ListWithButtons(m_lbExceptFolder, btAddExceptDir, btEdtiExceptDir,
                                    btDeleteExceptDir, dirGroup));
    exceptLayout->addWidget(fileGroup);
    exceptLayout->addWidget(dirGroup);
    m_tabs->addTab(exceptTab, tr("예외"));

    // Deleting Files.
    auto* deleteTab = new QWidget;
    auto* deleteLayout = new QVBoxLayout(deleteTab);
    deleteLayout->setContentsMargins(kEdgeMargin, kEdgeMargin, kEdgeMargin, kEdgeMargin);
    deleteLayout->addWidget(new QLabel(tr("When deleting file,  it move to ..."), deleteTab));
    auto* pcGroup = new QGroupBox(tr(" PC 파일 "), deleteTab);
    m_cbPCRecycle = new QCheckBox(tr("Put into Recycle Bin."), pcGroup);
    m_cbPCRecycle->setObjectName(QStringLiteral("cbPCRecycle"));
    m_cbPCRecycle->setChecked(true);
    (new QVBoxLayout(pcGroup))->addWidget(m_cbPCRecycle);
    auto* ceGroup = new QGroupBox(tr(" PDA 파일 "), deleteTab);
    m_cbCeRecycle = new QCheckBox(tr("Put into the specified folder."), ceGroup);
    m_cbCeRecycle->setObjectName(QStringLiteral("cbCeRecycle"));
    m_edVertialRecycleFolder = new QLineEdit(ceGroup);
    m_edVertialRecycleFolder->setObjectName(QStringLiteral("edVertialRecycleFolder"));
    m_edVertialRecycleFolder->setEnabled(false);
    m_edVertialRecycleFolder->setAccessibleName(tr("Recycle folder on the device"));
    m_btGetCeFolder2 = SmallButton(QStringLiteral(".."), ceGroup);
    m_btGetCeFolder2->setObjectName(QStringLiteral("btGetCeFolder2"));
    m_btGetCeFolder2->setEnabled(false);
    NameButton(*m_btGetCeFolder2, tr("Choose the recycle folder on the device"));
    auto* ceLayout = new QGridLayout(ceGroup);
    ceLayout->addWidget(m_cbCeRecycle, 0, 0, 1, 2);
    ceLayout->addWidget(m_edVertialRecycleFolder, 1, 0);
    ceLayout->addWidget(m_btGetCeFolder2, 1, 1);
    deleteLayout->addWidget(pcGroup);
    deleteLayout->addWidget(ceGroup);
    deleteLayout->addStretch();
    m_tabs->addTab(deleteTab, tr("Deleting Files"));

    // Convert.
    auto* convertTab = new QWidget;
    auto* convertLayout = new QVBoxLayout(convertTab);
    m_cbUseFilter1 = new QCheckBox(tr("Use of conversion"), convertTab);
    m_cbUseFilter1->setObjectName(QStringLiteral("cbUseFilter1"));
    m_convertPanel = new controls::TEnableGroupBox(convertTab);
    m_convertPanel->setFlat(true);
    m_filterView1 = new ConvertListView(m_convertPanel);
    m_filterView1->setAccessibleName(tr("Conversion per file type"));
    m_btEdit1 = SmallButton(tr("편집"), m_convertPanel);
    m_btEdit1->setObjectName(QStringLiteral("btEdit1"));
    m_cbControlMessage =
        new QCheckBox(tr("Control filter message as much as possible."), m_convertPanel);
    m_cbControlMessage->setObjectName(QStringLiteral("cbControlMessage"));
    auto* panelLayout = new QVBoxLayout(m_convertPanel);
    panelLayout->setSpacing(kButtonGap);
    panelLayout->addWidget(m_filterView1, 7);
    panelLayout->addWidget(m_btEdit1, 0, Qt::AlignRight);
    panelLayout->addWidget(m_cbControlMessage);
    panelLayout->addStretch(3);
    convertLayout->addWidget(m_cbUseFilter1);
    convertLayout->addWidget(m_convertPanel, 1);
    m_tabs->addTab(convertTab, tr("전환"));
    m_convertPanel->SetEnabled(false);
    m_tabs->setTabEnabled(kTabConvert, m_varnock != nullptr);
    SetConvertColumns();

    m_btOk = new QPushButton(tr("확인"), this);
    m_btOk->setObjectName(QStringLiteral("btOk"));
    m_btOk->setDefault(true);
    m_btCancel = new QPushButton(tr("취소"), this);
    m_btCancel->setObjectName(QStringLiteral("btCancel"));
    m_btJobHelp = new QPushButton(tr("도움말"), this);
    m_btJobHelp->setObjectName(QStringLiteral("btJobHelp"));
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(kButtonGap);
    bottom->addWidget(m_btJobHelp);
    bottom->addStretch();
    bottom->addWidget(m_btOk);
    bottom->addWidget(m_btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(bottom);
    resize(460, 520);

    m_filterForm = new TFilterForm(this);

    connect(m_btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btJobHelp, &QPushButton::clicked, this, &TJobForm::ShowHelp);
    connect(m_btGetPCFolder, &QPushButton::clicked, this, &TJobForm::GetPcFolder);
    connect(m_btGetCeFolder, &QPushButton::clicked, this, &TJobForm::GetCeFolder);
    connect(m_btGetCeFolder2, &QPushButton::clicked, this, &TJobForm::GetCeRecycleFolder);
    connect(btAddTargetFile, &QPushButton::clicked, this, &TJobForm::AddTargetFile);
    connect(btEditTargetFiles, &QPushButton::clicked, this, &TJobForm::EditTargetFile);
    connect(btDeleteTargeFile, &QPushButton::clicked, this, &TJobForm::DeleteTargetFile);
    connect(btAddExceptFile, &QPushButton::clicked, this, &TJobForm::AddExceptFile);
    connect(btEditExceptFile, &QPushButton::clicked, this, &TJobForm::EditExceptFile);
    connect(btDeleteExceptFile, &QPushButton::clicked, this, &TJobForm::DeleteExceptFile);
    connect(btAddExceptDir, &QPushButton::clicked, this, &TJobForm::AddExceptDir);
    connect(btEdtiExceptDir, &QPushButton::clicked, this, &TJobForm::EditExceptDir);
    connect(btDeleteExceptDir, &QPushButton::clicked, this, &TJobForm::DeleteExceptDir);
    connect(m_cbPath, &QComboBox::activated, this, &TJobForm::ChooseDirection);
    connect(m_timingGroup, &QButtonGroup::idClicked, this, &TJobForm::TimingClicked);
    connect(m_cbCeRecycle, &QCheckBox::clicked, this, &TJobForm::CeRecycleClicked);
    connect(m_cbUseFilter1, &QCheckBox::clicked, this, &TJobForm::UseFilterClicked);
    connect(m_btEdit1, &QPushButton::clicked, this, &TJobForm::OpenFilterChoices);
    connect(m_filterView1, &QTreeWidget::itemDoubleClicked, this, &TJobForm::OpenFilterChoices);
    connect(m_filterForm, &TFilterForm::Closed, this, &TJobForm::ApplyFilterChoice);
}

// Has to be set before a job is loaded, checked or saved, because the path of the job file and the
// test for a taken name are both built on this folder.
void TJobForm::SetDeviceFolder(const std::string& folder)
{
    m_deviceFolder = folder;
}

// Tells the form whether the periodical check is on. With it off, TimingClicked informs the user
// about timings that depend on it.
void TJobForm::SetPeriodicalCheck(bool on)
{
    m_periodicalCheck = on;
}

// The handler receives a help topic number. It may stay unset, in which case the help button does
// nothing.
void TJobForm::SetHelpHandler(std::function<void(int)> openHelp)
{
    m_openHelp = std::move(openHelp);
}

void TJobForm::SetPlace(int x, int y)
{
    QPoint place = PullInside(QRect(QPoint(x, y), frameGeometry().size()), DesktopRect());
    if (place.x() < 1)
        place.setX(kOffscreenEdge);
    if (place.y() < 1)
        place.setY(kOffscreenEdge);
    setGeometry(QRect(place, size()));
}

QGroupBox* TJobForm::OnewayGroup() const
{
    return m_gbOnewayStyle;
}

// Gives null for a number other than 0 to 2, as the group has no button with that id.
QRadioButton* TJobForm::TimingButton(int timing) const
{
    return qobject_cast<QRadioButton*>(m_timingGroup->button(timing));
}

QWidget* TJobForm::ConvertPanel() const
{
    return m_convertPanel;
}

QTreeWidget* TJobForm::ConvertView() const
{
    return m_filterView1;
}

std::string TJobForm::JobFilePath(const std::string& name) const
{
    return storage::JobFilePath(m_deviceFolder, name);
}

// Each call builds a new IniFile object that belongs to the caller, so two callers do not share
// one.
std::unique_ptr<storage::IniFile> TJobForm::JobFile(const std::string& name) const
{
    return std::make_unique<storage::IniFile>(JobFilePath(name));
}

// A missing connection object counts as not connected, so callers that get true may use m_rapi
// without a null test of their own.
bool TJobForm::DeviceConnected() const
{
    return m_rapi != nullptr && m_rapi->Connected();
}

// --- Preparing -----------------------------------------------------------------------------

void TJobForm::PrepareNewJob(int jobIndex)
{
    // Puts the form into the state of an empty job. Edit mode is off and the original name is
    // empty, so CheckInput treats whatever name is typed as new and SaveJob creates the file under
    // it.
    m_edName->clear();
    m_edPCFolder->clear();
    m_edMobileFolder->clear();
    m_lbException->clear();
    setWindowTitle(Msg(kMsgAddJob));
    // Marks the timing as set by the program. SetTiming does not warn in any case; the flag covers
    // a TimingClicked that comes before the dialog is shown.
    m_timingPreset = true;
    SetTiming(storage::kTimingEveryCheck);
    m_editMode = false;
    m_originalName.clear();
    // The job name and the filter tick must be cleared before ChooseDirection below. Otherwise it
    // would apply the stored filters of the job that was loaded before.
    m_filtersJob.clear();
    m_storedFilters = {};
    m_cbUseFilter1->setChecked(false);
    ChooseDirection(storage::kPathBoth);
    // Not used by the form itself: SaveJob writes it back as the job's Index.
    m_jobIndex = jobIndex;
    m_tabs->setCurrentIndex(kTabMain);
    m_rbDefault->setChecked(true);
    m_cbDialog->setChecked(false);
    m_tabs->setTabEnabled(kTabConvert, m_varnock != nullptr);
    if (m_varnock != nullptr) {
        m_cbUseFilter1->setChecked(false);
        m_convertPanel->SetEnabled(false);
        m_cbControlMessage->setChecked(false);
        BuildConvertList(storage::kPathBoth, false);
        ShowConvertList();
    }
}

// Loads the job and then switches to edit mode, which makes CheckInput rename the existing files
// when the name changes and lets SaveJob keep the old spelling when just the letter case differs.
void TJobForm::PrepareEditJob(const std::string& name, int jobIndex)
{
    LoadJob(name);
    m_tabs->setCurrentIndex(kTabMain);
    m_jobIndex = jobIndex;
    m_editMode = true;
}

// Reads the job's file into a JobSettings and spreads that over the widgets. It leaves the enabled
// state of the one-way group and of the recycle folder alone; showEvent sets those from the loaded
// values.
void TJobForm::LoadJob(const std::string& name)
{
    m_edName->setText(FromUtf8(name));
    m_originalName = name;
    // ApplyStoredFilters, called at the end, finds the file through this name.
    m_filtersJob = name;
    const std::unique_ptr<storage::IniFile> file = JobFile(name);

    storage::JobSettings settings;
    // The present rows go in as starting values, so a list the load does not set keeps what the
    // form shows. Exceptions and the other fields start from the defaults of JobSettings.
    settings.TargetFile = ToStrings(Items(*m_lbTargetFiles));
    settings.ExceptDir = ToStrings(Items(*m_lbExceptFolder));
    storage::LoadJobSettings(*file, storage::JobDefaults::Editor, settings);
    // Kept apart from the widgets so that SaveJob can write the conversion settings back unchanged
    // when the component is missing and the convert tab was not filled.
    m_storedFilters.UseFilter = settings.UseFilter;
    m_storedFilters.ControlFilterMessage = settings.ControlFilterMessage;
    m_storedFilters.Filters = settings.Filters;

    m_edPCFolder->setText(FromUtf8(settings.PCFolder));
    m_edMobileFolder->setText(FromUtf8(settings.CeFolder));
    SetItems(*m_lbTargetFiles, settings.TargetFile);
    SetItems(*m_lbException, settings.Exceptions);
    SetItems(*m_lbExceptFolder, settings.ExceptDir);

    m_timingPreset = true;
    SetTiming(settings.SyncTiming);

    setWindowTitle(Msg(kMsgEditJob) + QStringLiteral(" - ") + FromUtf8(name));
    // Setting the index does not emit activated, so ChooseDirection does not run and the column
    // titles have to be renewed by hand. The convert list follows further down.
    m_cbPath->setCurrentIndex(settings.Path);
    SetConvertColumns();

    switch (settings.OnewayMode) {
    case storage::kOnewayCopy:
        m_rbCopyMode->setChecked(true);
        break;
    case storage::kOnewayMove:
        m_rbMoveMode->setChecked(true);
        break;
    // The plain sync mode and an unknown stored number both land here, so one of the three buttons
    // ends up checked for whatever the file holds.
    default:
        m_rbDefault->setChecked(true);
        break;
    }

    m_cbDialog->setChecked(settings.DialogImmediatelyBefore);
    m_cbRetrieveSubdir->setChecked(settings.RetrieveSubdir);
    m_cbPCRecycle->setChecked(settings.PCRecycle);
    m_cbCeRecycle->setChecked(settings.CeRecycle);
    // With recycling off the field stays empty, even if the job's file names a folder. SaveJob
    // reads the folder from this field.
    m_edVertialRecycleFolder->setText(settings.CeRecycle ? FromUtf8(settings.CeRecycleFolder)
                                                         : QString());

    m_tabs->setTabEnabled(kTabConvert, m_varnock != nullptr);
    if (m_varnock != nullptr) {
        m_cbUseFilter1->setChecked(settings.UseFilter);
        m_convertPanel->SetEnabled(settings.UseFilter);
        m_cbControlMessage->setChecked(settings.ControlFilterMessage);
        // The order counts: the list is built without preset defaults, the stored choices are laid
        // over it, and the rows are drawn last from the finished list.
        BuildConvertList(settings.Path, false);
        ApplyStoredFilters(settings.Path);
        ShowConvertList();
    }
}

void TJobForm::showEvent(QShowEvent* event)
{
    // Runs at every showing, after one of the preparing methods. From here on a click on a timing
    // is the user's own and may bring up the message about the periodical check.
    QDialog::showEvent(event);
    m_gbOnewayStyle->SetEnabled(Direction() != storage::kPathBoth);
    m_timingPreset = false;
    m_btGetCeFolder2->setEnabled(m_cbCeRecycle->isChecked());
    m_edVertialRecycleFolder->setEnabled(m_cbCeRecycle->isChecked());
}

// --- Enabling rules and the timing warning -------------------------------------------------

void TJobForm::ChooseDirection(int direction)
{
    // A value outside the three directions falls back to both ways, so the index set below is a
    // row that exists.
    if (direction < 0 || direction > 2)
        direction = storage::kPathBoth;
    m_cbPath->setCurrentIndex(direction);
    SetConvertColumns();
    m_gbOnewayStyle->SetEnabled(direction != storage::kPathBoth);
    if (m_varnock == nullptr)
        return;
    // Choices made in the pick list do not survive a change of direction.
    BuildConvertList(direction, direction != storage::kPathBoth);
    // The list has just been rebuilt, with defaults preset for the one-way directions. While
    // conversion is ticked, the choices stored in the job's file are then applied for the new
    // direction; unticked, the list stays as built.
    m_convertPanel->SetEnabled(m_cbUseFilter1->isChecked());
    if (m_cbUseFilter1->isChecked())
        ApplyStoredFilters(direction);
    ShowConvertList();
}

// Does in code what a user's click does, message included. setChecked does not emit idClicked, so
// the handler is called directly. SetTiming is the silent counterpart.
void TJobForm::ChooseTiming(int timing)
{
    if (QAbstractButton* button = m_timingGroup->button(timing))
        button->setChecked(true);
    TimingClicked(timing);
}

// Selects a timing without the message that ChooseTiming can bring up, for values that come from a
// job or a default. For an unknown number neither the button nor the picture changes.
void TJobForm::SetTiming(int timing)
{
    if (QAbstractButton* button = m_timingGroup->button(timing))
        button->setChecked(true);
    UpdateTimingPicture(timing);
}

void TJobForm::TimingClicked(int timing)
{
    UpdateTimingPicture(timing);
    // Two of the timings depend on the periodical check, so choosing one while it is off shows a
    // message. It informs and nothing more: the chosen button stays checked. The third timing
    // passes silently.
    if (!m_timingPreset && !m_periodicalCheck &&
        (timing == storage::kTimingEveryCheck || timing == storage::kTimingFirstRunOnly)) {
        m_prompts.Message(this, tr("Information"), Msg(kMsgTimingNeedsAutoSync),
                          PromptIcon::Information);
    }
    // The flag covers a single click at most; the next one can bring up the message.
    m_timingPreset = false;
}

void TJobForm::UpdateTimingPicture(int timing)
{
    // Indexed by the timing, so the order has to follow the button ids. The range test below keeps
    // other numbers from reading past the end.
    static constexpr QStyle::StandardPixmap kPictures[] = {
        QStyle::SP_BrowserReload, QStyle::SP_MediaSeekForward, QStyle::SP_MediaPause};
    if (timing < 0 || timing > 2)
        return;
    m_image1->setPixmap(style()->standardIcon(kPictures[timing]).pixmap(32));
    // The pixmap does not tell which timing it stands for; the property does.
    m_image1->setProperty("timing", timing);
}

// Changes the enabled state alone. The folder text survives unticking and is there again when the
// box is ticked once more.
void TJobForm::CeRecycleClicked()
{
    const bool on = m_cbCeRecycle->isChecked();
    m_edVertialRecycleFolder->setEnabled(on);
    m_btGetCeFolder2->setEnabled(on);
}

// Greys the panel or brings it back without touching the list. The stored filters are read when a
// job is loaded or the direction changes, not here.
void TJobForm::UseFilterClicked()
{
    m_convertPanel->SetEnabled(m_cbUseFilter1->isChecked());
}

// --- Read back ------------------------------------------------------------------------------

std::string TJobForm::JobName() const
{
    // After a successful save this is the name the job was stored under, which can differ from the
    // field: a job "Photos" retyped as "photos" keeps its file and is reported as "Photos".
    return m_savedName.empty() ? ToUtf8(m_edName->text()) : m_savedName;
}

// checkedId is -1 when no button is checked; that counts as the timing for every check.
int32_t TJobForm::SyncTiming() const
{
    const int timing = m_timingGroup->checkedId();
    return timing < 0 ? storage::kTimingEveryCheck : timing;
}

// An empty combo selection has index -1 and is read as both ways, so callers get a usable
// direction even then.
int32_t TJobForm::Direction() const
{
    const int direction = m_cbPath->currentIndex();
    return direction < 0 ? storage::kPathBoth : direction;
}

// Reads the buttons whether or not the group is enabled, so a two-way job is also saved with a
// one-way mode.
int32_t TJobForm::OnewayMode() const
{
    if (m_rbCopyMode->isChecked())
        return storage::kOnewayCopy;
    if (m_rbMoveMode->isChecked())
        return storage::kOnewayMove;
    return storage::kOnewaySync;
}

// --- OK -------------------------------------------------------------------------------------

void TJobForm::done(int result)
{
    m_filterForm->hide();
    if (result == QDialog::Accepted && (!CheckInput() || !PcFolderReady() || !SaveJob()))
        return;
    QDialog::done(result);
}

bool TJobForm::CheckInput()
{
    const auto refuse = [this](const QString& text) {
        m_prompts.Message(this, QString(), text, PromptIcon::None);
        return false;
    };
    const std::string name = ToUtf8(m_edName->text());
    if (name.empty())
        return refuse(Msg(kMsgNameEmpty));
    const bool renamed = !m_editMode || !storage::SameJobName(name, m_originalName);
    if (renamed) {
        const int32_t refused =
            storage::CheckJobName(m_deviceFolder, name, m_editMode ? m_originalName : "");
        if (refused == kMsgNameExists)
            return refuse(QStringLiteral("'") + FromUtf8(name) + QStringLiteral("' ") +
                          Msg(kMsgNameExists));
        if (refused != 0)
            return refuse(Msg(refused));
    }
    if (m_edPCFolder->text().isEmpty())
        return refuse(FormatMsg(kMsgFolderMissing, {QStringLiteral("PC")}));
    if (m_edMobileFolder->text().isEmpty())
        return refuse(FormatMsg(kMsgFolderMissing, {QStringLiteral("CE")}));
    // The device refuses such names; the folder browser says so with the same message.
    if (!common::DeviceCanHoldPath(ToUtf8(m_edMobileFolder->text())) ||
        (m_cbCeRecycle->isChecked() && !m_edVertialRecycleFolder->text().isEmpty() &&
         !common::DeviceCanHoldPath(ToUtf8(m_edVertialRecycleFolder->text()))))
        return refuse(Msg(kMsgInvalidFilename));
    for (const QString& pattern : Items(*m_lbTargetFiles)) {
        if (pattern.contains(u'\\'))
            return refuse(Msg(kMsgInvalidFilename));
    }
    if (m_varnock != nullptr && m_cbUseFilter1->isChecked() && Direction() == 0) {
        const std::string clash =
            AmbiguousDeviceExt(m_convertList, ToStrings(Items(*m_lbTargetFiles)));
        if (!clash.empty())
            return refuse(FormatMsg(kMsgAmbiguousConversion, {FromUtf8(clash), FromUtf8(clash)}));
    }
    // A longer value is read back cut, and the job would then run on another folder or none.
    if (const QString tooLong = FirstEntryTooLongToStore(); !tooLong.isEmpty()) {
        const QString shown = tooLong.size() > kShownEntryChars
                                  ? tooLong.left(kShownEntryChars) + QStringLiteral("...")
                                  : tooLong;
        return refuse(FormatMsg(kMsgTooLongToStore, {shown}));
    }
    return true;
}

bool TJobForm::PcFolderReady()
{
    const QString folder = m_edPCFolder->text();
    if (QFileInfo(folder).isDir())
        return true;
    if (m_prompts.Message(this, tr("Information"),
                          tr("The folder %1 does not exist. Create it?").arg(folder),
                          PromptIcon::Question, PromptButtons::OkCancel) != PromptAnswer::Ok)
        return false;
    if (QFileInfo(folder).isAbsolute() && QDir().mkpath(folder))
        return true;
    m_prompts.Message(this, tr("Error"), tr("The folder %1 could not be created.").arg(folder),
                      PromptIcon::Error);
    return false;
}

// Gives the first entry that would not be stored in full, or an empty string when they all fit.
// The device folder is tested in the form it is stored in, not as typed, so the message may show
// it in that form.
QString TJobForm::FirstEntryTooLongToStore() const
{
    QStringList entries{m_edPCFolder->text(),
                        FromUtf8(storage::CeFolderToStored(ToUtf8(m_edMobileFolder->text())))};
    // The recycle folder counts while its box is ticked; otherwise the field is disabled and the
    // user could not shorten it.
    if (m_cbCeRecycle->isChecked())
        entries.append(m_edVertialRecycleFolder->text());
    entries += Items(*m_lbTargetFiles);
    entries += Items(*m_lbException);
    entries += Items(*m_lbExceptFolder);
    for (const QString& entry : entries) {
        if (!storage::StoresWhole(ToUtf8(entry)))
            return entry;
    }
    return {};
}

bool TJobForm::SaveJob()
{
    // A name that differs only in letter case is the same job: it stays in its file.
    std::string name = ToUtf8(m_edName->text());
    if (m_editMode && storage::SameJobName(name, m_originalName))
        name = m_originalName;

    storage::JobSettings settings;
    settings.PCFolder = ToUtf8(m_edPCFolder->text());
    settings.CeFolder = ToUtf8(m_edMobileFolder->text());
    settings.TargetFile = ToStrings(Items(*m_lbTargetFiles));
    settings.Exceptions = ToStrings(Items(*m_lbException));
    settings.ExceptDir = ToStrings(Items(*m_lbExceptFolder));
    settings.SyncTiming = SyncTiming();
    settings.Path = Direction();
    settings.OnewayMode = OnewayMode();
    settings.RetrieveSubdir = m_cbRetrieveSubdir->isChecked();
    settings.Index = m_jobIndex;
    settings.PCRecycle = m_cbPCRecycle->isChecked();
    settings.CeRecycle = m_cbCeRecycle->isChecked();
    settings.CeRecycleFolder = ToUtf8(m_edVertialRecycleFolder->text());
    settings.DialogImmediatelyBefore = m_cbDialog->isChecked();
    if (m_varnock != nullptr) {
        settings.UseFilter = m_cbUseFilter1->isChecked();
        settings.ControlFilterMessage = m_cbControlMessage->isChecked();
        if (settings.UseFilter)
            settings.Filters = FiltersToEntries();
    } else {
        // Without the component the tab shows nothing; what the job holds stays as it was.
        settings.UseFilter = m_storedFilters.UseFilter;
        settings.ControlFilterMessage = m_storedFilters.ControlFilterMessage;
        settings.Filters = m_storedFilters.Filters;
    }

    // A renamed job moves its files first, so that its record and status go with it; a save
    // that fails then moves them back: the job is renamed and saved, or left as it was.
    const bool renamed = m_editMode && !storage::SameJobName(name, m_originalName);
    if (renamed && storage::RenameJobFiles(m_deviceFolder, m_originalName, name) !=
                       storage::RenameJobResult::Ok) {
        m_prompts.Message(this, QString(), Msg(kMsgRenameFailed), PromptIcon::None);
        return false;
    }
    try {
        storage::IniFile file(JobFilePath(name));
        storage::SaveJobSettings(file, settings);
    } catch (const storage::IniWriteError& error) {
        if (renamed)
            storage::RenameJobFiles(m_deviceFolder, name, m_originalName);
        m_prompts.Message(this, tr("Error"), FromUtf8(error.what()), PromptIcon::Error);
        return false;
    }
    m_savedName = name;
    m_originalName = name;
    m_filtersJob = name;
    return true;
}

// --- Lists of patterns and folders ----------------------------------------------------------

void TJobForm::AddLine(QListWidget* list, const QString& caption, OneLineMode mode)
{
    // The prompt starts empty. A cancelled or empty entry adds nothing, while a pattern that is
    // already in the list is added a second time.
    QString text;
    if (m_prompts.EditLine(this, caption, mode, text) && !text.isEmpty())
        list->addItem(text);
}

void TJobForm::EditLine(QListWidget* list, const QString& caption, OneLineMode mode)
{
    QListWidgetItem* item = list->currentItem();
    // A list can have a current row that is not selected; without this test the user would edit a
    // row that is not highlighted.
    if (item == nullptr || !item->isSelected())
        return;
    QString text = item->text();
    // Clearing the text does not remove the row: an empty answer leaves the old entry in place.
    if (m_prompts.EditLine(this, caption, mode, text) && !text.isEmpty())
        item->setText(text);
}

void TJobForm::AddTargetFile()
{
    AddLine(m_lbTargetFiles, tr("Target File"), OneLineMode::File);
}

void TJobForm::EditTargetFile()
{
    EditLine(m_lbTargetFiles, tr("Target File"), OneLineMode::File);
}

void TJobForm::DeleteTargetFile()
{
    // Deleting the item also takes its row out of the list widget. Without a selected row nothing
    // happens, and the last row may be deleted too.
    QListWidgetItem* item = m_lbTargetFiles->currentItem();
    if (item != nullptr && item->isSelected())
        delete item;
}

void TJobForm::AddExceptFile()
{
    AddLine(m_lbException, tr("Exceptive File"), OneLineMode::File);
}

void TJobForm::EditExceptFile()
{
    EditLine(m_lbException, tr("Exceptive File"), OneLineMode::File);
}

void TJobForm::DeleteExceptFile()
{
    QListWidgetItem* item = m_lbException->currentItem();
    if (item != nullptr && item->isSelected())
        delete item;
}

void TJobForm::AddExceptDir()
{
    // Excepted folders are kept relative to the job's folders, so both of these have to be known
    // before one can be picked.
    if (m_edPCFolder->text().isEmpty() || m_edMobileFolder->text().isEmpty()) {
        m_prompts.Message(this, tr("Information"), Msg(kMsgSetFoldersFirst),
                          PromptIcon::Information);
        return;
    }
    // A one-way job is asked for the folder on its source side: the PC for PC to device, the
    // device for the other way. A two-way job lets the user pick the side, and an answer that is
    // neither side ends the method further down.
    int side = Direction() == storage::kPathPcToCe ? kSelectPc
               : Direction() == storage::kPathCeToPc
                   ? kSelectCe
                   : m_prompts.AskFolderSide(this, DeviceConnected());
    // Takes off one closing backslash and drops what is left if it is a single character or
    // nothing. "\docs\" is added as "\docs", while "\" would mean the job's whole folder and is
    // ignored.
    const auto addFolder = [this](QString text) {
        if (text.endsWith(u'\\'))
            text.chop(1);
        if (text.size() > 1)
            m_lbExceptFolder->addItem(text);
    };

    if (side == kSelectPc) {
        const QString jobFolder = m_edPCFolder->text();
        QString chosen;
        if (!m_prompts.PickPcFolder(this, tr("PC 폴더"), jobFolder, jobFolder, chosen))
            return;
        // Both paths get a closing slash before they are compared. Without it "C:/Data2" would
        // pass as a folder below "C:/Data", and the job's folder would not equal itself when
        // written with and without the slash.
        const QString base = jobFolder.endsWith(u'/') ? jobFolder : jobFolder + u'/';
        const QString picked = chosen.endsWith(u'/') ? chosen : chosen + u'/';
        if (picked == base) {
            // The job's folder itself: the user types the folder below it.
            QString text = QStringLiteral("\\");
            if (m_prompts.EditLine(this, tr("Exceptive Dir"), OneLineMode::Folder, text))
                addFolder(text);
            return;
        }
        if (!picked.startsWith(base)) {
            m_prompts.Message(this, tr("Error"), Msg(kMsgInvalidDirectory), PromptIcon::Error);
            return;
        }
        // Relative folders are kept as the job's records are: with backslashes.
        QString relative = chosen.mid(base.size() - 1);
        // The cut starts at the slash that closes the base, so the result keeps a leading one.
        // With the job folder "C:/Data" the base has 8 characters, and "C:/Data/docs/old" gives
        // "/docs/old", stored as "\docs\old".
        relative.replace(u'/', u'\\');
        addFolder(relative);
        return;
    }
    if (side != kSelectCe)
        return;
    // BrowseDevice takes the connection by reference, so a null pointer has to be stopped here.
    if (m_rapi == nullptr) {
        m_prompts.Message(this, tr("Error"), Msg(kMsgNotConnected), PromptIcon::Error);
        return;
    }
    // The browser opens with the job's device folder as its root and nothing preselected.
    const std::string jobFolder = ToUtf8(m_edMobileFolder->text());
    std::string chosen;
    if (!m_prompts.BrowseDevice(this, *m_rapi, jobFolder, std::string(), chosen))
        return;
    QString relative = FromUtf8(chosen);
    const QString folder = FromUtf8(jobFolder);
    // Device paths do not depend on letter case, so a folder typed in other case than the device
    // reports still matches.
    bool inside = relative.startsWith(folder, Qt::CaseInsensitive);
    if (inside)
        relative = relative.mid(folder.size());
    // If the job's folder ends in a backslash, the cut takes it away: "\Sync\a" below "\Sync\"
    // leaves "a", which becomes "\a" again here.
    if (!relative.startsWith(u'\\'))
        relative.prepend(u'\\');
    // Picking the job's folder itself leaves an empty rest, which the step above turned into "\".
    // That is refused, unlike on the PC side, where the user is then asked to type a folder.
    if (!inside || relative == QStringLiteral("\\")) {
        m_prompts.Message(this, tr("Error"), Msg(kMsgInvalidDirectory), PromptIcon::Error);
        return;
    }
    m_lbExceptFolder->addItem(relative);
}

void TJobForm::EditExceptDir()
{
    QListWidgetItem* item = m_lbExceptFolder->currentItem();
    if (item == nullptr || !item->isSelected())
        return;
    QString text = item->text();
    if (!m_prompts.EditLine(this, tr("Exceptive Dir"), OneLineMode::Folder, text))
        return;
    // The same trimming as in AddExceptDir. A text that comes down to "\" or nothing leaves the
    // old entry unchanged.
    if (text.endsWith(u'\\'))
        text.chop(1);
    if (text.size() > 1)
        item->setText(text);
}

void TJobForm::DeleteExceptDir()
{
    QListWidgetItem* item = m_lbExceptFolder->currentItem();
    if (item != nullptr && item->isSelected())
        delete item;
}

// --- Folder pickers -------------------------------------------------------------------------

void TJobForm::GetPcFolder()
{
    const QString current = m_edPCFolder->text();
    // A folder that no longer exists is not offered as the preselection. The picker then starts
    // from the home folder alone.
    const QString preselect = !current.isEmpty() && QDir(current).exists() ? current : QString();
    QString chosen;
    if (m_prompts.PickPcFolder(this, tr("PC 폴더"), QDir::homePath(), preselect, chosen))
        m_edPCFolder->setText(chosen);
}

void TJobForm::GetCeFolder()
{
    if (!DeviceConnected()) {
        m_prompts.Message(this, tr("Error"), Msg(kMsgNotConnected), PromptIcon::Error);
        return;
    }
    std::string chosen;
    // The root "\" stands for the whole device, and the folder now in the field is preselected.
    // Cancelling leaves the field as it was.
    if (m_prompts.BrowseDevice(this, *m_rapi, "\\", ToUtf8(m_edMobileFolder->text()), chosen))
        m_edMobileFolder->setText(FromUtf8(chosen));
}

void TJobForm::GetCeRecycleFolder()
{
    if (m_rapi == nullptr) {
        m_prompts.Message(this, tr("Error"), Msg(kMsgNotConnected), PromptIcon::Error);
        return;
    }
    std::string chosen;
    // Browses the whole device without a preselection; the field changes when the user confirms a
    // folder.
    if (m_prompts.BrowseDevice(this, *m_rapi, "\\", std::string(), chosen))
        m_edVertialRecycleFolder->setText(FromUtf8(chosen));
}

void TJobForm::ShowHelp()
{
    const int tab = m_tabs->currentIndex();
    // The topic is found by the index of the open tab, so a new or moved tab needs the same change
    // in kJobHelpTopics. The tests cover an unset handler, no open tab and a tab without a topic.
    if (m_openHelp && tab >= 0 && tab < static_cast<int>(std::size(kJobHelpTopics)))
        m_openHelp(kJobHelpTopics[tab]);
}

// --- Convert tab ----------------------------------------------------------------------------

void TJobForm::SetConvertColumns()
{
    // The source side stands in the first column: for device to PC that is the device, in the
    // other cases the PC. Has to be called after each change of direction.
    if (Direction() == storage::kPathCeToPc)
        m_filterView1->setHeaderLabels({tr("CE File"), tr("PC File")});
    else
        m_filterView1->setHeaderLabels({tr("PC File"), tr("CE File")});
}

// Drops the previous choices and builds the rows for the direction; without the component the list
// stays empty. The dialogs:: prefix is needed because this method's name hides the free function.
// ShowConvertList has to follow, or the view no longer matches the list.
void TJobForm::BuildConvertList(int32_t direction, bool presetDefaults)
{
    m_convertList.clear();
    if (m_varnock != nullptr)
        m_convertList = dialogs::BuildConvertList(*m_varnock, direction, presetDefaults);
}

// Lays the choices stored in the job's file over m_convertList, which must already be built for
// the same direction. The file is read afresh, so unsaved choices play no part. A new job has no
// file name here and is left alone.
void TJobForm::ApplyStoredFilters(int32_t direction)
{
    if (m_varnock == nullptr || m_filtersJob.empty())
        return;
    const std::unique_ptr<storage::IniFile> file = JobFile(m_filtersJob);
    const storage::JobSettings stored =
        storage::LoadJobSettings(*file, storage::JobDefaults::Editor);
    dialogs::ApplyStoredFilters(*m_varnock, m_convertList, stored.Filters, direction,
                                [this](const QString& text) {
                                    m_prompts.Message(this, tr("Error"), text, PromptIcon::Error);
                                });
}

// Redraws the view with one row per entry, in list order. OpenFilterChoices and ApplyFilterChoice
// use a row's index as the index into m_convertList, so the view must not be sorted or filtered on
// its own. Clearing also loses the current row.
void TJobForm::ShowConvertList()
{
    m_filterView1->clear();
    const int32_t direction = Direction();
    for (const TConvertInfo& info : m_convertList) {
        auto* row = new QTreeWidgetItem(m_filterView1);
        m_filterView1->SetRow(row, info, direction, ConvertsNothing(info, direction));
    }
}

std::vector<std::string> TJobForm::FiltersToEntries() const
{
    return dialogs::FiltersToEntries(m_convertList);
}

void TJobForm::OpenFilterChoices()
{
    QTreeWidgetItem* row = m_filterView1->currentItem();
    if (m_varnock == nullptr || row == nullptr)
        return;
    const int index = m_filterView1->indexOfTopLevelItem(row);
    if (index < 0 || index >= static_cast<int>(m_convertList.size()))
        return;
    m_filterView1->scrollToItem(row);
    const int firstColumn = m_filterView1->columnWidth(0);
    // Scrolls sideways until 60 pixels of the second column show, since the pop-up is placed at
    // its left edge. With a view 200 wide and a first column of 180, 200 is less than 240, so the
    // bar is set to 40 and the second column starts at 140.
    if (m_filterView1->width() < firstColumn + 60)
        m_filterView1->horizontalScrollBar()->setValue(firstColumn - m_filterView1->width() + 60);

    m_filterForm->SetLineHeight(m_filterView1->visualItemRect(row).height());
    m_filterForm->OpenChoices(*m_varnock, m_convertList[static_cast<std::size_t>(index)],
                              Direction());
    // Row positions are relative to the visible part of the view, so the rectangle is taken after
    // both scroll steps. Taken earlier, it could put the pop-up beside the row.
    const QRect rowRect = m_filterView1->visualItemRect(row);
    const QPoint at =
        m_filterView1->viewport()->mapToGlobal(QPoint(rowRect.left() + firstColumn, rowRect.top()));
    m_filterForm->move(at);
    m_filterForm->show();
    m_filterForm->raise();
    m_filterForm->activateWindow();
}

// Runs when the pop-up reports Closed. A null choice means there is nothing to take over, and the
// row stays as it was.
void TJobForm::ApplyFilterChoice()
{
    QTreeWidgetItem* row = m_filterView1->currentItem();
    const TConvertInfo* choice = m_filterForm->SelectedChoice();
    if (row == nullptr || choice == nullptr)
        return;
    const int index = m_filterView1->indexOfTopLevelItem(row);
    if (index < 0 || index >= static_cast<int>(m_convertList.size()))
        return;
    // The entry is copied into the list as well as drawn, because SaveJob and the clash test in
    // CheckInput read the list and not the view.
    m_convertList[static_cast<std::size_t>(index)] = *choice;
    m_filterView1->SetRow(row, *choice, Direction(), m_filterForm->SelectedLine() == 0);
}

} // namespace tervane::dialogs
