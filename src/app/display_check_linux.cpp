#include "app/display_check.h"

#include "app/command_line.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace {

QStringList platformsToTry(const CommandLineReading& line)
{
    const QString asked = line.platform.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM") : line.platform;
    QStringList names;
    for (const QString& entry : asked.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        names << entry.section(QLatin1Char(':'), 0, 0).trimmed();
    // Left to itself, Qt takes X11, or Wayland first in a Wayland session.
    if (names.isEmpty())
        names << QStringLiteral("xcb") << QStringLiteral("wayland");
    return names;
}

bool waylandAtHand()
{
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    // A Wayland client with no name given tries the first socket.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("wayland-0")));
}

bool displayFor(const QString& platform, const CommandLineReading& line)
{
    if (platform == QLatin1String("xcb"))
        return !line.display.isEmpty() || !qEnvironmentVariableIsEmpty("DISPLAY");
    if (platform.startsWith(QLatin1String("wayland")))
        return waylandAtHand();
    return true;
}

} // namespace

QString missingDisplay(const CommandLineReading& line)
{
    for (const QString& platform : platformsToTry(line)) {
        if (displayFor(platform, line))
            return {};
    }
    return QStringLiteral(
        "Quorvel cannot start: there is no display to show its window on (DISPLAY and WAYLAND_DISPLAY are not set).");
}
