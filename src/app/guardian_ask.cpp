#include "app/guardian_ask.h"

#include "app/guardian.h"
#include "app/peer_process.h"
#include "core/clock.h"
#include "core/log.h"
#include "data/journal.h"
#include "data/store.h"
#include "services/session/held_session.h"

#include <QDeadlineTimer>
#include <QLocalSocket>

#include <cstring>

std::optional<GuardianWord> askGuardian(const QString& dataFolder, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    Guardian::connectTo(socket, dataFolder);
    if (!socket.waitForConnected(timeoutMs) || !peerRunsThisProgram(socket))
        return std::nullopt;
    socket.write(Guardian::askLine);
    socket.flush();
    GuardianWord word;
    while (!deadline.hasExpired()) {
        if (!socket.canReadLine() && !socket.waitForReadyRead(int(deadline.remainingTime())))
            return std::nullopt;
        while (socket.canReadLine()) {
            const QByteArray line = socket.readLine();
            if (line.startsWith(Guardian::gapWord)) {
                word.silentSeconds = line.mid(qsizetype(std::strlen(Guardian::gapWord))).trimmed().toLongLong();
                continue;
            }
            if (line.startsWith(Guardian::factsWord))
                word.facts = SessionFacts::fromJson(line.mid(qsizetype(std::strlen(Guardian::factsWord))));
            socket.disconnectFromServer();
            return word;
        }
    }
    return std::nullopt;
}

void takeSessionFromGuardian(Store& store, const QString& dataFolder)
{
    const std::optional<GuardianWord> word = askGuardian(dataFolder);
    if (!word)
        return;
    const Journal journal(dataFolder);
    const QDateTime now = store.clock().now();
    if (word->silentSeconds > 0) {
        const QString note = QStringLiteral("Quorvel did not answer for %1 s and was started again.")
                                 .arg(word->silentSeconds);
        logLine(QStringLiteral("[Session] ") + note);
        journal.noteInExcuses(now, note);
    }
    if (word->facts)
        holdRowToFacts(store, journal, *word->facts, now);
}
