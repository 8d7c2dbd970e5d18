// One run at a time: builds the run from the settings and the shown device, starts it on its
// worker thread, stops it, and when it ends powers the computer off if the user ticked the
// shutdown offer. The window shows the run's progress through a RunView meanwhile.
#pragma once

#include "app/run_view.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tervane::common {
class Sleeper;
}
namespace tervane::device {
class TRapiFunc;
}
namespace tervane::engine {
class TJobExec;
}
namespace tervane::storage {
class DataDir;
}
namespace tervane::system {
class PowerControl;
class RecycleBin;
} // namespace tervane::system

namespace tervane::app {

class GuiRunObserver;
class MessageBoxes;
class ShownDevice;
struct MainFormWidgets;
struct ProgramSettings;

struct RunControlSetup
{
    QWidget* Window = nullptr;
    const MainFormWidgets* Widgets = nullptr;
    device::TRapiFunc* Rapi = nullptr;
    common::Sleeper* Sleeper = nullptr;
    system::RecycleBin* RecycleBin = nullptr;
    MessageBoxes* Boxes = nullptr;
    // Optional: without it the shutdown offer never powers anything off.
    system::PowerControl* Power = nullptr;
    const storage::DataDir* Data = nullptr;
    const ShownDevice* Device = nullptr;
    const ProgramSettings* Settings = nullptr;
    // A balloon at the tray icon: an automatic run's skipped job.
    std::function<void(const QString&)> WarningBalloon;
    // The clock of the run's speed and time left (milliseconds, steady); optional.
    std::function<int64_t()> NowMs;
    // The run's progress text for the tray icon's tip (empty when the run ends); optional.
    std::function<void(const QString&)> ProgressShown;
};

class RunControl final : public QObject
{
    Q_OBJECT

public:
    RunControl(RunControlSetup setup, const RunWindows& windows);
    // Serves the calls a run still going on waits for until its worker has ended.
    ~RunControl() override;

    // Kind 0 automatic, 1 all jobs, 2 the selected rows. False, with the reason shown, when the
    // run could not start.
    bool Start(int kind, bool firstAutomaticRun);
    bool Active() const;
    // Asks the run to stop after its current step.
    void Stop();
    // The jobs the last run wrote a report for, in the order they ran.
    const std::vector<std::string>& LastReportedJobs() const { return m_lastReported; }

Q_SIGNALS:
    // The run has ended and its worker is gone.
    void ended();

private:
    void Finish();

    RunControlSetup m_setup;
    RunWindows m_windows;
    QObject* m_context;
    std::unique_ptr<RunView> m_view;
    std::unique_ptr<GuiRunObserver> m_observer;
    std::unique_ptr<engine::TJobExec> m_exec;
    // The shutdown offer was made for the run now going on.
    bool m_shutDownOffered = false;
    bool m_destroying = false;
    std::vector<std::string> m_lastReported;
};

} // namespace tervane::app
