#include "data/journal.h"

#include "core/log.h"
#include "data/record_seal.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <array>

namespace {

const std::array<const char*, 7> weekdayNames = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                 "Friday", "Saturday", "Sunday"};
const std::array<const char*, 12> monthNames = {"January", "February", "March",     "April",   "May",      "June",
                                                "July",    "August",   "September", "October", "November", "December"};

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString clockTime(const QDateTime& instant)
{
    const QTime time = instant.toLocalTime().time();
    return twoDigits(time.hour()) + QLatin1Char(':') + twoDigits(time.minute());
}

// Cuts off the rest of a minute: 119 seconds give 1. This is plain time between the two instants,
// so pauses are not taken out here.
int wholeMinutesBetween(const QDateTime& from, const QDateTime& to)
{
    // A wall clock set back during a session must not log negative minutes.
    return static_cast<int>(std::max<qint64>(0, from.msecsTo(to) / 60000));
}

// "2027-03-05 14:20", as an entry in the excuses begins.
QString stampOf(const QDateTime& at)
{
    const QDate day = at.toLocalTime().date();
    return QString::number(day.year()) + QLatin1Char('-') + twoDigits(day.month()) + QLatin1Char('-') +
           twoDigits(day.day()) + QLatin1Char(' ') + clockTime(at);
}

QString outcomeWord(SessionOutcome outcome)
{
    switch (outcome) {
    case SessionOutcome::finished:
        return QStringLiteral("finished");
    case SessionOutcome::halved:
        return QStringLiteral("half");
    case SessionOutcome::quit:
        return QStringLiteral("quit");
    }
    // Reached only by a value outside the enum. Without a default case, compilers can warn when a
    // new outcome has no word yet.
    return QString();
}

QString titleOf(const QString& fileName)
{
    if (fileName == QLatin1String(Journal::studyLogFile))
        return QStringLiteral("Every session, day by day.");
    if (fileName == QLatin1String(Journal::excusesFile))
        return QStringLiteral("Every session you walked out of, and what you said.");
    return QStringLiteral("Every day Nubbo signed off on.");
}

