#include "app/display_check.h"

#include "app/command_line.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <utility>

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

// Messages Qt gave while the application object was being made.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;  // the context's texts live only during the call
    QString text;
};
QList<HeldMessage> held;
QtMessageHandler previousHandler = nullptr;

QString displayNamed()
{
    QStringList named;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (!qEnvironmentVariableIsEmpty(variable))
            named << QStringLiteral("%1=%2").arg(QLatin1String(variable), qEnvironmentVariable(variable));
    }
    return named.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(named.join(QStringLiteral(", ")));
}

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        held.append({type, QByteArray(context.category), text});
        return;
    }
    std::fprintf(stderr, "Quorvel cannot start: the display could not be opened%s.\n", qPrintable(displayNamed()));
    std::fflush(stderr);
    std::_Exit(1);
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

QtStartWatch::QtStartWatch()
{
    held.clear();
    previousHandler = qInstallMessageHandler(holdMessage);
}

QtStartWatch::~QtStartWatch()
{
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage& message : std::exchange(held, {})) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
}
