/*
 * Selects Qt's xcb platform through the environment, which Qt reads when the application object is
 * constructed.
 */
#include "app/display_platform.h"

#include <QByteArray>
#include <QtGlobal>

void preferXWaylandForOwnWindows()
{
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qEnvironmentVariableIsEmpty("DISPLAY") ||
        qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
}
