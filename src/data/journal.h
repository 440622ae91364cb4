#pragma once

#include "data/certificate.h"
#include "data/session_outcome.h"

#include <QDateTime>
#include <QString>

#include <optional>

// "Friday, 5 March 2027": English names, whatever the system's language.
QString dayText(const QDateTime& date);
// 59 → "59 min", 60 → "1 h", 125 → "2 h 5".
QString hoursText(int minutes);
// "2027-03-05".
QString daySlug(const QDateTime& date);

// The three plain-text journals in the data folder. They are only ever
// appended to, so a person can keep them open in an editor. A write that fails
// is logged, leaves the file as it was and answers false, so the caller can
// try the same entry again later (a full disk); it never throws.
class Journal {
public:
    static constexpr auto studyLogFile = "study_log.txt";
    static constexpr auto excusesFile = "excuses.txt";
    static constexpr auto certificatesFile = "certificates.txt";

    explicit Journal(QString folder) : _folder(std::move(folder)) {}

    const QString& folder() const { return _folder; }

    // One line under the heading of the day the session started.
    bool logSession(const QString& what, const QDateTime& end, SessionOutcome outcome, int plannedMinutes,
                    const QDateTime& start) const;
    bool logExcuse(const QDateTime& at, const QString& what, int minutesSat, int plannedMinutes,
                   const QString& excuse, const QString& why) const;
    bool signCertificate(const Certificate& certificate) const;
    // A stamped paragraph in the excuses about what happened to a locked
    // session without a word from the user (its record edited, a freeze).
    bool noteInExcuses(const QDateTime& at, const QString& note) const;

    // Where a journal's seals first do not hold: the file and the entry,
    // e.g. excuses.txt at “[2027-03-05 14:20]  quit after …”. None when all hold.
    std::optional<QString> firstBrokenSeal() const;
    // What this run found edited outside Quorvel, said where history is read;
    // empty when nothing was, or it was said at an earlier start.
    const QString& editedNotice() const { return _editedNotice; }
    void setEditedNotice(const QString& notice) { _editedNotice = notice; }

private:
    // Adds the file's header when it is new or empty, and dayOf's heading when
    // the file has none yet; an entry without a day is followed by an empty line.
    bool _append(const QString& fileName, const QString& entry, const std::optional<QDateTime>& dayOf) const;

    QString _folder;
    QString _editedNotice;
};
