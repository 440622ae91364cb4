#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

// The notification server that owns org.freedesktop.Notifications on a bus.
struct NotificationServer {
    QString name;
    QString vendor;
    QString version;
    QStringList capabilities;
};

// Asks the server for its information and capabilities; nothing when no
// server answers.
void askNotificationServer(QDBusConnection bus, std::chrono::milliseconds timeout,
                           std::function<void(std::optional<NotificationServer>)> done);
