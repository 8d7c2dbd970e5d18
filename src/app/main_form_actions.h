// The main window's menus, commands and toolbar buttons, built once with the window and shared
// by the pieces that enable them and react to them.
#pragma once

class QAction;
class QMenu;
class QToolButton;

namespace tervane::app {

// The window's commands, for menus and tests. Names are the object names.
struct MainFormActions
{
    QMenu* FileMenu = nullptr;
    QMenu* DeviceMenu = nullptr;     // miSelDevice
    QAction* DeleteDevice = nullptr; // miDeleteDevice
    QAction* Exit = nullptr;         // Exit1
    QMenu* JobMenu = nullptr;
    QAction* RunAll = nullptr;      // Sync1
    QAction* RunSelected = nullptr; // Sync2
    QAction* Edit = nullptr;
    QAction* Add = nullptr;
    QAction* Delete = nullptr;
    QAction* Copy = nullptr;
    QAction* Paste = nullptr;
    QMenu* ViewMenu = nullptr;
    QAction* ShowToolbar = nullptr; // ShowToobar
    QAction* ShowCaption = nullptr;
    QMenu* ToolMenu = nullptr;
    QAction* Option = nullptr; // Option1
    QAction* LogShow = nullptr;
    QAction* OpenPCFolder = nullptr; // OpenPCFolder1
    QAction* OpenCEFolder = nullptr; // OpenCEFolder1
    QMenu* ShortcutMenu = nullptr;   // Taskmere
    QAction* MakeShortCut = nullptr;
    QMenu* HelpMenu = nullptr;
    QAction* Help = nullptr;    // Help2
    QAction* Version = nullptr; // V1
    // The job list's pop-up menu (pmJobControl).
    QMenu* JobPopup = nullptr;
    QAction* JobEdit = nullptr;
    QAction* JobDelete = nullptr;
    QAction* JobCopy = nullptr;
    QAction* JobPaste = nullptr;
    QAction* OpenPCFolderPopup = nullptr; // OpenPCFolder2
    QAction* OpenCEFolderPopup = nullptr; // OpenCEFolder2
    QAction* ItemUp = nullptr;
    QAction* ItemDown = nullptr;
    // The selected job's last run report (Job menu and pop-up menu).
    QAction* RunReport = nullptr;
    // Toolbar buttons.
    QToolButton* RunAllButton = nullptr;      // btSync1
    QToolButton* RunSelectedButton = nullptr; // btSync2
    QToolButton* StopButton = nullptr;        // btStop
    QToolButton* OptionButton = nullptr;      // btOption
    QToolButton* AddButton = nullptr;         // btAdd: Add, for a device without jobs yet
};

} // namespace tervane::app
