#include "services/notifications/mako_mode.h"

#include "services/notifications/command_run.h"

#include <QRegularExpression>

namespace {

const QString mode = QStringLiteral("do-not-disturb");

} // namespace

void MakoMode::read(Read done)
{
    runCommand(QStringLiteral("makoctl"), {QStringLiteral("mode")}, _timeout, [done](std::optional<QString> output) {
        if (!output) {
            done(std::nullopt);
            return;
        }
        const QStringList modes = output->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        done(modes.contains(mode) ? QStringLiteral("on") : QStringLiteral("off"));
    });
}

void MakoMode::write(const QString& value, Written done)
{
    const QString change = value == quietValue() ? QStringLiteral("-a") : QStringLiteral("-r");
    runCommand(QStringLiteral("makoctl"), {QStringLiteral("mode"), change, mode}, _timeout,
               [done](std::optional<QString> output) { done(output.has_value()); });
}

bool makoDefinesDoNotDisturb(const QString& configuration)
{
    static const QRegularExpression section(QStringLiteral("^\\s*\\[\\s*mode\\s*=\\s*do-not-disturb\\s*\\]"),
                                            QRegularExpression::MultilineOption);
    return section.match(configuration).hasMatch();
}
