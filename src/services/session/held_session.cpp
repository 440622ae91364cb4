#include "services/session/held_session.h"

#include "core/log.h"
#include "data/journal.h"
#include "data/store.h"

QStringList holdRowToFacts(Store& store, const Journal& journal, const SessionFacts& facts, const QDateTime& now)
{
    const std::optional<SessionRow> stored = store.session(facts.id);
    // Killed between writing its end and telling the guardian: the end stands.
    if (stored && stored->endedAt && facts.ranOutBy(now))
        return {};
    const QStringList changes = facts.changesIn(stored);
    if (changes.isEmpty())
        return {};
    store.reopenSession(facts.overwrite(stored));
    const QString text = recordChangedText(changes);
    logLine(QStringLiteral("[Session] ") + text);
    journal.noteInExcuses(now, text);
    return changes;
}
