/*
 * Answers PowerControl through blocking D-Bus calls to the login1 manager. Each method builds and
 * checks its own proxy, so nothing is remembered between asking for permission and powering off. A
 * missing bus, service or reply ends as Refused or false, not as an exception.
 */
#include "system/shutdown.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QString>

namespace tervane::system {

namespace {

class LogindPowerControl final : public PowerControl
{
public:
    PowerOffPermission CanPowerOff() override
    {
        QDBusInterface manager(Service(), Path(), Interface(), QDBusConnection::systemBus());
        if (!manager.isValid())
            return PowerOffPermission::Refused;
        const QDBusReply<QString> reply = manager.call(QStringLiteral("CanPowerOff"));
        if (!reply.isValid())
            return PowerOffPermission::Refused;
        if (reply.value() == QLatin1String("yes"))
            return PowerOffPermission::Allowed;
        if (reply.value() == QLatin1String("challenge"))
            return PowerOffPermission::NeedsApproval;
        // Other answers, such as "no" or "na", count as refused.
        return PowerOffPermission::Refused;
    }

    bool PowerOff(bool interactive) override
    {
        QDBusInterface manager(Service(), Path(), Interface(), QDBusConnection::systemBus());
        if (!manager.isValid())
            return false;
        const QDBusReply<void> reply = manager.call(QStringLiteral("PowerOff"), interactive);
        // For a void reply, valid means that no D-Bus error came back, so a denied authorisation
        // gives false.
        return reply.isValid();
    }

private:
    static QString Service() { return QStringLiteral("org.freedesktop.login1"); }
    static QString Path() { return QStringLiteral("/org/freedesktop/login1"); }
    static QString Interface() { return QStringLiteral("org.freedesktop.login1.Manager"); }
};

} // namespace

std::unique_ptr<PowerControl> MakeLogindPowerControl()
{
    return std::make_unique<LogindPowerControl>();
}

} // namespace tervane::system
