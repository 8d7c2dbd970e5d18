#include "app/connection_monitor.h"

#include "app/main_form_actions.h"
#include "app/main_form_widgets.h"
#include "app/message_text.h"
#include "app/notification_area.h"
#include "app/program_settings.h"
#include "app/responsive_sleeper.h"
#include "app/shown_device.h"
#include "app/status_look.h"
#include "app/tray_pictures.h"
#include "device/device_name.h"
#include "device/rapi_func.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace tervane::app {

namespace {

constexpr int kMsgNotConnected = 1000;
constexpr int kMsgConnected = 1053;

} // namespace

ConnectionMonitor::ConnectionMonitor(ConnectionHost& host, const ConnectionMonitorSetup& setup)
    : m_host(host), m_setup(setup)
{
}

bool ConnectionMonitor::Check()
{
    // The name's waits let timers tick; a check they start answers with what is known.
    if (m_checking)
        return m_host.Connected();
    const bool wasConnected = m_host.Connected();
    std::string name;
    bool connected = m_setup.Rapi->FConnect();
    if (connected) {
        m_checking = true;
        ResponsiveSleeper sleeper(*m_setup.Sleeper);
        connected = device::GetDeviceName(name, *m_setup.Rapi, sleeper);
        m_checking = false;
        m_setup.ConnectionTimer->start();
    }
    if (!connected) {
        m_generation.reset();
        if (ShowNotConnected() && wasConnected)
            m_host.ConnectionChanged(false);
        return false;
    }

    // Unplugged and plugged in again between two checks: a new connection all the same.
    const std::optional<uint64_t> generation = m_setup.Rapi->ConnectionGeneration();
    const bool reconnected =
        wasConnected && generation && m_generation && *generation != *m_generation;
    m_generation = generation;
    if (reconnected) {
        m_host.ConnectionChanged(false);
        // As after a check that saw the device gone: the connection is announced again.
        m_setup.Actions->DeviceMenu->setEnabled(true);
    }

    m_host.SetConnected(true);
    const QLabel& deviceLabel = *m_setup.Widgets->DeviceLabel;
    const bool change = reconnected || ToQ(name) != deviceLabel.text() ||
                        LabelLook(deviceLabel) != TextLook::Normal ||
                        m_setup.Widgets->ProgressLabel->text() != Msg(kMsgConnected);
    if (change) {
        ShowConnected(name);
        m_host.ConnectionChanged(true);
    }
    return true;
}

void ConnectionMonitor::ShowConnected(const std::string& name)
{
    const MainFormActions& actions = *m_setup.Actions;
    const MainFormWidgets& widgets = *m_setup.Widgets;
    if (NotificationArea* tray = m_host.Tray()) {
        tray->SetTrayState(TrayState::Connected);
        // An enabled device menu means no device was connected before.
        if (m_setup.Settings->ShowBalloonHint && actions.DeviceMenu->isEnabled())
            tray->ShowBalloon(ToQ(name), Msg(kMsgConnected), BalloonIcon::Information,
                              kBalloonHintSeconds);
    }
    QLabel& progress = *widgets.ProgressLabel;
    progress.setText(Msg(kMsgConnected));
    SetTextLook(progress, TextLook::Normal);
    ShowStatusPicture(*widgets.StatusPicture, kStatusConnected);

    const bool idle = !m_host.Running();
    actions.RunAll->setEnabled(idle);
    actions.RunAllButton->setEnabled(idle);
    actions.DeviceMenu->setEnabled(false);
    actions.DeleteDevice->setEnabled(false);
    SetTextLook(*widgets.DeviceLabel, TextLook::Normal);

    // The device menu is built after the device's folder exists, so that a device seen for the
    // first time is listed (and checked) too.
    if (!m_host.ShowDeviceJobs(name))
        return;
    m_host.BeginCountdown();
}

bool ConnectionMonitor::ShowNotConnected()
{
    if (++m_failedChecks >= kRestartAfterFailedChecks) {
        m_failedChecks = 0;
        if (!m_setup.Rapi->ReStart()) {
            // The restart has told the user why; the program cannot go on without the library.
            m_setup.ConnectionTimer->start();
            m_host.SetConnected(false);
            m_host.EndForLostLibrary();
            return false;
        }
    }
    const MainFormActions& actions = *m_setup.Actions;
    const MainFormWidgets& widgets = *m_setup.Widgets;
    // A disabled device menu means the device was connected until now.
    if (m_setup.Settings->ShowBalloonHint && !actions.DeviceMenu->isEnabled())
        if (NotificationArea* tray = m_host.Tray())
            tray->ShowBalloon(ToQ(m_setup.Device->Name()), Msg(kMsgNotConnected),
                              BalloonIcon::Information, kBalloonHintSeconds);

    m_host.SetConnected(false);
    QLabel& progress = *widgets.ProgressLabel;
    progress.setText(Msg(kMsgNotConnected));
    SetTextLook(progress, TextLook::Normal);
    SetTextLook(*widgets.DeviceLabel, TextLook::Greyed);
    m_host.SetRunningState(false);
    ShowStatusPicture(*widgets.StatusPicture, kStatusNotConnected);
    if (NotificationArea* tray = m_host.Tray())
        tray->SetTrayState(TrayState::NotConnected);
    actions.DeviceMenu->setEnabled(true);
    actions.DeleteDevice->setEnabled(true);
    return true;
}

} // namespace tervane::app
