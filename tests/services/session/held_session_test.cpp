// A restarted program holding its session's row to the guardian's facts, on
// a real SQLite file and real journals: every edit that would end the lock
// is undone and written down once; an honest end is left alone.
#include "services/session/held_session.h"

#include "core/clock.h"
#include "data/journal.h"
#include "data/store.h"

#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

class HeldSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        _store.open(_folder.file(QStringLiteral("quorvel.db")));
        _id = _store.startSession(QStringLiteral("Linear algebra"), QStringLiteral("[\"Exercises 1-4\"]"), 50,
                                  QStringLiteral("The exam is on Friday"));
        _store.saveTimer(_id, 50, _clock.now().addSecs(50 * 60), QString(), std::nullopt, 0);
        _store.saveWorkspace(_id, QStringLiteral("{\"app:okular\":\"Okular\"}"), QString(), QString(), 1);
        _facts = factsOf(*_store.session(_id));
        _clock.advanceSecs(5 * 60);
    }

    static SessionFacts factsOf(const SessionRow& row)
    {
        SessionFacts facts;
        facts.id = row.id;
        facts.startedMs = row.startedAt.toMSecsSinceEpoch();
        facts.deadlineMs = row.deadline->toMSecsSinceEpoch();
        facts.plannedMinutes = row.plannedMinutes;
        facts.clockMinutes = row.clockMinutes;
        facts.allowedJson = row.allowedJson;
        facts.unlocksUsed = row.unlocksUsed;
        facts.context = row.context;
        facts.why = row.why;
        facts.objectivesJson = row.objectivesJson;
        return facts;
    }

    void sql(const QString& statement)
    {
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(_folder.file(QStringLiteral("quorvel.db")));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(statement)) << statement.toStdString();
        }
        QSqlDatabase::removeDatabase(name);
    }

    QString excuses() const
    {
        QFile file(QDir(_folder.path()).filePath(QString::fromLatin1(Journal::excusesFile)));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    TempFolder _folder;
    ManualClock _clock{QDateTime(QDate(2027, 3, 5), QTime(14, 0))};
    Store _store{_clock};
    Journal _journal{_folder.path()};
    qint64 _id = 0;
    SessionFacts _facts;
};

} // namespace

TEST_F(HeldSession, EachEditThatWouldEndTheLockIsUndoneAndWrittenDown)
{
    const struct {
        const char* edit;
        const char* change;
    } cases[] = {
        {"UPDATE sessions SET ended_ms = started_ms + 60000, finished = 1", "it was marked as ended"},
        {"UPDATE sessions SET deadline_ms = started_ms + 320000, started_ms = started_ms - 2700000",
         "the start was moved from 14:00:00 to 13:15:00; the end was moved from 14:50:00 to 14:05:20"},
        {"DELETE FROM sessions", "its row was deleted"},
        {"UPDATE sessions SET allowed_json = '{\"app:okular\":\"Okular\",\"app:xfontsel\":\"xfontsel\"}'",
         "the allowed list was changed (added app:xfontsel)"},
        {"UPDATE sessions SET clock_minutes = 5, unlocks_used = 0",
         "the clock's length was changed from 50 to 5 min; the passes used were changed from 1 to 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        sql(QString::fromLatin1(c.edit));
        EXPECT_FALSE(holdRowToFacts(_store, _journal, _facts, _clock.now()).isEmpty());
        const std::optional<SessionRow> row = _store.liveSession();
        ASSERT_TRUE(row);
        EXPECT_EQ(factsOf(*row), _facts);
        EXPECT_TRUE(excuses().contains(QStringLiteral("]  The session's record was changed while it was locked: ") +
                                       QString::fromLatin1(c.change) + QLatin1Char('.')))
            << excuses().toStdString();
        // Held once, the row agrees: nothing more is written.
        const QString before = excuses();
        EXPECT_TRUE(holdRowToFacts(_store, _journal, _facts, _clock.now()).isEmpty());
        EXPECT_EQ(excuses(), before);
    }
}

TEST_F(HeldSession, WhatTheRunningProgramItselfMovesALittleIsNoEdit)
{
    // Drift folded into the deadline and paused time not yet written back.
    _facts.deadlineMs += 8000;
    _facts.pausedSeconds += 8;
    EXPECT_TRUE(holdRowToFacts(_store, _journal, _facts, _clock.now()).isEmpty());
    EXPECT_TRUE(excuses().isEmpty());
}

TEST_F(HeldSession, AnEndWrittenAfterTheClockRanOutStands)
{
    _clock.advanceSecs(46 * 60);
    _store.endSession(_id, _clock.now(), 0, true, 0, 1);
    EXPECT_TRUE(holdRowToFacts(_store, _journal, _facts, _clock.now()).isEmpty());
    EXPECT_FALSE(_store.liveSession());
    EXPECT_TRUE(excuses().isEmpty());
}
