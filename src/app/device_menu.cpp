#include "app/device_menu.h"

#include "app/main_form_actions.h"
#include "app/message_boxes.h"
#include "app/message_text.h"
#include "app/shown_device.h"
#include "storage/datadir.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include <vector>

namespace tervane::app {

namespace {

constexpr int kMsgDeleteDevice = 1066;

// A folder name shown literally: '&' would otherwise mark a keyboard accelerator.
QString MenuCaption(const std::string& folderName)
{
    QString caption = ToQ(folderName);
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return caption;
}

} // namespace

DeviceMenu::DeviceMenu(DeviceMenuSetup setup)
    : QObject(setup.Window), m_setup(std::move(setup)), m_group(new QActionGroup(this))
{
    m_group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const MainFormActions& actions = *m_setup.Actions;
    connect(m_group, &QActionGroup::triggered, this, &DeviceMenu::Choose);
    connect(actions.DeviceMenu, &QMenu::aboutToShow, this, &DeviceMenu::MarkShownDevice);
    connect(actions.DeleteDevice, &QAction::triggered, this, &DeviceMenu::DeleteShownDevice);
}

bool DeviceMenu::Rebuild()
{
    QMenu& menu = *m_setup.Actions->DeviceMenu;
    for (QAction* item : m_group->actions()) {
        menu.removeAction(item);
        delete item;
    }
    std::vector<std::string> names;
    const storage::DataDirStatus status = m_setup.Data->ListDeviceFolders(names);
    // The item keeps the folder name itself, so that a name holding '&' finds its folder.
    for (const std::string& name : names) {
        auto* item = new QAction(MenuCaption(name), m_group);
        item->setCheckable(true);
        item->setData(ToQ(name));
        menu.addAction(item);
    }
    MarkShownDevice();
    if (!status.Ok) {
        m_setup.Boxes->Show(m_setup.Window, ErrorCaption(),
                            FormatMsg(status.Message, {ToQ(status.Path)}), BoxIcon::Error,
                            BoxButtons::Ok);
        Q_EMIT cannotGoOn();
        return false;
    }
    return true;
}

void DeviceMenu::Choose(QAction* item)
{
    if (item == nullptr)
        return;
    const QString name = item->data().isValid()
                             ? item->data().toString()
                             : ToQ(storage::StripFirstAmpersand(ToStd(item->text())));
    m_setup.Device->Load(ToStd(name));
    MarkShownDevice();
}

void DeviceMenu::DeleteShownDevice()
{
    const std::string name = m_setup.Device->Name();
    if (!m_setup.Device->Has() || m_setup.Connected())
        return;
    const BoxAnswer answer = m_setup.Boxes->Show(m_setup.Window, WarningCaption(),
                                                 FormatMsg(kMsgDeleteDevice, {ToQ(name)}),
                                                 BoxIcon::Warning, BoxButtons::YesNo);
    if (answer != BoxAnswer::Yes)
        return;
    m_setup.Data->DeleteDeviceRecords(name);
    // The item stays until the menu is built again at the next connection.
    m_setup.Device->Clear();
}

QAction* DeviceMenu::Item(const std::string& deviceName) const
{
    const QString name = ToQ(deviceName);
    for (QAction* item : m_group->actions())
        if (item->data().toString() == name)
            return item;
    return nullptr;
}

void DeviceMenu::MarkShownDevice()
{
    QAction* shown = Item(storage::DeviceFolderName(m_setup.Device->Name()));
    for (QAction* item : m_group->actions())
        item->setChecked(item == shown);
}

} // namespace tervane::app
