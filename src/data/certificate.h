#pragma once

#include <QDateTime>
#include <QString>

// One day on which the focused minutes reached the anchor, as signed into the
// certificates journal and shown on the done screen.
struct Certificate {
    QDateTime date;     // when it was signed (local)
    int anchorMinutes = 0;
    int minutes = 0;    // focused that day
    int sessions = 0;   // closed sessions that day
    QString lastWhat;   // subject of the session that met the anchor

    // The signed day, as kept in last_certificate_day and used for the PNG's name.
    QString slug() const;
};
