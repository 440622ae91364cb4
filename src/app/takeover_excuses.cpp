#include "app/takeover_excuses.h"

#include "core/clock.h"
#include "data/journal.h"
#include "services/browser/extension_link.h"
#include "services/session/focus_session.h"

#include <algorithm>

TakeoverExcuses::TakeoverExcuses(const ExtensionLink& link, const FocusSession& session, const Journal& journal,
                                 const Clock& clock, QObject* parent)
    : QObject(parent), _session(session), _journal(journal), _clock(clock)
{
    connect(&link, &ExtensionLink::peerRefused, this, &TakeoverExcuses::_record);
}

QString TakeoverExcuses::excuseFor(const QString& who)
{
    return QStringLiteral("Nothing. While the session was locked, %1 tried to take the browser add-on's place, so "
                          "that tabs would go unguarded. Quorvel turned it away.")
        .arg(who);
}

void TakeoverExcuses::_record(const QString& who)
{
    if (_session.phase() != FocusPhase::locked)
        return;
    const QDateTime now = _clock.now();
    const QDateTime started = _session.startedAt().value_or(now);
    const int minutesSat = int(std::max<qint64>(0, started.secsTo(now) / 60));
    _journal.logExcuse(now, _session.what(), minutesSat, _session.minutes(), excuseFor(who), _session.why());
}
