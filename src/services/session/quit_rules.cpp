#include "services/session/quit_rules.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

std::chrono::milliseconds halfOf(std::chrono::milliseconds left)
{
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(left).count();
    if (seconds <= 60)
        return left;
    const qint64 half = std::llround(double(seconds) / 2.0);
    return std::chrono::seconds(std::clamp<qint64>(half, 60, seconds));
}

int wordsIn(const QString& text)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    return int(text.trimmed().split(whiteSpace, Qt::SkipEmptyParts).size());
}
