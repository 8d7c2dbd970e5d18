/*
 * Builds one run from the settings and the shown device, hands it to the engine's executor, and
 * takes it apart when it ends. View, observer and executor are built in that order, since each is
 * handed the one before it, and are released in reverse. A non-null m_exec is the mark of a run
 * going on, and Start, Stop and Finish all go by it. The end comes back through the callback given
 * to the view, which calls Finish; during destruction that callback does nothing and the
 * destructor does the clearing up.
 */
#include "app/run_control.h"

#include "app/gui_run_observer.h"
#include "app/job_list_view.h"
#include "app/main_form_widgets.h"
#include "app/message_boxes.h"
#include "app/message_text.h"
#include "app/program_settings.h"
#include "app/shown_device.h"
#include "engine/job_exec.h"
#include "storage/datadir.h"
#include "system/shutdown.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QThread>

namespace tervane::app {

// The context is a receiver of its own for the observer's calls, so that the destructor can
// deliver or drop them without touching events posted to other objects.
RunControl::RunControl(RunControlSetup setup, const RunWindows& windows)
    : QObject(setup.Window), m_setup(std::move(setup)), m_windows(windows),
      m_context(new QObject(this))
{
}

RunControl::~RunControl()
{
    // Set first: a call served below may reach Finish, which would otherwise free the executor and
    // observer that the loop still uses.
    m_destroying = true;
    if (!m_exec)
        return;
    // Serve the calls the worker is waiting for until it has ended; nothing else runs.
    m_exec->Terminate();
    while (!m_observer->Ended()) {
        QCoreApplication::sendPostedEvents(m_context);
        QThread::yieldCurrentThread();
    }
    m_exec->WaitFor();
    // Drops calls still queued for the context before the observer and the view are freed.
    QCoreApplication::removePostedEvents(m_context);
    m_exec.reset();
    m_observer.reset();
    m_view.reset();
}

bool RunControl::Active() const
{
    return m_exec != nullptr;
}

void RunControl::Stop()
{
    if (m_exec)
        m_exec->Terminate();
}

bool RunControl::Start(int kind, bool firstAutomaticRun)
{
    if (m_exec)
        return false;
    const MainFormWidgets& w = *m_setup.Widgets;
    const ProgramSettings& settings = *m_setup.Settings;
    const storage::DataDir& data = *m_setup.Data;

    engine::JobExecOptions options;
    options.Selection.RunKind = kind;
    // Read before clearSelection below, or a run of the selected rows would find none.
    options.Selection.SelectedRows = w.JobList->SelectedRows();
    options.Selection.FirstAutomaticRun = firstAutomaticRun;
    w.JobList->clearSelection();
    m_shutDownOffered = settings.ShowShutDownPanel;
    if (m_shutDownOffered) {
        // A tick left from an earlier run must not power the computer off after this one.
        w.ShutDownCheck->setChecked(false);
        w.ShutDownPanel->show();
    }
    options.DeviceFolder = m_setup.Device->Folder();
    options.DataDir = data.Root();
    options.SessionLogPath = data.SessionLogPath();
    options.MaxLogLines = settings.MaxLogLines;
    options.MassDeleteGuard = settings.MassDeleteGuard;
    options.DetailShow = settings.DetailShow;
    options.DetailStickAt = settings.DetailStickAt;
    options.TempFolder = data.WorkFolder();

    const RunWidgets widgets{m_setup.Window, w.JobList,       w.RunProgress,
                             w.FileProgress, w.ProgressLabel, w.FileLabel};
    m_view = std::make_unique<RunView>(widgets, m_windows, *m_setup.Boxes, settings.DetailStickAt,
                                       [this] { Finish(); });
    m_view->SetMassDeleteHandling(kind == engine::kRunAutomatic, m_setup.WarningBalloon);
    m_view->SetProgressTracking(m_setup.NowMs, m_setup.ProgressShown);
    m_view->SetReportFolder(m_setup.Device->Folder());
    m_observer = std::make_unique<GuiRunObserver>(*m_context, *m_view);
    m_exec = std::make_unique<engine::TJobExec>(std::move(options), *m_setup.Rapi, *m_setup.Sleeper,
                                                *m_setup.RecycleBin, *m_observer);
    const engine::StartResult started = m_exec->Start();
    if (started == engine::StartResult::Started)
        return true;
    m_exec.reset();
    m_observer.reset();
    m_view.reset();
    m_setup.Boxes->Show(m_setup.Window, ErrorCaption(),
                        started == engine::StartResult::Busy
                            ? tr("Another synchronization is using these jobs. Please try "
                                 "again when it has ended.")
                            : tr("Unable to write to %1").arg(ToQ(data.Root())),
                        BoxIcon::Error, BoxButtons::Ok);
    // The offer was made before the start was tried, so a refused start withdraws it.
    m_shutDownOffered = false;
    w.ShutDownPanel->hide();
    return false;
}

// The executor is gone before ended() is emitted, so a slot sees Active() as false and can start
// the next run.
void RunControl::Finish()
{
    if (m_destroying || !m_exec)
        return;
    m_exec->WaitFor();
    m_exec.reset();
    m_observer.reset();
    // Copied now, because the list belongs to the view freed next.
    m_lastReported = m_view->ReportedJobs();
    m_view.reset();

    const MainFormWidgets& w = *m_setup.Widgets;
    // The ticked box decides, also when the window waits hidden in the tray.
    const bool shutDown = m_shutDownOffered && w.ShutDownCheck->isChecked();
    // Held in a local, like the choice above, so that the shutdown below needs no member.
    system::PowerControl* power = m_setup.Power;
    m_shutDownOffered = false;
    w.ShutDownPanel->hide();
    // The window may end the program here: nothing of this object is used after it.
    Q_EMIT ended();
    if (shutDown && power != nullptr)
        system::WindowsShutDown(*power);
}

} // namespace tervane::app
