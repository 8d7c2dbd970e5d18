// The windows the main window opens but does not build itself: the job editor, the error-log
// viewer, the administrator credentials dialog, and the windows of a run (detail view, question
// before a job, conversion progress). Each is reached through one narrow interface, so the
// window can be tested with fakes and runs with simple stand-ins where a real one is missing.
#pragma once

#include "engine/records.h"
#include "engine/run_observer.h"

#include <string>

class QPoint;
class QWidget;

namespace tervane::system {
struct AutoStartOptions;
}

namespace tervane::app {

// What the main window shows of a job the editor has saved.
struct EditedJob
{
    std::string Name;
    int SyncTiming = 0;
    int Path = 0;
    int OnewayMode = 0;
};

class JobEditorLauncher
{
public:
    virtual ~JobEditorLauncher() = default;
    // A new job of deviceFolder at list position index. Modal; true once the user pressed OK
    // and the job file is written.
    virtual bool AddJob(QWidget* owner, const std::string& deviceFolder, int index,
                        EditedJob& job) = 0;
    // The job name of deviceFolder, at list position index.
    virtual bool EditJob(QWidget* owner, const std::string& deviceFolder,
                         const std::string& name, int index, EditedJob& job) = 0;
    // Where the editor stands, for the settings file; false when it has no place to keep.
    virtual bool Place(int& x, int& y) const;
};

class ErrorLogViewer
{
public:
    virtual ~ErrorLogViewer() = default;
    // Modal, with its top-left corner at the given screen point.
    virtual void Show(QWidget* owner, const QPoint& at, const std::string& jobName,
                      const std::string& logPath) = 0;
};

// The administrator credentials dialog: lets an administrator's process write the auto-start
// values. Modal; true when that process was started. It runs under another account and cannot
// reach this user's window, so the caller reads the registry to learn the outcome.
class AdminRequestLauncher
{
public:
    virtual ~AdminRequestLauncher() = default;
    virtual bool Request(QWidget* owner, const system::AutoStartOptions& wanted) = 0;
};

// The list of a run's items, beside the main window.
class DetailView
{
public:
    virtual ~DetailView() = default;
    virtual void ClearRows() = 0;
    // stickAt: 0 free, 1 above, 2 left, 3 below, 4 right of mainWindow.
    virtual int AddRow(const engine::TProgressReport& report, QWidget* mainWindow,
                       int stickAt) = 0;
    virtual void SelectRow(int index) = 0;
    virtual void MarkDone(int index) = 0;
    virtual void MarkFailed(int index) = 0;
    virtual void MarkConflict(int index) { MarkDone(index); }
    virtual void CloseByRun() = 0;
    // The main window moved or changed size: a window stuck to it follows.
    virtual void FollowMainWindow(QWidget* /*mainWindow*/, int /*stickAt*/) {}
    // The main window went into the tray or came back: the view goes and comes with it.
    virtual void MainWindowShown(bool /*shown*/) {}
};

// The question before a job; not modal, the answer goes to the run through answer.
class PauseQuestion
{
public:
    virtual ~PauseQuestion() = default;
    virtual void Open(QWidget* owner, const std::string& jobName, int itemCount,
                      engine::PauseAnswer& answer) = 0;
    virtual void Close() = 0;
    virtual void Destroy() = 0;
};

// Converts one file with the conversion component, showing its progress.
class ConversionWindow
{
public:
    virtual ~ConversionWindow() = default;
    // Sets handOff.Succeeded, then handOff.Done.
    virtual void Convert(QWidget* owner, engine::ConversionHandOff& handOff) = 0;
};

} // namespace tervane::app
