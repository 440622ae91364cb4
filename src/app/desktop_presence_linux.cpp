#include "app/desktop_presence.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <xcb/xcb.h>

namespace {

bool waylandSocketThere(const QByteArray& name)
{
    const QString path = QDir::isAbsolutePath(QString::fromLocal8Bit(name))
                             ? QString::fromLocal8Bit(name)
                             : QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath(QString::fromLocal8Bit(name));
    return QFileInfo(path).exists();
}

bool xServerAnswers(const QByteArray& display)
{
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

} // namespace

bool desktopReachable()
{
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    const QByteArray x = qgetenv("DISPLAY");
    if (!wayland.isEmpty() && waylandSocketThere(wayland))
        return true;
    if (!x.isEmpty())
        return xServerAnswers(x);
    // Started with neither: nothing to tell a logout by.
    return wayland.isEmpty();
}
