#pragma once

#include "services/notifications/notification_server.h"
#include "services/notifications/quiet_switch.h"

#include <QDBusConnection>

#include <chrono>
#include <memory>

// The switch of the kind the restore record names; none for an unknown kind.
std::unique_ptr<QuietSwitch> makeQuietSwitch(const QString& kind, QDBusConnection bus,
                                             std::chrono::milliseconds timeout);

// The switch for the server that answered, by its name and capabilities;
// none where it cannot be quieted (an unknown server, mako without the mode).
// `makoConfiguration` is the path of mako's configuration file.
std::unique_ptr<QuietSwitch> chooseQuietSwitch(const NotificationServer& server, QDBusConnection bus,
                                               std::chrono::milliseconds timeout, const QString& makoConfiguration);
