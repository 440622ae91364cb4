#pragma once

#include <QDBusConnection>
#include <QDBusMessage>

#include <chrono>
#include <functional>

// Sends `call` without waiting and hands the reply (or the error) to `done`
// from the event loop.
void busCall(QDBusConnection bus, const QDBusMessage& call, std::chrono::milliseconds timeout,
             std::function<void(const QDBusMessage& reply)> done);

// A call of `method` to the notification server.
QDBusMessage notificationServerCall(const QString& method);
