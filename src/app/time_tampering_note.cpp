#include "app/time_tampering_note.h"

#include "core/clock.h"
#include "core/log.h"
#include "data/journal.h"
#include "data/store.h"

#include <QProcessEnvironment>

QStringList timeChangingVariables()
{
    QStringList found;
    const QStringList names = QProcessEnvironment::systemEnvironment().keys();
    for (const QString& name : names) {
        const bool loader = name == QLatin1String("LD_PRELOAD") || name == QLatin1String("LD_AUDIT");
        if (loader || name.startsWith(QLatin1String("FAKETIME")))
            found << name;
    }
    found.sort();
    return found;
}

void noteTimeTampering(Store& store, const Journal& journal)
{
    const QStringList found = timeChangingVariables();
    if (found.isEmpty())
        return;
    const QString names = found.join(QStringLiteral(", "));
    logLine(QStringLiteral("[Start] started with %1 set; the clocks are read from the kernel all the same").arg(names));
    if (!store.liveSession())
        return;
    journal.noteInExcuses(store.clock().now(),
                          QStringLiteral("Quorvel came back into a locked session started with %1 set, which can "
                                         "make programs see another time. Its clocks are the kernel's.")
                              .arg(names));
}
