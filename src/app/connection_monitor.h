// The connection check behind the main window's connection timer: is a device connected and
// which one. A change shows the device and its jobs and begins the countdown to an automatic
// run; a lost device greys the window. Every tenth failed check restarts the device library,
// and a restart that fails ends the program.
#pragma once

#include <QColor>

#include <string>

class QLabel;

namespace tervane::app {

class DeviceMenu;
class Scheduler;
class TMainForm;

inline constexpr int kRestartAfterFailedChecks = 10;
// How long a balloon hint at the tray icon stays at most.
inline constexpr int kBalloonHintSeconds = 10;

// The text colour of a label, as the connection states draw them.
QColor LabelColour(const QLabel& label);
void SetLabelColour(QLabel& label, const QColor& colour);
// Picture index of the status picture list (kStatusConnected and its kin).
void ShowStatusPicture(TMainForm& form, int index);

class ConnectionMonitor final
{
public:
    ConnectionMonitor(TMainForm& form, DeviceMenu& deviceMenu, Scheduler& scheduler);

    // True when a device is connected and its name was read.
    bool Check();

    // Failed checks since the last restart of the device library; a successful check does not
    // reset it.
    int FailedChecks() const { return m_failedChecks; }
    // A check is reading the device's name; the window keeps drawing meanwhile.
    bool Checking() const { return m_checking; }

private:
    void ShowConnected(const std::string& name);
    // False when the program is ending.
    bool ShowNotConnected();

    TMainForm& m_form;
    DeviceMenu& m_deviceMenu;
    Scheduler& m_scheduler;
    int m_failedChecks = 0;
    bool m_checking = false;
};

} // namespace tervane::app
