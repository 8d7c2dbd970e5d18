// The File menu's device list (miSelDevice): one radio item per device folder of the data
// directory, through which the jobs of a device that is not connected can be viewed and edited,
// and the item that deletes the shown device's records (miDeleteDevice).
#pragma once

#include <QObject>

#include <functional>
#include <string>

class QAction;
class QActionGroup;
class QWidget;

namespace tervane::storage {
class DataDir;
}

namespace tervane::app {

class MessageBoxes;
class ShownDevice;
struct MainFormActions;

struct DeviceMenuSetup
{
    QWidget* Window = nullptr;
    const MainFormActions* Actions = nullptr;
    storage::DataDir* Data = nullptr;
    MessageBoxes* Boxes = nullptr;
    ShownDevice* Device = nullptr;
    // A connected device's records are not deleted.
    std::function<bool()> Connected;
};

class DeviceMenu final : public QObject
{
    Q_OBJECT

public:
    explicit DeviceMenu(DeviceMenuSetup setup);

    // Lists the device folders again. False when a folder's marker cannot be created: message
    // 1001 has been shown and cannotGoOn is signalled.
    bool Rebuild();
    // Shows the jobs of the device of an item.
    void Choose(QAction* item);
    // Asks, then removes the shown device's folder with everything in it.
    void DeleteShownDevice();

    // The item of a device, or null.
    QAction* Item(const std::string& deviceName) const;

Q_SIGNALS:
    void cannotGoOn();

private:
    // The shown device's item is the checked one.
    void MarkShownDevice();

    DeviceMenuSetup m_setup;
    QActionGroup* m_group;
};

} // namespace tervane::app