QString withoutTrailingSpace(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

// Text typed on any system may carry "\r\n" or "\r"; the journals use "\n" only.
QString unixLineEnds(QString text)
{
    // The pair must go first: replacing the lone "\r" before it would turn one "\r\n" into two
    // line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Whether the heading stands on a line of its own. Matching whole lines keeps a
// subject that happens to quote a heading from hiding the day's real heading.
bool hasLine(const QByteArray& content, const QByteArray& line)
{
    qsizetype from = 0;
    while ((from = content.indexOf(line, from)) >= 0) {
        const qsizetype after = from + line.size();
        const bool startsLine = from == 0 || content.at(from - 1) == '\n';
        // A "\r" also ends the line, so a heading is still found after an editor has saved the
        // file with "\r\n". The size test comes first because a heading at the very end has no
        // byte after it.
        const bool endsLine = after == content.size() || content.at(after) == '\n' || content.at(after) == '\r';
        if (startsLine && endsLine)
            return true;
        from = after;
    }
    return false;
}

void reportFailure(const QString& fileName, const QString& reason)
{
    logLine(QStringLiteral("[Journal] could not write ") + fileName + QStringLiteral(": ") + reason);
}

}  // namespace

QString dayText(const QDateTime& date)
{
    const QDate day = date.toLocalTime().date();
    // Qt counts weekdays from 1 for Monday and months from 1 for January, hence the minus one for
    // both arrays. _append searches the file for this exact text, so a changed wording would no
    // longer match headings already written and would add a second one for the same day.
    return QString::fromLatin1(weekdayNames.at(static_cast<size_t>(day.dayOfWeek() - 1))) + QStringLiteral(", ") +
           QString::number(day.day()) + QLatin1Char(' ') +
           QString::fromLatin1(monthNames.at(static_cast<size_t>(day.month() - 1))) + QLatin1Char(' ') +
           QString::number(day.year());
}

QString hoursText(int minutes)
{
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral(" min");
    const int hours = minutes / 60;
    const int rest = minutes % 60;
    if (rest == 0)
        return QString::number(hours) + QStringLiteral(" h");
    return QString::number(hours) + QStringLiteral(" h ") + QString::number(rest);
}

QString daySlug(const QDateTime& date)
{
    const QDate day = date.toLocalTime().date();
    return QString::number(day.year()) + QLatin1Char('-') + twoDigits(day.month()) + QLatin1Char('-') +
           twoDigits(day.day());
}

bool Journal::logSession(const QString& what, const QDateTime& end, SessionOutcome outcome, int plannedMinutes,
                         const QDateTime& start) const
{
    const QString subject = what.trimmed();
    // The padding lines up the columns: "50 min planned" has 14 characters and is filled to 18.
    // leftJustified does not cut longer text, and the subject stands last so that its length
    // shifts nothing.
    const QString line = QStringLiteral("  ") + clockTime(start) + QStringLiteral(" → ") + clockTime(end) +
                         QStringLiteral("  ·  ") +
                         (QString::number(plannedMinutes) + QStringLiteral(" min planned")).leftJustified(18) +
                         (QString::number(wholeMinutesBetween(start, end)) + QStringLiteral(" min done")).leftJustified(16) +
                         outcomeWord(outcome).leftJustified(10) + (subject.isEmpty() ? QStringLiteral("—") : subject);
    // Passing the start files a session from 23:50 to 00:20 under the day it began.
    return _append(QString::fromLatin1(studyLogFile), line, start);
}

bool Journal::logExcuse(const QDateTime& at, const QString& what, int minutesSat, int plannedMinutes,
                        const QString& excuse, const QString& why) const
{
    const QString stamp = stampOf(at);
    const QString subject = what.trimmed();
    const QString reason = why.trimmed();
    QString said = unixLineEnds(excuse).trimmed();
    said.replace(QLatin1Char('\n'), QStringLiteral("\n    "));

    const QStringList lines = {
        QLatin1Char('[') + stamp + QStringLiteral("]  quit after ") + QString::number(minutesSat) +
            QStringLiteral(" of ") + QString::number(plannedMinutes) + QStringLiteral(" min on ") +
            (subject.isEmpty() ? QStringLiteral("nothing in particular") : subject),
        QStringLiteral("  Why I started: ") + (reason.isEmpty() ? QStringLiteral("(not said)") : reason),
        QStringLiteral("  What I said instead:"),
        QStringLiteral("    ") + said,
    };
    return _append(QString::fromLatin1(excusesFile), withoutTrailingSpace(lines.join(QLatin1Char('\n'))), std::nullopt);
}

bool Journal::noteInExcuses(const QDateTime& at, const QString& note) const
{
    const QString entry = QLatin1Char('[') + stampOf(at) + QStringLiteral("]  ") + unixLineEnds(note).trimmed();
    return _append(QString::fromLatin1(excusesFile), withoutTrailingSpace(entry), std::nullopt);
}

std::optional<QString> Journal::firstBrokenSeal() const
{
    for (const char* name : {studyLogFile, excusesFile, certificatesFile}) {
        QFile file(QDir(_folder).filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        if (const std::optional<QString> entry = record_seal::firstBreakIn(file.readAll()))
            return QString::fromLatin1(name) + QStringLiteral(" at “") + *entry + QStringLiteral("”");
    }
    return std::nullopt;
}

bool Journal::signCertificate(const Certificate& certificate) const
{
    QStringList lines = {
        QStringLiteral("╔══════════════════════════════════════════════════════╗"),
        QStringLiteral("║        C E R T I F I C A T E   O F   F O C U S       ║"),
        QStringLiteral("╚══════════════════════════════════════════════════════╝"),
        QString(),
        QStringLiteral("  ") + dayText(certificate.date),
        QString(),
        QStringLiteral("  Anchor: ") + hoursText(certificate.anchorMinutes) + QStringLiteral(" of focus work."),
        QStringLiteral("  Done:   ") + hoursText(certificate.minutes) + QStringLiteral(", across ") +
            QString::number(certificate.sessions) + QStringLiteral(" session") +
            (certificate.sessions == 1 ? QString() : QStringLiteral("s")) + QLatin1Char('.'),
        QString(),
    };
    const QString lastWhat = certificate.lastWhat.trimmed();
    // The extra empty string keeps a blank line between this optional sentence and the closing
    // one; without a subject both are left out.
    if (!lastWhat.isEmpty())
        lines << QStringLiteral("  Last of them: ") + lastWhat + QLatin1Char('.') << QString();
    lines << QStringLiteral("  Anchor met. Nothing to argue with.") << QString()
          << QString(35, QLatin1Char(' ')) + QStringLiteral("\\(•ᴗ•)/")
          << QString(33, QLatin1Char(' ')) + QStringLiteral("— signed, Nubbo");
    return _append(QString::fromLatin1(certificatesFile), withoutTrailingSpace(lines.join(QLatin1Char('\n'))),
            std::nullopt);
}

bool Journal::_append(const QString& fileName, const QString& entry, const std::optional<QDateTime>& dayOf) const
{
    if (!QDir().mkpath(_folder)) {
        reportFailure(fileName, QStringLiteral("cannot create the folder ") + QDir::toNativeSeparators(_folder));
        return false;
    }
    QFile file(QDir(_folder).filePath(fileName));
    const bool isNew = !file.exists() || file.size() == 0;

    QByteArray before;
    if (!isNew) {
        if (!file.open(QIODevice::ReadOnly)) {
            reportFailure(fileName, file.errorString());
            return false;
        }
        before = file.readAll();
        file.close();
    }
    QString text;
    if (isNew) {
        text += QStringLiteral("# ") + titleOf(fileName) + QLatin1Char('\n') +
                QStringLiteral("# Written by Quorvel. Nothing in here leaves this machine.\n\n");
    }
    if (dayOf) {
        const QString heading = QStringLiteral("── ") + dayText(*dayOf) + QStringLiteral(" ──");
        if (!hasLine(before, heading.toUtf8()))
            text += heading + QLatin1Char('\n');
    }
    text += entry + QLatin1Char('\n');
    // Each entry closes with a seal over the one before and its own text.
    text += QString::fromLatin1(record_seal::lineFor(before, text.toUtf8()));
    if (!dayOf)
        text += QLatin1Char('\n');

    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        reportFailure(fileName, file.errorString());
        return false;
    }
    const qint64 sizeBefore = file.size();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        reportFailure(fileName, file.errorString());
        // A disk that filled half-way must not leave half an entry behind,
        // which the entry written again later would follow.
        file.close();
        QFile::resize(file.fileName(), sizeBefore);
        return false;
    }
    return true;
}
