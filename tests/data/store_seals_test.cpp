// The closed rows' chain of seals, on a real SQLite file edited the way a
// student with `sqlite3` would.
#include "core/clock.h"
#include "data/store.h"

#include "support/temp_folder.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

class StoreSeals : public ::testing::Test {
protected:
    void SetUp() override { store.open(path); }

    // A session sat and closed, `minutes` long.
    qint64 closedSession(const QString& subject, int minutes, bool finished)
    {
        const qint64 id = store.startSession(subject, QStringLiteral("[]"), minutes, QStringLiteral("exam"));
        clock.advanceSecs(qint64(minutes) * 60);
        store.endSession(id, clock.now(), 0, finished, 0, 0);
        clock.advanceSecs(600);
        return id;
    }

    void sql(const QString& statement)
    {
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(statement)) << statement.toStdString();
        }
        QSqlDatabase::removeDatabase(name);
    }

    TempFolder folder;
    QString path = folder.file(QStringLiteral("quorvel.db"));
    ManualClock clock{QDateTime(QDate(2027, 3, 5), QTime(9, 0))};
    Store store{clock};
};

} // namespace

TEST_F(StoreSeals, ClosedRowsHoldTheirSealsAndEachEditIsFoundAtItsRow)
{
    closedSession(QStringLiteral("Physics"), 50, true);
    const qint64 second = closedSession(QStringLiteral("Chemistry"), 25, false);
    closedSession(QStringLiteral("Biology"), 30, true);
    EXPECT_FALSE(store.firstBrokenSeal());

    const struct {
        const char* edit;
        const char* undo;
    } edits[] = {
        {"UPDATE sessions SET finished = 1 WHERE id = %1", "UPDATE sessions SET finished = 0 WHERE id = %1"},
        {"UPDATE sessions SET ended_ms = ended_ms + 600000 WHERE id = %1",
         "UPDATE sessions SET ended_ms = ended_ms - 600000 WHERE id = %1"},
        {"UPDATE sessions SET context = 'Maths' WHERE id = %1", "UPDATE sessions SET context = 'Chemistry' WHERE id = %1"},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.edit);
        sql(QString::fromLatin1(e.edit).arg(second));
        const std::optional<QString> broken = store.firstBrokenSeal();
        ASSERT_TRUE(broken);
        EXPECT_TRUE(broken->startsWith(QStringLiteral("the session of 2027-03-05 10:00 on "))) << broken->toStdString();
        sql(QString::fromLatin1(e.undo).arg(second));
        EXPECT_FALSE(store.firstBrokenSeal());
    }
}

// Killed, then closed by hand before the next start: the row has no seal.
TEST_F(StoreSeals, ARowClosedByHandIsFound)
{
    closedSession(QStringLiteral("Physics"), 50, true);
    const qint64 open = store.startSession(QStringLiteral("Chemistry"), QStringLiteral("[]"), 25, QStringLiteral("exam"));
    sql(QStringLiteral("UPDATE sessions SET ended_ms = started_ms + 1500000, finished = 1 WHERE id = %1").arg(open));
    const std::optional<QString> broken = store.firstBrokenSeal();
    ASSERT_TRUE(broken);
    EXPECT_TRUE(broken->contains(QStringLiteral("on Chemistry"))) << broken->toStdString();
}

// A store from before there were seals: its closed rows start the chain;
// the program's own closing of a dangling row is sealed.
TEST_F(StoreSeals, RowsClosedBeforeSealsStartTheChain)
{
    closedSession(QStringLiteral("Physics"), 50, true);
    const qint64 dangling = store.startSession(QStringLiteral("Chemistry"), QStringLiteral("[]"), 25, QStringLiteral("exam"));
    sql(QStringLiteral("UPDATE sessions SET seal = ''"));
    sql(QStringLiteral("UPDATE settings SET value = '%1' WHERE key = 'sealed_from_id'").arg(dangling));
    EXPECT_FALSE(store.firstBrokenSeal());
    clock.advanceSecs(3600);
    ASSERT_EQ(store.closeDanglingSessions().size(), 1u);
    closedSession(QStringLiteral("Biology"), 30, true);
    EXPECT_FALSE(store.firstBrokenSeal());
}
