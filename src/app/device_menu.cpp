#include "app/device_menu.h"

#include "app/main_form.h"
#include "app/message_boxes.h"
#include "app/message_text.h"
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

DeviceMenu::DeviceMenu(TMainForm& form)
    : QObject(&form), m_form(form), m_group(new QActionGroup(this))
{
    m_group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const MainFormActions& actions = m_form.Actions();
    connect(m_group, &QActionGroup::triggered, this, &DeviceMenu::Choose);
    connect(actions.DeviceMenu, &QMenu::aboutToShow, this, &DeviceMenu::MarkShownDevice);
    connect(actions.DeleteDevice, &QAction::triggered, this, &DeviceMenu::DeleteShownDevice);
}

bool DeviceMenu::Rebuild()
{
    QMenu& menu = *m_form.Actions().DeviceMenu;
    for (QAction* item : m_group->actions()) {
        menu.removeAction(item);
        delete item;
    }
    std::vector<std::string> names;
    const storage::DataDirStatus status = m_form.Data().ListDeviceFolders(names);
    // The item keeps the folder name itself, so that a name holding '&' finds its folder.
    for (const std::string& name : names) {
        auto* item = new QAction(MenuCaption(name), m_group);
        item->setCheckable(true);
        item->setData(ToQ(name));
        menu.addAction(item);
    }
    MarkShownDevice();
    if (!status.Ok) {
        m_form.Boxes().Show(&m_form, ErrorCaption(), FormatMsg(status.Message, {ToQ(status.Path)}),
                            BoxIcon::Error, BoxButtons::Ok);
        m_form.SetClosing(true);
        m_form.close();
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
    m_form.LoadDeviceJobs(ToStd(name));
    MarkShownDevice();
}

void DeviceMenu::DeleteShownDevice()
{
    const std::string name = m_form.CurrentDevice();
    if (!m_form.HasCurrentDevice() || m_form.Connected())
        return;
    const BoxAnswer answer =
        m_form.Boxes().Show(&m_form, WarningCaption(), FormatMsg(kMsgDeleteDevice, {ToQ(name)}),
                            BoxIcon::Warning, BoxButtons::YesNo);
    if (answer != BoxAnswer::Yes)
        return;
    m_form.Data().DeleteDeviceRecords(name);
    // The item stays until the menu is built again at the next connection.
    m_form.ClearCurrentDevice();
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
    QAction* shown = Item(storage::DeviceFolderName(m_form.CurrentDevice()));
    for (QAction* item : m_group->actions())
        item->setChecked(item == shown);
}

} // namespace tervane::app
