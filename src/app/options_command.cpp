/*
 * Runs the modal options dialog and carries its answers into the settings, the window's timers and
 * the auto-start registration. Show stops the timers, fills and runs the dialog, then hands an
 * accepted one to Accept. An administrator's registration is written at once; for others a request
 * is started and a watch reports success through RegistrationResult. That method reads the values
 * from the dialog itself, so the form is created once and kept, with the window as its parent.
 */
#include "app/options_command.h"

#include "app/dialog_launchers.h"
#include "app/options_dialog.h"
#include "app/program_settings.h"
#include "app/registration_control.h"
#include "app/registration_watch.h"
#include "app/window_timers.h"

namespace tervane::app {

OptionsCommand::OptionsCommand(OptionsHost& host, OptionsCommandSetup setup)
    : m_host(host), m_setup(std::move(setup))
{
    m_registration = std::make_unique<RegistrationControl>(
        *m_setup.Registry, m_setup.ProgramPath, *m_setup.Boxes, m_setup.Window, m_setup.IsAdmin);
    // m_watch is declared after m_registration and so destroyed before it, which keeps the
    // registration alive for as long as the watch can use this callback.
    m_watch = std::make_unique<RegistrationWatch>(
        [this](const system::AutoStartOptions& wanted) {
            return m_registration->RegistryHolds(wanted);
        },
        [this] { RegistrationResult(1); });
}

OptionsCommand::~OptionsCommand() = default;

void OptionsCommand::CreateForm()
{
    if (m_form != nullptr)
        return;
    m_form = new TOptionForm(*m_setup.Boxes, m_setup.Window);
    if (m_setup.FormCreated)
        m_setup.FormCreated(*m_form);
}

bool OptionsCommand::IsAdmin() const
{
    return m_registration->IsAdmin();
}

void OptionsCommand::CheckRegistrationAtStart()
{
    ProgramSettings& settings = *m_setup.Settings;
    if (!m_registration->CheckAtStart(settings))
        ApplyRegistration({settings.AutoStart, settings.AutoEnd, settings.WaitSec});
    if (IsAdmin())
        m_registration->CleanFilterEntries();
}

void OptionsCommand::ApplyRegistration(const system::AutoStartOptions& wanted)
{
    if (IsAdmin()) {
        RegistrationResult(m_registration->Register(wanted) ? 1 : 0);
        return;
    }
    // Without a launcher, or when Request returns false, no watch is started and the settings keep
    // their values.
    if (m_setup.AdminRequest != nullptr && m_setup.AdminRequest->Request(m_setup.Window, wanted))
        m_watch->Start(wanted);
}

void OptionsCommand::RegistrationResult(int wParam)
{
    // Without success or without a dialog the settings stay as they are. An unticked wait is
    // stored below as 0 seconds, whatever number the dialog shows.
    if (wParam == 0 || m_form == nullptr)
        return;
    ProgramSettings& settings = *m_setup.Settings;
    settings.AutoStart = m_form->AutoStart();
    settings.AutoEnd = m_form->AutoEnd();
    settings.AutoStartWait = m_form->ExecWait();
    settings.WaitSec = settings.AutoStartWait ? m_form->WaitSeconds() : 0;
    m_host.SettingsChanged();
}

void OptionsCommand::KeepFormPlace()
{
    // A dialog never shown has no place of its own to keep.
    if (m_form != nullptr && m_formPlaced)
        m_setup.Settings->OptionFormPos = {m_form->x(), m_form->y()};
}

void OptionsCommand::Show()
{
    CreateForm();
    WindowTimers& timers = *m_setup.Timers;
    // exec() below runs its own event loop, in which both timers would go on firing. Their state
    // is kept so that a timer that was off is not started by a cancel.
    const bool periodicWasOn = timers.Periodic.isActive();
    const bool connectionWasOn = timers.Connection.isActive();
    timers.Periodic.stop();
    timers.Connection.stop();

    // Placed at its first showing: before that the main window may not have its place yet.
    if (!m_formPlaced) {
        m_form->Place(m_setup.Settings->OptionFormPos, m_setup.Window);
        m_formPlaced = true;
    }
    // Asked once, so that the dialog's warning and the path taken in Accept rest on the same
    // answer.
    const bool admin = IsAdmin();
    m_form->Fill(*m_setup.Settings, admin);
    if (m_form->exec() == QDialog::Accepted) {
        Accept(admin);
    } else {
        m_host.RestartCountdownBase();
        if (periodicWasOn) {
            timers.Periodic.start();
            m_host.PeriodicTimerTick();
        }
    }
    if (connectionWasOn)
        timers.Connection.start();
}

void OptionsCommand::Accept(bool admin)
{
    const TOptionForm& form = *m_form;
    ProgramSettings& settings = *m_setup.Settings;
    m_host.SetPeriodicCheck(form.PeriodicalCheck());
    if (form.IntervalSec() != settings.IntervalSec) {
        settings.IntervalSec = form.IntervalSec();
        m_host.RestartCountdownBase();
        m_host.PeriodicTimerTick();
    }
    settings.MaxLogLines = form.LogLines();
    settings.MassDeleteGuard = form.MassDeleteGuard();
    settings.ShowBalloonHint = form.BalloonHint();
    settings.DetailShow = form.DetailView();
    settings.DetailStickAt = form.StickAt();
    settings.ShowShutDownPanel = form.ShutDown();
    const int wait = form.ExecWait() ? form.WaitSeconds() : 0;
    const system::AutoStartOptions wanted{form.AutoStart(), form.AutoEnd(), wait};
    // An administrator's values go into the settings before the write. For other users an
    // unchanged set starts no request, so pressing OK for another option does not ask for
    // credentials.
    if (admin) {
        settings.AutoStart = wanted.AutoStart;
        settings.AutoEnd = wanted.AutoEnd;
        settings.AutoStartWait = form.ExecWait();
        settings.WaitSec = wait;
        ApplyRegistration(wanted);
    } else if (wanted.AutoStart != settings.AutoStart || wanted.AutoEnd != settings.AutoEnd ||
               form.ExecWait() != settings.AutoStartWait || wait != settings.WaitSec) {
        // The run-time values follow only a successful registration.
        ApplyRegistration(wanted);
    }
    m_host.SettingsChanged();
}

} // namespace tervane::app
