/*
 * Turns stored sessions into CSV bytes and saves them to a file. sessionsCsv builds one record per
 * session after the header, with finishLine folding the decoded items and answers into a single
 * field; record passes every field through the quoting step, so callers hand over raw text.
 */
#include "data/sessions_csv.h"

#include "core/clock.h"
#include "data/finish_line_json.h"

#include <QSaveFile>
#include <QStringList>

namespace {

// The order here must match the list built in sessionsCsv, as nothing but position ties a name to
// its value.
const QStringList header = {
    QStringLiteral("start"),           QStringLiteral("end"),
    QStringLiteral("subject"),         QStringLiteral("planned minutes"),
    QStringLiteral("focused minutes"), QStringLiteral("finished"),
    QStringLiteral("halved"),          QStringLiteral("unlocks used"),
    QStringLiteral("phone events"),    QStringLiteral("time away seconds"),
    QStringLiteral("finish line"),
};

QString field(const QString& text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added, so the outer pair stays single: a"b
    // becomes "a""b".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// With the offset, so an hour that happens twice when the clocks go back stays two hours.
QString instant(const std::optional<QDateTime>& at)
{
    if (!at)
        return {};
    const QDateTime local = at->toLocalTime();
    // ISODate prints no offset for a plain local time, so the value is first given its own offset
    // explicitly.
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// One line per item: its answer, then the item. Unanswered until the user ticked the list.
QString finishLine(const SessionRow& row)
{
    const QStringList items = decodeObjectives(row.objectivesJson);
    const bool answered = !row.objectiveResultsJson.trimmed().isEmpty();
    // Sized to the item count, so the index below is in range even when no answers are stored.
    const std::vector<bool> results = decodeResults(row.objectiveResultsJson, items.size());
    QStringList lines;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString answer = !answered            ? QStringLiteral("not answered")
                               : results[size_t(i)] ? QStringLiteral("reached")
                                                    : QStringLiteral("not reached");
        lines.append(answer + QStringLiteral(": ") + items[i]);
    }
    return lines.join(u'\n');
}

QString record(const QStringList& fields)
{
    QStringList quoted;
    for (const QString& text : fields)
        quoted.append(field(text));
    return quoted.join(u',') + QStringLiteral("\r\n");
}

} // namespace

QByteArray sessionsCsv(const std::vector<StoredSession>& sessions, const QDateTime& now)
{
    QString text = record(header);
    // A session without an end gets an empty end field, and its focused minutes count up to now.
    // It is marked halved when its clock is shorter than planned: 25 of 50 gives yes.
    for (const auto& [row, finished] : sessions) {
        text += record({
            instant(row.startedAt),
            instant(row.endedAt),
            row.context,
            QString::number(row.plannedMinutes),
            QString::number(row.minutesSat(now)),
            yesNo(finished),
            yesNo(row.clockLength() < row.plannedMinutes),
            QString::number(row.unlocksUsed),
            QString::number(row.phoneEvents),
            QString::number(row.absenceSeconds),
            finishLine(row),
        });
    }
    return text.toUtf8();
}

std::optional<QString> saveSessionsCsv(Store& store, const QString& path)
{
    const QByteArray bytes = sessionsCsv(store.allSessions(), store.clock().now());
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only at commit, so leaving
    // early keeps the old file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return std::nullopt;
}
