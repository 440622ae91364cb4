#include "services/session/edited_records.h"

#include "core/clock.h"
#include "data/journal.h"
#include "data/store.h"

#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

// An excuse edited in its file and a row closed by hand: said once, naming
// both, and not again at the next start that finds the same.
TEST(EditedRecords, AreSaidOnceNamingWhereTheyWereEdited)
{
    TempFolder folder;
    ManualClock clock(QDateTime(QDate(2027, 3, 5), QTime(9, 0)));
    Store store(clock);
    store.open(folder.file(QStringLiteral("quorvel.db")));
    Journal journal(folder.path());
    EXPECT_TRUE(checkRecordSeals(store, journal).isEmpty());

    journal.logExcuse(clock.now(), QStringLiteral("Physics"), 5, 50, QStringLiteral("I was tired"), QStringLiteral("exam"));
    QFile excuses(QDir(folder.path()).filePath(QString::fromLatin1(Journal::excusesFile)));
    ASSERT_TRUE(excuses.open(QIODevice::ReadWrite));
    const QByteArray edited = excuses.readAll().replace("I was tired", "The power was cut");
    excuses.resize(0);
    excuses.write(edited);
    excuses.close();
    const qint64 id = store.startSession(QStringLiteral("Physics"), QStringLiteral("[]"), 50, QStringLiteral("exam"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("by hand"));
        db.setDatabaseName(folder.file(QStringLiteral("quorvel.db")));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE sessions SET ended_ms = started_ms + 3000000, finished = 1 WHERE id = %1")
                               .arg(id)));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("by hand"));

    const QString notice = checkRecordSeals(store, journal);
    EXPECT_TRUE(notice.startsWith(QStringLiteral("Your records were edited outside Quorvel, from excuses.txt at “[2027-03-05 09:00]  quit after 5 of 50 min on Physics”")))
        << notice.toStdString();
    EXPECT_TRUE(notice.endsWith(QStringLiteral(" and from the session of 2027-03-05 09:00 on Physics in the database.")))
        << notice.toStdString();
    EXPECT_EQ(journal.editedNotice(), notice);

    Journal nextStart(folder.path());
    EXPECT_TRUE(checkRecordSeals(store, nextStart).isEmpty());
    EXPECT_TRUE(nextStart.editedNotice().isEmpty());
}
