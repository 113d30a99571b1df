#pragma once

#include <QString>

// Notifications through the freedesktop notification service on the session bus.
class DesktopNotifier
{
public:
    // True when a notification service answers on the session bus.
    static bool isAvailable();

    // Shows a notification at once, with the notification sound. False when the service
    // refused it or is not there.
    static bool notify(const QString &appName, const QString &name, const QString &title,
                       const QString &body);
};
