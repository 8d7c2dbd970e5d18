/*
 * Creates the main window's commands, menus, toolbar and status area and stores pointers to them
 * in two structs that the caller passes in. BuildMainFormLayout runs four builders in a fixed
 * order: menus and the Add button use actions from the first step, and the central layout takes
 * the panel made by the toolbar step. Widgets start without a parent and get one when a layout or
 * the window adopts them, so Qt's object tree frees them. ApplyPaletteColours and
 * ShowToolbarCaptions work on the filled structs and can be called again when the palette or the
 * caption choice changes.
 */
#include "app/main_form_layout.h"

#include "app/empty_list_hint.h"
#include "app/job_list_view.h"
#include "app/main_form_actions.h"
#include "app/main_form_widgets.h"
#include "app/message_text.h"
#include "app/status_look.h"
#include "app/tray_pictures.h"
#include "controls/stream_bar.h"
#include "storage/datadir.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tervane::app {

namespace {

constexpr int kMsgAllJobs = 1089;
constexpr int kMsgSelectedJobs = 1090;
constexpr int kMsgStop = 1091;
constexpr int kMsgOption = 1092;
constexpr int kStatusPictureSize = 36;

// The window's texts keep the window's own translations.
struct FormText
{
    // The macro supplies a static tr() bound to the named context, so free functions can translate
    // without a QObject. The context string is part of the lookup in the translation files:
    // changing it leaves these texts untranslated.
    Q_DECLARE_TR_FUNCTIONS(tervane::app::TMainForm)
};

// The parent owns the action. The object name is a fixed identifier apart from the translated
// text, so a lookup by name does not depend on the language. An empty shortcut, the default,
// leaves the action without one.
QAction* NewAction(QObject* parent, const char* name, const QString& text,
                   const QKeySequence& shortcut = {})
{
    auto* action = new QAction(text, parent);
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

// The button has no parent yet; the toolbar's layout gives it one. It has no text, tooltip or
// fixed size either: ShowToolbarCaptions sets those.
QToolButton* NewButton(const char* name, const char* iconName)
{
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(ToolbarIcon(iconName));
    button->setAutoRaise(true);
    return button;
}

// Fills the action pointers that BuildMenus and BuildToolbar go on to use, so it has to run first.
// It connects no handlers: choosing an action has no effect until something is connected to its
// signals.
void BuildActions(QObject* owner, MainFormActions& a)
{
    a.DeleteDevice = NewAction(owner, "miDeleteDevice", FormText::tr("&Delete Device Setting"),
                               QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    a.Exit = NewAction(owner, "Exit1", FormText::tr("E&xit"));
    a.RunAll = NewAction(owner, "Sync1", FormText::tr("Synchronize &All Jobs"),
                         QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_J));
    a.RunSelected = NewAction(owner, "Sync2", FormText::tr("Synchronize &Selected Jobs"),
                              QKeySequence(Qt::CTRL | Qt::Key_J));
    a.Edit = NewAction(owner, "Edit", FormText::tr("&Edit"), QKeySequence(Qt::CTRL | Qt::Key_E));
    a.Add = NewAction(owner, "Add", FormText::tr("&Add"), QKeySequence(Qt::CTRL | Qt::Key_A));
    a.Delete = NewAction(owner, "Delete", FormText::tr("&Delete"), QKeySequence(Qt::Key_Delete));
    a.Copy = NewAction(owner, "Copy", FormText::tr("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    a.Paste = NewAction(owner, "Paste", FormText::tr("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    a.ShowToolbar = NewAction(owner, "ShowToobar", FormText::tr("&Toolbar"));
    a.ShowToolbar->setCheckable(true);
    a.ShowCaption = NewAction(owner, "ShowCaption", FormText::tr("&Caption"));
    // Checkable because ShowToolbarCaptions mirrors the current caption state in this entry's
    // check mark.
    a.ShowCaption->setCheckable(true);
    a.Option =
        NewAction(owner, "Option1", FormText::tr("&Option..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    a.LogShow =
        NewAction(owner, "LogShow", FormText::tr("Show Log"), QKeySequence(Qt::CTRL | Qt::Key_L));
    a.OpenPCFolder = NewAction(owner, "OpenPCFolder1", FormText::tr("Open &PC Folder"),
                               QKeySequence(Qt::CTRL | Qt::Key_P));
    a.OpenCEFolder = NewAction(owner, "OpenCEFolder1", FormText::tr("Open &CE Folder"));
    a.MakeShortCut = NewAction(owner, "MakeShortCut", FormText::tr("Make a &ShortCut"));
    a.Help = NewAction(owner, "Help2", FormText::tr("&Help"), QKeySequence(Qt::Key_F1));
    a.Version = NewAction(owner, "V1", FormText::tr("&Version Info"));

    // These popup twins of Edit, Delete, Copy and Paste carry no shortcut. Qt treats a key
    // sequence shared by two active actions as ambiguous and triggers neither, so repeating the
    // shortcut here could disable the one in the Job menu.
    a.JobEdit = NewAction(owner, "JobEdit", FormText::tr("&Edit"));
    a.JobDelete = NewAction(owner, "JobDelete", FormText::tr("&Delete"));
    a.JobCopy = NewAction(owner, "JobCopy", FormText::tr("&Copy"));
    a.JobPaste = NewAction(owner, "JobPaste", FormText::tr("&Paste"));
    a.RunReport = NewAction(owner, "RunReport", FormText::tr("Last Run &Report..."),
                            QKeySequence(Qt::CTRL | Qt::Key_R));
    a.OpenPCFolderPopup = NewAction(owner, "OpenPCFolder2", FormText::tr("Open &PC Folder"));
    a.OpenCEFolderPopup = NewAction(owner, "OpenCEFolder2", FormText::tr("Open &CE Folder"));
    a.ItemUp = NewAction(owner, "ItemUp", FormText::tr("Move &Up"));
    a.ItemDown = NewAction(owner, "ItemDown", FormText::tr("Move Do&wn"));
}

void BuildMenus(QMainWindow& window, MainFormActions& a)
{
    a.FileMenu = window.menuBar()->addMenu(FormText::tr("&File"));
    a.DeviceMenu = a.FileMenu->addMenu(FormText::tr("&Select Device"));
    a.DeviceMenu->setObjectName(QStringLiteral("miSelDevice"));
    a.DeviceMenu->menuAction()->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    a.FileMenu->addAction(a.DeleteDevice);
    a.FileMenu->addSeparator();
    a.FileMenu->addAction(a.Exit);

    a.JobMenu = window.menuBar()->addMenu(FormText::tr("&Job"));
    a.JobMenu->addAction(a.RunAll);
    a.JobMenu->addAction(a.RunSelected);
    a.JobMenu->addSeparator();
    a.JobMenu->addAction(a.Edit);
    a.JobMenu->addAction(a.Add);
    a.JobMenu->addAction(a.Delete);
    a.JobMenu->addSeparator();
    a.JobMenu->addAction(a.Copy);
    a.JobMenu->addAction(a.Paste);
    a.JobMenu->addSeparator();
    // The popup below shows this same action, so its enabled state and its handlers apply in both
    // places.
    a.JobMenu->addAction(a.RunReport);

    a.ViewMenu = window.menuBar()->addMenu(FormText::tr("&View"));
    a.ViewMenu->addAction(a.ShowToolbar);
    a.ViewMenu->addAction(a.ShowCaption);

    a.ToolMenu = window.menuBar()->addMenu(FormText::tr("&Tool"));
    a.ToolMenu->addAction(a.Option);
    a.ToolMenu->addAction(a.LogShow);
    a.ToolMenu->addSeparator();
    a.ToolMenu->addAction(a.OpenPCFolder);
    a.ToolMenu->addAction(a.OpenCEFolder);
    a.ShortcutMenu = a.ToolMenu->addMenu(FormText::tr("Task&mere"));
    a.ShortcutMenu->setObjectName(QStringLiteral("Taskmere"));
    a.ShortcutMenu->addAction(a.MakeShortCut);

    a.HelpMenu = window.menuBar()->addMenu(FormText::tr("&Help"));
    a.HelpMenu->addAction(a.Help);
    a.HelpMenu->addAction(a.Version);

    // Not attached to the menu bar: the window is its parent and owner, and the popup appears when
    // code opens it.
    a.JobPopup = new QMenu(&window);
    a.JobPopup->setObjectName(QStringLiteral("pmJobControl"));
    a.JobPopup->addAction(a.JobEdit);
    a.JobPopup->addAction(a.JobDelete);
    a.JobPopup->addSeparator();
    a.JobPopup->addAction(a.JobCopy);
    a.JobPopup->addAction(a.JobPaste);
    a.JobPopup->addSeparator();
    a.JobPopup->addAction(a.RunReport);
    a.JobPopup->addSeparator();
    a.JobPopup->addAction(a.OpenPCFolderPopup);
    a.JobPopup->addAction(a.OpenCEFolderPopup);
    a.JobPopup->addSeparator();
    a.JobPopup->addAction(a.ItemUp);
    a.JobPopup->addAction(a.ItemDown);
}

// HeadPanel stays without a parent until BuildStatusArea places it in the central layout, so this
// has to run before that. The buttons become children of HeadPanel through its layout.
void BuildToolbar(MainFormActions& a, MainFormWidgets& w)
{
    w.HeadPanel = new QWidget;
    w.HeadPanel->setObjectName(QStringLiteral("pnHead"));
    a.RunAllButton = NewButton("btSync1", kIconRunAll);
    a.RunSelectedButton = NewButton("btSync2", kIconRunSelected);
    a.StopButton = NewButton("btStop", kIconStop);
    a.OptionButton = NewButton("btOption", kIconOptions);
    a.AddButton = NewButton("btAdd", kIconAdd);
    // The Add button is a second way into the Add action: a click triggers the action, so both run
    // the same handlers.
    QObject::connect(a.AddButton, &QToolButton::clicked, a.Add, &QAction::trigger);
    QObject::connect(a.Add, &QAction::enabledChanged, a.AddButton, &QToolButton::setEnabled);
    // enabledChanged reports later changes alone, so the button's starting state is copied once by
    // hand.
    a.AddButton->setEnabled(a.Add->isEnabled());
    w.LedPanel = new QWidget;
    w.LedPanel->setObjectName(QStringLiteral("pnLed"));
    w.LedPanel->setToolTip(FormText::tr("Periodical Check"));
    w.LedPanel->setFixedWidth(24);

    auto* layout = new QHBoxLayout(w.HeadPanel);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(a.RunAllButton);
    layout->addWidget(a.RunSelectedButton);
    layout->addWidget(a.StopButton);
    layout->addWidget(a.OptionButton);
    layout->addWidget(a.AddButton);
    layout->addStretch();
    layout->addWidget(w.LedPanel);
}

// Needs HeadPanel from BuildToolbar, and creates JobList, which BuildMainFormLayout dereferences
// afterwards. The pieces are built first and then stacked in one central widget; the file label
// goes apart into the status bar.
void BuildStatusArea(QMainWindow& window, MainFormWidgets& w)
{

    auto* top = new QWidget;
    top->setObjectName(QStringLiteral("pnTop"));
    w.DeviceLabel = new QLabel(QString::fromLatin1(storage::kNoDeviceName));
    w.DeviceLabel->setObjectName(QStringLiteral("lbDevice"));
    QFont deviceFont = w.DeviceLabel->font();
    deviceFont.setBold(true);
    // Scales the label's own font instead of fixing a size: 9 points become 12.6.
    deviceFont.setPointSizeF(deviceFont.pointSizeF() * 1.4);
    w.DeviceLabel->setFont(deviceFont);
    // Device names come from the device: never markup.
    w.DeviceLabel->setTextFormat(Qt::PlainText);
    w.ProgressLabel = new QLabel;
    w.ProgressLabel->setObjectName(QStringLiteral("lbProgress"));
    w.ProgressLabel->setTextFormat(Qt::PlainText);
    w.RunProgress = new controls::TStreamBar;
    w.RunProgress->setObjectName(QStringLiteral("ProgressBar"));
    w.RunProgress->setAccessibleName(FormText::tr("Run progress"));
    w.RunProgress->SetInterval(100);
    w.RunProgress->SetStep(5);
    w.RunProgress->SetMax(100);
    w.RunProgress->SetRandomColor(true);
    w.RunProgress->setFixedHeight(20);
    w.RunProgress->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    w.FileProgress = new controls::TStreamBar;
    w.FileProgress->setObjectName(QStringLiteral("ProgressBarFile"));
    w.FileProgress->setAccessibleName(FormText::tr("File progress"));
    w.FileProgress->SetInterval(100);
    w.FileProgress->SetStep(5);
    w.FileProgress->SetMax(100);
    w.FileProgress->SetBlockDraw(false);
    w.FileProgress->setFixedHeight(5);
    w.FileProgress->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A hidden widget takes no room in its layout, so the texts close up until the bar is shown.
    w.FileProgress->hide();
    w.RemainLabel = new QLabel;
    w.RemainLabel->setObjectName(QStringLiteral("lbRemain"));
    w.RemainLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    w.StatusPicture = new QLabel;
    w.StatusPicture->setObjectName(QStringLiteral("imStatus"));
    w.StatusPicture->setFixedSize(kStatusPictureSize, kStatusPictureSize);

    auto* texts = new QVBoxLayout;
    texts->addWidget(w.DeviceLabel);
    texts->addWidget(w.ProgressLabel);
    texts->addWidget(w.RunProgress);
    texts->addWidget(w.FileProgress);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(8, 4, 16, 4);
    // The text column has the stretch factor, so it and the expanding bars take the extra width as
    // the window grows, while the remaining time and the picture stay at the right.
    topLayout->addLayout(texts, 1);
    topLayout->addWidget(w.RemainLabel);
    topLayout->addWidget(w.StatusPicture);

    w.ShutDownPanel = new QWidget;
    w.ShutDownPanel->setObjectName(QStringLiteral("pnShutDown"));
    // The palette's base (white on a light theme) behind the text colour made for it.
    w.ShutDownPanel->setAutoFillBackground(true);
    w.ShutDownPanel->setBackgroundRole(QPalette::Base);
    w.ShutDownCheck = new QCheckBox(FormText::tr("Shut down the computer when this run ends."));
    w.ShutDownCheck->setObjectName(QStringLiteral("cbShutDown"));
    w.ShutDownCheck->setForegroundRole(QPalette::Text);
    auto* shutDownLayout = new QHBoxLayout(w.ShutDownPanel);
    shutDownLayout->setContentsMargins(8, 4, 8, 4);
    shutDownLayout->addWidget(w.ShutDownCheck);
    w.ShutDownPanel->hide();

    w.JobList = new JobListView;

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The order here is the order on screen, top to bottom. JobList has the stretch factor, so
    // extra height goes to it when the window grows or ShutDownPanel is hidden.
    layout->addWidget(w.HeadPanel);
    layout->addWidget(top);
    layout->addWidget(w.ShutDownPanel);
    layout->addWidget(w.JobList, 1);
    // The window takes ownership of the central widget, and with it of the panels, labels and list
    // placed in its layouts.
    window.setCentralWidget(central);

    w.FileLabel = new QLabel;
    w.FileLabel->setObjectName(QStringLiteral("FileLabel1"));
    // File names may contain angle brackets and ampersands. Plain text shows them as they are,
    // where QLabel's default guesses the format from the content.
    w.FileLabel->setTextFormat(Qt::PlainText);
    // Added as a normal widget, not a permanent one: a temporary message from showMessage() covers
    // it while it lasts.
    window.statusBar()->addWidget(w.FileLabel, 1);
}

} // namespace

// The window owns what both structs point to, so the pointers must not be used after it is gone.
// Call this once per window: a second call would add another set of menus and actions and delete
// the first central widget.
void BuildMainFormLayout(QMainWindow& window, MainFormActions& actions, MainFormWidgets& widgets)
{
    BuildActions(&window, actions);
    BuildMenus(window, actions);
    BuildToolbar(actions, widgets);
    BuildStatusArea(window, widgets);
    widgets.EmptyHint = new EmptyListHint(*widgets.JobList, *actions.Add);
    ApplyPaletteColours(widgets, window.palette());
}

// Dereferences both bars without a check, so they must have been built. The bars receive plain
// colours, not palette roles, which is why a palette change needs another call.
void ApplyPaletteColours(const MainFormWidgets& widgets, const QPalette& palette)
{
    // Navy and purple on the white of a light theme; on a dark one the theme's own highlight
    // and visited-link colours, which it makes readable on its base.
    const bool dark = IsDarkPalette(palette);
    widgets.RunProgress->SetBackColor(palette.color(QPalette::Base));
    widgets.RunProgress->SetForeColor(dark ? palette.color(QPalette::Highlight)
                                           : QColor(0, 0, 128));
    widgets.FileProgress->SetBackColor(palette.color(QPalette::Base));
    // lighter(130) multiplies the colour's HSV value by 1.3: a value of 150 becomes 195.
    widgets.FileProgress->SetForeColor(dark ? palette.color(QPalette::LinkVisited).lighter(130)
                                            : QColor(128, 0, 128));
    widgets.RunProgress->update();
    widgets.FileProgress->update();
}

// The builders leave the buttons without text, tooltip, accessible name or fixed size, so this is
// needed once after building as well as when the choice changes.
void ShowToolbarCaptions(const MainFormActions& actions, QWidget& headPanel, bool show)
{
    // setChecked() emits toggled when the state changes but never triggered, so a handler
    // connected to triggered can call this function without looping.
    actions.ShowCaption->setChecked(show);
    struct ButtonLook
    {
        QToolButton* Button;
        QString Text;
        int Width;
    };
    const ButtonLook looks[] = {{actions.RunAllButton, Msg(kMsgAllJobs), 90},
                                {actions.RunSelectedButton, Msg(kMsgSelectedJobs), 94},
                                {actions.StopButton, Msg(kMsgStop), 84},
                                {actions.OptionButton, Msg(kMsgOption), 90},
                                {actions.AddButton, FormText::tr("Add Job"), 90}};
    for (const ButtonLook& look : looks) {
        look.Button->setText(show ? look.Text : QString());
        look.Button->setToolTip(look.Text);
        // Read as its caption also while only its picture shows.
        look.Button->setAccessibleName(look.Text);
        look.Button->setToolButtonStyle(show ? Qt::ToolButtonTextUnderIcon
                                             : Qt::ToolButtonIconOnly);
        // With captions RunSelectedButton is 94 by 43; showing its icon alone it is 50 by 30, like
        // the others.
        look.Button->setFixedSize(show ? look.Width : 50, show ? 43 : 30);
    }
    // The panel is 6 pixels taller than its buttons in both modes, 49 over 43 and 36 over 30: 4
    // for the layout's top and bottom margins and 2 to spare.
    headPanel.setFixedHeight(show ? 49 : 36);
}

} // namespace tervane::app
