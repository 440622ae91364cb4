// The chain of seals over the closed rows of the sessions table.
#include "data/store.h"

#include "data/record_seal.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

const QString sealedColumns = QStringLiteral(
    "id, started_ms, ended_ms, planned_minutes, clock_minutes, paused_seconds, finished, context, seal");

// What a row's seal covers: everything its history is read from.
QByteArray sealedText(const QSqlQuery& q)
{
    QStringList fields;
    for (int column = 0; column < 8; ++column)
        fields << q.value(column).toString();
    return fields.join(QLatin1Char('|')).toUtf8();
}

QString sessionName(const QSqlQuery& q)
{
    const QString started =
        QDateTime::fromMSecsSinceEpoch(q.value(1).toLongLong()).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return QStringLiteral("the session of %1 on %2 in the database").arg(started, q.value(7).toString());
}

} // namespace

void Store::_sealRow(qint64 id)
{
    QSqlQuery& before = _prepared(QStringLiteral(
        "SELECT seal FROM sessions WHERE id < ? AND ended_ms IS NOT NULL AND seal != '' ORDER BY id DESC LIMIT 1"));
    before.addBindValue(id);
    _run(before);
    const QByteArray previous = before.next() ? before.value(0).toString().toLatin1() : QByteArray();
    before.finish();

    QSqlQuery& row = _prepared(QStringLiteral("SELECT ") + sealedColumns + QStringLiteral(" FROM sessions WHERE id = ?"));
    row.addBindValue(id);
    _run(row);
    if (!row.next()) {
        row.finish();
        return;
    }
    const QByteArray seal = record_seal::next(previous, sealedText(row));
    row.finish();

    QSqlQuery& update = _prepared(QStringLiteral("UPDATE sessions SET seal = ? WHERE id = ?"));
    update.addBindValue(QString::fromLatin1(seal));
    update.addBindValue(id);
    _run(update);
}

std::optional<QString> Store::firstBrokenSeal()
{
    const qint64 sealedFrom = getSetting(QStringLiteral("sealed_from_id")).value_or(QStringLiteral("1")).toLongLong();
    QSqlQuery& q = _prepared(QStringLiteral("SELECT ") + sealedColumns +
                             QStringLiteral(" FROM sessions WHERE ended_ms IS NOT NULL ORDER BY id"));
    _run(q);
    QByteArray previous;
    std::optional<QString> broken;
    while (q.next()) {
        const QByteArray seal = q.value(8).toString().toLatin1();
        if (q.value(0).toLongLong() < sealedFrom) {
            if (!seal.isEmpty())
                previous = seal;
            continue;
        }
        if (seal != record_seal::next(previous, sealedText(q))) {
            broken = sessionName(q);
            break;
        }
        previous = seal;
    }
    q.finish();
    return broken;
}
