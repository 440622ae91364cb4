#include "app/screens.h"

#include "features/done/done_screen.h"

#include <QLabel>

namespace {

// A screen that is not built yet: a labelled stand-in with a stable name.
QWidget* placeholder(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAccessibleName(text);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

QWidget* makeScreen(ScreenId id, const ScreenContext& context, const RootActions&, QWidget* parent)
{
    switch (id) {
    case ScreenId::start: return placeholder("startScreen", QStringLiteral("How do you want to work?"), parent);
    case ScreenId::setup: return placeholder("setupScreen", QStringLiteral("Setup"), parent);
    case ScreenId::daySchedule: return placeholder("dayScheduleScreen", QStringLiteral("Day schedule"), parent);
    case ScreenId::ready: return placeholder("readyScreen", QStringLiteral("Getting ready…"), parent);
    case ScreenId::session: return placeholder("sessionScreen", QStringLiteral("Locked in."), parent);
    case ScreenId::companion: return placeholder("companionScreen", QStringLiteral("Locked in."), parent);
    case ScreenId::done: return new DoneScreen(context, parent);
    }
    return nullptr;
}
