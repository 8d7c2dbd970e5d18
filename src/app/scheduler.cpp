#include "app/scheduler.h"

#include "app/main_form_widgets.h"
#include "app/message_text.h"
#include "app/notification_area.h"
#include "app/program_settings.h"
#include "app/scheduler_light.h"
#include "app/shown_device.h"
#include "app/status_look.h"
#include "app/tick_clock.h"
#include "app/tray_pictures.h"
#include "app/window_timers.h"
#include "controls/stream_bar.h"
#include "engine/job_exec.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSessionManager>
#include <QWidget>

namespace tervane::app {

namespace {

constexpr int kMsgSyncSoon = 1014;
constexpr int kSecondsPerHour = 3600;
constexpr int kSecondsPerMinute = 60;

// Pop-up menus are windows of their own; their owner is found along the parents.
bool OwnedBy(const QWidget& widget, const QWidget& owner)
{
    for (const QWidget* parent = widget.parentWidget(); parent != nullptr;
         parent = parent->parentWidget())
        if (parent == &owner)
            return true;
    return false;
}

} // namespace

QString RemainingTimeText(int remainingSec)
{
    QString text;
    const int hours = remainingSec / kSecondsPerHour;
    const int minutes = remainingSec % kSecondsPerHour / kSecondsPerMinute;
    const int seconds = remainingSec % kSecondsPerMinute;
    if (hours > 0)
        text += QString::number(hours) + Scheduler::tr("h ");
    if (minutes > 0)
        text += QString::number(minutes) + Scheduler::tr("m ");
    if (seconds > 0 && remainingSec < kShowSecondsBelowSec)
        text += QString::number(seconds) + Scheduler::tr("s ");
    return text;
}

QString RemainingTimeHtml(int remainingSec)
{
    return QStringLiteral("<P align=\"right\"><IMG src=\"%1\" align=\"bottom\">  ")
               .arg(RemainingPictureSource()) +
           RemainingTimeText(remainingSec);
}

int PeriodicTimerInterval(int remainingSec)
{
    return remainingSec <= kLastMinuteSec ? kLastMinuteIntervalMs : kPeriodicIntervalMs;
}

Scheduler::Scheduler(SchedulerHost& host, const SchedulerSetup& setup, QObject* parent)
    : QObject(parent), m_host(host), m_setup(setup)
{
    QWidget& panel = *m_setup.Widgets->LedPanel;
    m_light = new IndicatorLight(&panel);
    auto* layout = new QHBoxLayout(&panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_light, 0, Qt::AlignCenter);
    m_light->SetOn(m_setup.Settings->PeriodicalCheck);
    connect(m_light, &IndicatorLight::clicked, this, &Scheduler::ToggleCheck);
    // The end of the desktop session ends the program as an end request does: after the run,
    // with the settings saved.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { m_host.EndProgram(); });
}

void Scheduler::RestartCountdownBase()
{
    m_countdownBase = m_setup.Clock->NowMs();
}

void Scheduler::ToggleCheck()
{
    // The window shows or hides the remaining time and switches the periodic timer (not
    // during a run) as the new state asks.
    m_host.SetPeriodicCheck(!m_setup.Settings->PeriodicalCheck);
}

void Scheduler::BeginCountdown()
{
    if (!m_setup.Device->AnyPeriodicJob() && !m_host.FirstAutomaticRun()) {
        RestartCountdownBase();
        return;
    }
    if (!m_host.Connected())
        return;
    RestartCountdownBase();
    // A menu left open would swallow the keys and clicks of the warning's Stop.
    if (QWidget* popup = QApplication::activePopupWidget();
        popup != nullptr && OwnedBy(*popup, *m_setup.Window))
        popup->close();

    m_setup.Widgets->RemainLabel->hide();
    ShowStatusPicture(*m_setup.Widgets->StatusPicture, kStatusCountdown);

    QLabel& progress = *m_setup.Widgets->ProgressLabel;
    m_savedProgressText = progress.text();
    m_savedProgressLook = LabelLook(progress);
    progress.setText(Msg(kMsgSyncSoon));
    SetTextLook(progress, TextLook::Warning);
    m_host.ShowBalloon(kMsgSyncSoon, true);

    m_host.SetRunningState(true);
    // The running state cycles the tray icon; the countdown shows the yellow one until the run.
    if (NotificationArea* tray = m_host.Tray())
        tray->SetTrayState(TrayState::Countdown);
    m_countdownCancelled = false;
    m_setup.Widgets->RunProgress->SetStreamMode(true);
    m_setup.Timers->Countdown.start();
}

void Scheduler::CountdownTick()
{
    m_setup.Timers->Countdown.stop();
    ShowStatusPicture(*m_setup.Widgets->StatusPicture, kStatusConnected);
    QLabel& progress = *m_setup.Widgets->ProgressLabel;
    progress.setText(m_savedProgressText);
    SetTextLook(progress, m_savedProgressLook);
    if (m_countdownCancelled) {
        m_host.SetRunningState(false);
        return;
    }
    if (!m_host.RunActive() && !m_host.StartRun(engine::kRunAutomatic))
        m_host.SetRunningState(false);
}

void Scheduler::PeriodicTick()
{
    QTimer& timer = m_setup.Timers->Periodic;
    // No countdown may begin while a connection check waits for the device's name.
    if (m_host.CheckingConnection())
        return;
    if (m_host.Closing()) {
        timer.stop();
        return;
    }
    QLabel& label = *m_setup.Widgets->RemainLabel;
    const bool wanted = m_host.RemainingTimeWanted() && !m_host.Running();
    label.setVisible(wanted);
    if (!wanted) {
        timer.setInterval(kPeriodicIntervalMs);
        RestartCountdownBase();
        return;
    }
    const int64_t elapsed = (m_setup.Clock->NowMs() - m_countdownBase) / 1000;
    const int interval = m_setup.Settings->IntervalSec;
    if (elapsed >= interval) {
        timer.setInterval(kPeriodicIntervalMs);
        RestartCountdownBase();
        BeginCountdown();
        return;
    }
    const int remaining = interval - static_cast<int>(elapsed);
    label.setText(RemainingTimeHtml(remaining));
    const int next = PeriodicTimerInterval(remaining);
    if (timer.interval() != next)
        timer.setInterval(next);
}

void Scheduler::ConnectionTick()
{
    // During the countdown the progress label shows the warning, which a check would take for
    // a new connection and begin the countdown again, every time, so that no run ever starts.
    // The run checks the connection itself when the countdown ends.
    if (m_host.RunActive() || m_setup.Timers->Countdown.isActive() || m_host.CheckingConnection())
        return;
    m_host.ConnectionCheck();
    if (m_reloadPending) {
        m_reloadPending = false;
        m_setup.Device->Reload();
    }
}

void Scheduler::ReloadRequest()
{
    if (!m_host.RunActive() && !m_setup.Timers->Countdown.isActive()) {
        m_reloadPending = false;
        m_setup.Device->Reload();
        return;
    }
    m_reloadPending = true;
}

} // namespace tervane::app
