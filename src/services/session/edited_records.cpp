#include "services/session/edited_records.h"

#include "core/log.h"
#include "data/journal.h"
#include "data/store.h"

#include <QStringList>

namespace {

const QString saidKey = QStringLiteral("edited_records_said");

} // namespace

QString checkRecordSeals(Store& store, Journal& journal)
{
    QStringList breaks;
    if (const std::optional<QString> entry = journal.firstBrokenSeal())
        breaks << *entry;
    if (const std::optional<QString> row = store.firstBrokenSeal())
        breaks << *row;
    if (breaks.isEmpty())
        return {};
    const QString notice = QStringLiteral("Your records were edited outside Quorvel, from %1.")
                               .arg(breaks.join(QStringLiteral(" and from ")));
    try {
        if (store.getSetting(saidKey) == notice)
            return {};
        store.setSetting(saidKey, notice);
    } catch (const StoreError& error) {
        // Said now all the same; a start after the disk has room says it once more.
        logLine(QStringLiteral("[Store] could not remember the edited records were said: ") +
                QString::fromUtf8(error.what()));
    }
    logLine(QStringLiteral("[Start] ") + notice);
    journal.setEditedNotice(notice);
    return notice;
}
