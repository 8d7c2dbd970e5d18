#include "app/scheduler.h"

#include "app/connection_monitor.h"
#include "app/main_form.h"
#include "app/message_text.h"
#include "app/notification_area.h"
#include "app/scheduler_light.h"
#include "app/tick_clock.h"
#include "app/tray_pictures.h"
#include "controls/stream_bar.h"
#include "engine/job_exec.h"

#include <QApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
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
        text += QString::number(hours) + QStringLiteral("h ");
    if (minutes > 0)
        text += QString::number(minutes) + QStringLiteral("m ");
    if (seconds > 0 && remainingSec < kShowSecondsBelowSec)
        text += QString::number(seconds) + QStringLiteral("s ");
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

Scheduler::Scheduler(TMainForm& form) : QObject(&form), m_form(form)
{
    QWidget& panel = m_form.LedPanel();
    m_light = new IndicatorLight(&panel);
    auto* layout = new QHBoxLayout(&panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_light, 0, Qt::AlignCenter);
    m_light->SetOn(m_form.Settings().PeriodicalCheck);
    connect(m_light, &IndicatorLight::clicked, this, &Scheduler::ToggleCheck);
    connect(&m_form, &TMainForm::periodicCheckChanged, m_light, &IndicatorLight::SetOn);
    // The end of the desktop session ends the program as an end request does: after the run,
    // with the settings saved.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { m_form.EndProgram(); });
}

void Scheduler::ToggleCheck()
{
    // The window shows or hides the remaining time and switches the periodic timer (not
    // during a run) as the new state asks.
    m_form.SetPeriodicCheck(!m_form.Settings().PeriodicalCheck);
}

void Scheduler::BeginCountdown()
{
    if (!m_form.AnyPeriodicJob() && !m_form.FirstAutomaticRun()) {
        m_form.RestartCountdownBase();
        return;
    }
    if (!m_form.Connected())
        return;
    m_form.RestartCountdownBase();
    // A menu left open would swallow the keys and clicks of the warning's Stop.
    if (QWidget* popup = QApplication::activePopupWidget();
        popup != nullptr && OwnedBy(*popup, m_form))
        popup->close();

    m_form.RemainingTimeLabel().hide();
    ShowStatusPicture(m_form, kStatusCountdown);

    QLabel& progress = m_form.ProgressLabel();
    m_savedProgressText = progress.text();
    m_savedProgressColour = LabelColour(progress);
    progress.setText(Msg(kMsgSyncSoon));
    SetLabelColour(progress, Qt::red);
    m_form.ShowBalloon(kMsgSyncSoon, true);

    m_form.SetRunningState(true);
    // The running state cycles the tray icon; the countdown shows the yellow one until the run.
    if (NotificationArea* tray = m_form.Notification())
        tray->SetTrayState(TrayState::Countdown);
    m_form.SetCountdownCancelled(false);
    m_form.RunProgress().SetStreamMode(true);
    m_form.CountdownTimer().start();
}

void Scheduler::CountdownTick()
{
    m_form.CountdownTimer().stop();
    ShowStatusPicture(m_form, kStatusConnected);
    QLabel& progress = m_form.ProgressLabel();
    progress.setText(m_savedProgressText);
    SetLabelColour(progress,
                   m_savedProgressColour.isValid() ? m_savedProgressColour : QColor(Qt::black));
    if (m_form.CountdownCancelled()) {
        m_form.SetRunningState(false);
        return;
    }
    if (!m_form.RunActive() && !m_form.StartRun(engine::kRunAutomatic))
        m_form.SetRunningState(false);
}

void Scheduler::PeriodicTick()
{
    QTimer& timer = m_form.PeriodicTimer();
    // No countdown may begin while a connection check waits for the device's name.
    if (m_form.Monitor().Checking())
        return;
    if (m_form.Closing()) {
        timer.stop();
        return;
    }
    QLabel& label = m_form.RemainingTimeLabel();
    const bool wanted = m_form.RemainingTimeWanted() && !m_form.Running();
    label.setVisible(wanted);
    if (!wanted) {
        timer.setInterval(kPeriodicIntervalMs);
        m_form.RestartCountdownBase();
        return;
    }
    const int64_t elapsed = (m_form.Clock().NowMs() - m_form.CountdownBase()) / 1000;
    const int interval = m_form.Settings().IntervalSec;
    if (elapsed >= interval) {
        timer.setInterval(kPeriodicIntervalMs);
        m_form.RestartCountdownBase();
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
    if (m_form.RunActive() || m_form.CountdownTimer().isActive() || m_form.Monitor().Checking())
        return;
    m_form.ConnectionCheck();
    if (m_reloadPending) {
        m_reloadPending = false;
        m_form.ReloadCurrentDevice();
    }
}

void Scheduler::ReloadRequest()
{
    if (!m_form.RunActive() && !m_form.CountdownTimer().isActive()) {
        m_reloadPending = false;
        m_form.ReloadCurrentDevice();
        return;
    }
    m_reloadPending = true;
}

} // namespace tervane::app
