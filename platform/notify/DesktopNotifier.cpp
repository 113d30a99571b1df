/*
 * Sends a notice as one blocking D-Bus call on the session bus, once the service name is known to
 * have an owner. Nothing is kept between calls.
 */
#include "DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>

namespace {
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
constexpr int DefaultExpiry = -1; // the server decides
} // namespace

bool DesktopNotifier::isAvailable()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    // A service that could be started on demand but is not running yet counts as absent.
    return bus.interface()->isServiceRegistered(Service).value();
}

bool DesktopNotifier::notify(const QString &appName, const QString &name, const QString &title,
                             const QString &body)
{
    if (!isAvailable())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Service, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    // The notice's name goes along as a hint so servers that group notices can use it.
    hints.insert(QStringLiteral("x-dravik-name"), name);
    // Notify takes susssasa{sv}i in this order; without the uint cast the zero, which replaces no
    // earlier notice, would go out as a signed int.
    call << appName << uint(0) << QString() << title << body << QStringList() << hints << DefaultExpiry;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}
