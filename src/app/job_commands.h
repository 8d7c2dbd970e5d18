// The job list's commands: add, edit, delete, copy and paste jobs, move a row up or down, the
// pop-up menu, the error-log link, and which of these commands are enabled.
#pragma once

#include <QObject>
#include <QPoint>

#include <string>
#include <vector>

namespace tervane::app {

class ErrorLogViewer;
class JobEditorLauncher;
class JobListView;
class MessageBoxes;
class ShownDevice;
struct MainFormActions;
struct WindowTimers;

// What the commands ask of the window around them.
class JobCommandsHost
{
public:
    virtual bool Connected() const = 0;
    // A run, or the countdown before one, is going on.
    virtual bool Running() const = 0;
    // The jobs were added or deleted: the periodic check looks again.
    virtual void JobsChanged() = 0;

protected:
    ~JobCommandsHost() = default;
};

struct JobCommandsSetup
{
    JobListView* JobList = nullptr;
    const MainFormActions* Actions = nullptr;
    WindowTimers* Timers = nullptr;
    ShownDevice* Device = nullptr;
    MessageBoxes* Boxes = nullptr;
    ErrorLogViewer* ErrorLog = nullptr;
    // Optional: without it Add and Edit do nothing.
    JobEditorLauncher* JobEditor = nullptr;
};

class JobCommands final : public QObject
{
    Q_OBJECT

public:
    JobCommands(JobCommandsHost& host, const JobCommandsSetup& setup, QWidget& window);

    void Add();
    void Edit();
    void Delete();
    void Copy();
    void Paste();
    void MoveUp();
    void MoveDown();
    void UpdateStates();
    void ShowPopup(const QPoint& globalPos);
    // The link in a row's status: the job's error log.
    void OpenErrorLog(int row, const QPoint& at);

    const std::vector<std::string>& Clipboard() const { return m_clipboard; }
    void ClearClipboard() { m_clipboard.clear(); }

private:
    void Connect();
    void SwapSelected(int offset);

    JobCommandsHost& m_host;
    JobCommandsSetup m_setup;
    QWidget& m_window;
    std::vector<std::string> m_clipboard;
    QPoint m_popupPos;
};

} // namespace tervane::app
