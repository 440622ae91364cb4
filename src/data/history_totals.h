#pragma once

#include <QDate>
#include <QString>

// Closed sessions added up by the store, for looking back over the history.
// Minutes are minutes sat (pauses left out, capped by the clock), as the
// anchor counts them.

// One local day with at least one closed session.
struct DayTotal {
    QDate day;
    int minutes = 0;
    int sessions = 0;
};

// The sessions of a span, by how they ended: the clock ran out on the full
// length (finished), ran out after halving (halved), or did not (quit, which
// includes sessions closed after a crash).
struct PeriodTotals {
    int minutes = 0;
    int finished = 0;
    int halved = 0;
    int quit = 0;

    int sessions() const { return finished + halved + quit; }
};

// The minutes of one subject exactly as typed.
struct SubjectTotal {
    QString subject;
    int minutes = 0;
};

// What one closed session gave away: unlocks spent, seconds nobody was at the desk.
struct SessionMarks {
    int unlocksUsed = 0;
    int absenceSeconds = 0;
};
