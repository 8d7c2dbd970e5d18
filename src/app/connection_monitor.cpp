#include "app/connection_monitor.h"

#include "app/device_menu.h"
#include "app/main_form.h"
#include "app/message_text.h"
#include "app/notification_area.h"
#include "app/responsive_sleeper.h"
#include "app/scheduler.h"
#include "app/tray_pictures.h"
#include "device/device_name.h"
#include "device/rapi_func.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QToolButton>

namespace tervane::app {

namespace {

constexpr int kMsgNotConnected = 1000;
constexpr int kMsgConnected = 1053;

const QColor kSilver(0xc0, 0xc0, 0xc0);

} // namespace

QColor LabelColour(const QLabel& label)
{
    return label.palette().color(QPalette::WindowText);
}

void SetLabelColour(QLabel& label, const QColor& colour)
{
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, colour);
    label.setPalette(palette);
}

void ShowStatusPicture(TMainForm& form, int index)
{
    QLabel& picture = form.StatusPicture();
    picture.setPixmap(StatusPicture(index, picture.devicePixelRatioF()));
}

ConnectionMonitor::ConnectionMonitor(TMainForm& form, DeviceMenu& deviceMenu, Scheduler& scheduler)
    : m_form(form), m_deviceMenu(deviceMenu), m_scheduler(scheduler)
{
}

bool ConnectionMonitor::Check()
{
    // The name's waits let timers tick; a check they start answers with what is known.
    if (m_checking)
        return m_form.Connected();
    const bool wasConnected = m_form.Connected();
    std::string name;
    bool connected = m_form.Rapi().FConnect();
    if (connected) {
        m_checking = true;
        ResponsiveSleeper sleeper(m_form.Sleeper());
        connected = device::GetDeviceName(name, m_form.Rapi(), sleeper);
        m_checking = false;
        m_form.ConnectionTimer().start();
    }
    if (!connected) {
        if (ShowNotConnected() && wasConnected)
            Q_EMIT m_form.connectionChanged(false);
        return false;
    }

    m_form.SetConnected(true);
    const bool change = ToQ(name) != m_form.DeviceLabel().text() ||
                        LabelColour(m_form.DeviceLabel()) != QColor(Qt::black) ||
                        m_form.ProgressLabel().text() != Msg(kMsgConnected);
    if (change) {
        ShowConnected(name);
        Q_EMIT m_form.connectionChanged(true);
    }
    return true;
}

void ConnectionMonitor::ShowConnected(const std::string& name)
{
    const MainFormActions& actions = m_form.Actions();
    NotificationArea* tray = m_form.Notification();
    if (tray != nullptr) {
        tray->SetTrayState(TrayState::Connected);
        // An enabled device menu means no device was connected before.
        if (m_form.Settings().ShowBalloonHint && actions.DeviceMenu->isEnabled())
            tray->ShowBalloon(ToQ(name), Msg(kMsgConnected), BalloonIcon::Information,
                              kBalloonHintSeconds);
    }
    QLabel& progress = m_form.ProgressLabel();
    progress.setText(Msg(kMsgConnected));
    SetLabelColour(progress, Qt::black);
    ShowStatusPicture(m_form, kStatusConnected);

    const bool idle = !m_form.Running();
    actions.RunAll->setEnabled(idle);
    actions.RunAllButton->setEnabled(idle);
    actions.DeviceMenu->setEnabled(false);
    actions.DeleteDevice->setEnabled(false);
    SetLabelColour(m_form.DeviceLabel(), Qt::black);

    // Built after the device's folder exists, so that a device seen for the first time is
    // listed (and checked) too.
    if (!m_form.LoadDeviceJobs(name) || !m_deviceMenu.Rebuild())
        return;
    m_scheduler.BeginCountdown();
}

bool ConnectionMonitor::ShowNotConnected()
{
    if (++m_failedChecks >= kRestartAfterFailedChecks) {
        m_failedChecks = 0;
        if (!m_form.Rapi().ReStart()) {
            // The restart has told the user why; the program cannot go on without the library.
            m_form.ConnectionTimer().start();
            m_form.SetConnected(false);
            m_form.SetClosing(true);
            m_form.close();
            return false;
        }
    }
    const MainFormActions& actions = m_form.Actions();
    // A disabled device menu means the device was connected until now.
    if (m_form.Settings().ShowBalloonHint && !actions.DeviceMenu->isEnabled())
        if (NotificationArea* tray = m_form.Notification())
            tray->ShowBalloon(ToQ(m_form.CurrentDevice()), Msg(kMsgNotConnected),
                              BalloonIcon::Information, kBalloonHintSeconds);

    m_form.SetConnected(false);
    QLabel& progress = m_form.ProgressLabel();
    progress.setText(Msg(kMsgNotConnected));
    SetLabelColour(progress, Qt::black);
    SetLabelColour(m_form.DeviceLabel(), kSilver);
    m_form.SetRunningState(false);
    ShowStatusPicture(m_form, kStatusNotConnected);
    if (NotificationArea* tray = m_form.Notification())
        tray->SetTrayState(TrayState::NotConnected);
    actions.DeviceMenu->setEnabled(true);
    actions.DeleteDevice->setEnabled(true);
    return true;
}

} // namespace tervane::app
