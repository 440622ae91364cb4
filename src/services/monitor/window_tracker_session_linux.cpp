#include "services/monitor/window_tracker_session_linux.h"

#include "services/monitor/window_tracker_process_linux.h"

#include <QDir>
#include <QFile>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

QString waylandSocketPath(const QProcessEnvironment& environment)
{
    const QString display = environment.value(QStringLiteral("WAYLAND_DISPLAY"));
    if (display.isEmpty())
        return {};
    if (QDir::isAbsolutePath(display))
        return display;
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    return runtime.isEmpty() ? QString() : runtime + QLatin1Char('/') + display;
}

} // namespace

bool isWaylandSession(const QProcessEnvironment& environment)
{
    return !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty() ||
           environment.value(QStringLiteral("XDG_SESSION_TYPE"))
                   .compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0;
}

std::optional<WaylandCompositor> waylandCompositor(const QProcessEnvironment& environment)
{
    const QByteArray path = QFile::encodeName(waylandSocketPath(environment));
    sockaddr_un address{};
    if (path.isEmpty() || static_cast<std::size_t>(path.size()) >= sizeof address.sun_path)
        return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    ucred peer{};
    socklen_t length = sizeof peer;
    const bool known = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                       getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.pid > 0;
    close(fd);
    if (!known)
        return std::nullopt;
    return WaylandCompositor{peer.pid, peer.uid, compositorCommand(processCommandName(peer.pid))};
}

QString compositorCommand(const QString& processName)
{
    // The kernel keeps 15 characters of a name: "kwin_wayland_wr".
    if (processName.startsWith(QLatin1String("kwin_wayland_wr")))
        return QStringLiteral("kwin_wayland");
    return processName;
}

QString swaySocketPath(const QProcessEnvironment& environment, const WaylandCompositor& compositor)
{
    const QString given = environment.value(QStringLiteral("SWAYSOCK"));
    if (!given.isEmpty())
        return given;
    // Uid 1000 and pid 1234 under /run/user/1000 give /run/user/1000/sway-ipc.1000.1234.sock.
    return QStringLiteral("%1/sway-ipc.%2.%3.sock")
        .arg(environment.value(QStringLiteral("XDG_RUNTIME_DIR")))
        .arg(compositor.uid)
        .arg(compositor.pid);
}

QString waylandDesktopName(const QProcessEnvironment& environment, const std::optional<WaylandCompositor>& compositor)
{
    const QString command = compositor ? compositor->command : QString();
    if (command == QLatin1String("kwin_wayland"))
        return QStringLiteral("KDE Plasma");
    if (command == QLatin1String("gnome-shell"))
        return QStringLiteral("GNOME");
    if (!command.isEmpty())
        return command;
    // The variable can list several names, and the first wins: "ubuntu:GNOME" gives "ubuntu".
    const QString declared = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")).section(QLatin1Char(':'), 0, 0);
    return declared.isEmpty() ? QStringLiteral("this desktop") : declared;
}
