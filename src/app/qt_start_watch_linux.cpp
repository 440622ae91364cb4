#include "app/qt_start_watch.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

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
