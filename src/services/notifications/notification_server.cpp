#include "services/notifications/notification_server.h"

#include "services/notifications/bus_call.h"

#include <QDBusMessage>

void askNotificationServer(QDBusConnection bus, std::chrono::milliseconds timeout,
                           std::function<void(std::optional<NotificationServer>)> done)
{
    busCall(bus, notificationServerCall(QStringLiteral("GetServerInformation")), timeout,
            [bus, timeout, done](const QDBusMessage& information) {
                const QList<QVariant> fields = information.arguments();
                if (information.type() != QDBusMessage::ReplyMessage || fields.size() < 3) {
                    done(std::nullopt);
                    return;
                }
                NotificationServer server{fields[0].toString(), fields[1].toString(), fields[2].toString(), {}};
                busCall(bus, notificationServerCall(QStringLiteral("GetCapabilities")), timeout,
                        [server, done](const QDBusMessage& capabilities) mutable {
                            if (capabilities.type() == QDBusMessage::ReplyMessage &&
                                !capabilities.arguments().isEmpty())
                                server.capabilities = capabilities.arguments().first().toStringList();
                            done(server);
                        });
            });
}
