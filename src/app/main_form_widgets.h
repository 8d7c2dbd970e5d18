// The main window's widgets that its pieces show state in: toolbar panels, the status area with
// the device name, progress and remaining time, the shutdown offer and the job list.
#pragma once

class QCheckBox;
class QLabel;
class QWidget;

namespace tervane::controls {
class TStreamBar;
}

namespace tervane::app {

class EmptyListHint;
class JobListView;

struct MainFormWidgets
{
    QWidget* HeadPanel = nullptr;                 // pnHead, the toolbar
    QWidget* LedPanel = nullptr;                  // pnLed, the indicator light's place
    QLabel* DeviceLabel = nullptr;                // lbDevice
    QLabel* ProgressLabel = nullptr;              // lbProgress
    QLabel* FileLabel = nullptr;                  // FileLabel1, the file being worked on
    QLabel* RemainLabel = nullptr;                // lbRemain, time until the next periodic check
    QLabel* StatusPicture = nullptr;              // imStatus
    controls::TStreamBar* RunProgress = nullptr;  // ProgressBar
    controls::TStreamBar* FileProgress = nullptr; // ProgressBarFile
    QWidget* ShutDownPanel = nullptr;             // pnShutDown
    QCheckBox* ShutDownCheck = nullptr;           // cbShutDown
    JobListView* JobList = nullptr;
    // Over the list while the shown device has no jobs.
    EmptyListHint* EmptyHint = nullptr;
};

} // namespace tervane::app
