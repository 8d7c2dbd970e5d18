// The File menu's device list (miSelDevice): one radio item per device folder of the data
// directory, through which the jobs of a device that is not connected can be viewed and edited,
// and the item that deletes the shown device's records (miDeleteDevice).
#pragma once

#include <QObject>

#include <string>

class QAction;
class QActionGroup;

namespace tervane::app {

class TMainForm;

class DeviceMenu final : public QObject
{
    Q_OBJECT

public:
    explicit DeviceMenu(TMainForm& form);

    // Lists the device folders again. False when a folder's marker cannot be created: message
    // 1001 has been shown and the program is ending.
    bool Rebuild();
    // Shows the jobs of the device of an item.
    void Choose(QAction* item);
    // Asks, then removes the shown device's folder with everything in it.
    void DeleteShownDevice();

    // The item of a device, or null.
    QAction* Item(const std::string& deviceName) const;

private:
    // The shown device's item is the checked one.
    void MarkShownDevice();

    TMainForm& m_form;
    QActionGroup* m_group;
};

} // namespace tervane::app
