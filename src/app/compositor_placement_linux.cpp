#include "app/compositor_placement.h"

#include "core/log.h"
#include "services/monitor/window_tracker_session_linux.h"
#include "services/monitor/window_tracker_sway_ipc.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// sway learns of a window shortly after it is shown; until then it finds no
// window to move.
constexpr int attempts = 20;
constexpr int retryMs = 100;

// One request to sway to put an XWayland window where it is meant to be;
// gone once sway has done it or cannot, and with the window at the latest.
class SwayPlacement final : public QObject {
  public:
    SwayPlacement(QWidget& window, QPoint at, const QString& socketPath) : QObject(&window), _window(window), _at(at)
    {
        connect(&_socket, &QLocalSocket::connected, this, &SwayPlacement::_ask);
        connect(&_socket, &QLocalSocket::readyRead, this, &SwayPlacement::_read);
        connect(&_socket, &QLocalSocket::errorOccurred, this, &QObject::deleteLater);
        _socket.connectToServer(socketPath);
    }

  private:
    void _ask()
    {
        // The X window now behind the widget: Qt may have made a new one
        // since the widget took its id.
        const QWindow* handle = _window.windowHandle();
        if (!handle)
            return deleteLater();
        const QString command = QStringLiteral("[id=%1] move absolute position %2 %3")
                                    .arg(handle->winId())
                                    .arg(_at.x())
                                    .arg(_at.y());
        _socket.write(swayMessage(swayRunCommand, command.toUtf8()));
    }

    void _read()
    {
        _buffer += _socket.readAll();
        while (const std::optional<SwayMessage> reply = takeSwayMessage(_buffer)) {
            const QJsonValue result = QJsonDocument::fromJson(reply->payload).array().first();
            if (result[QLatin1String("success")].toBool())
                return deleteLater();
            if (++_tries >= attempts) {
                logLine(QStringLiteral("[Companion] sway would not place the card: %1")
                            .arg(result[QLatin1String("error")].toString()));
                return deleteLater();
            }
            QTimer::singleShot(retryMs, this, &SwayPlacement::_ask);
        }
    }

    QWidget& _window;
    const QPoint _at;
    QLocalSocket _socket;
    QByteArray _buffer;
    int _tries = 0;
};

} // namespace

void placeThroughCompositor(QWidget& window, QPoint at)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const std::optional<WaylandCompositor> compositor = waylandCompositor(environment);
    if (compositor && compositor->command == QLatin1String("sway"))
        new SwayPlacement(window, at, swaySocketPath(environment, *compositor));
}
