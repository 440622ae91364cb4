// The journals' seals, on real files written by the journal: they hold as
// written, and every quiet edit is found at the entry where it was made.
#include "data/journal.h"

#include "support/temp_folder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class RecordSeal : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int day = 1; day <= 3; ++day)
            journal.logExcuse(QDateTime(QDate(2027, 3, day), QTime(10, 0)), QStringLiteral("Physics"), 5, 50,
                              QStringLiteral("Excuse number %1").arg(day), QStringLiteral("exam"));
    }

    QString path() const { return QDir(tmp.path()).filePath(QString::fromLatin1(Journal::excusesFile)); }
    QByteArray read() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void write(const QByteArray& content) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    TempFolder tmp;
    Journal journal{tmp.path()};
};

} // namespace

TEST_F(RecordSeal, EachEntryClosesWithASealAndAllHoldAsWritten)
{
    EXPECT_EQ(read().count("\n  seal "), 3);
    EXPECT_FALSE(journal.firstBrokenSeal());
    journal.logSession(QStringLiteral("Physics"), QDateTime(QDate(2027, 3, 3), QTime(11, 0)), SessionOutcome::finished,
                       50, QDateTime(QDate(2027, 3, 3), QTime(10, 10)));
    EXPECT_FALSE(journal.firstBrokenSeal());
}

TEST_F(RecordSeal, AnEditIsFoundAtTheEntryWhereItWasMade)
{
    const QByteArray original = read();
    const qsizetype second = original.indexOf("[2027-03-02");
    const qsizetype third = original.indexOf("[2027-03-03");
    const struct {
        const char* what;
        QByteArray content;
        const char* foundAt;
    } edits[] = {
        {"a word changed", QByteArray(original).replace("Excuse number 2", "Excuse number 9"), "[2027-03-02 10:00]"},
        {"a minute changed", QByteArray(original).replace("quit after 5 of 50", "quit after 50 of 50"),
         "[2027-03-01 10:00]"},
        {"an entry removed with its seal", original.left(second) + original.mid(third), "[2027-03-03 10:00]"},
        {"a line added at the end", original + "[2027-03-04 10:00]  made up\n", "[2027-03-04 10:00]  made up"},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.what);
        write(edit.content);
        const std::optional<QString> broken = journal.firstBrokenSeal();
        ASSERT_TRUE(broken);
        EXPECT_TRUE(broken->startsWith(QStringLiteral("excuses.txt at “") + QString::fromLatin1(edit.foundAt)))
            << broken->toStdString();
    }
}

// A journal from before there were seals: its entries start the chain, which
// from then on covers them too.
TEST_F(RecordSeal, AnUnsealedOldJournalStartsTheChain)
{
    QByteArray old = read();
    old.replace(QByteArray("  seal "), QByteArray("  old  "));
    write(old);
    EXPECT_FALSE(journal.firstBrokenSeal());
    journal.logExcuse(QDateTime(QDate(2027, 3, 4), QTime(9, 0)), QStringLiteral("Physics"), 1, 50,
                      QStringLiteral("New one"), QStringLiteral("exam"));
    EXPECT_FALSE(journal.firstBrokenSeal());
    write(read().replace("Excuse number 1", "Excuse number 7"));
    EXPECT_TRUE(journal.firstBrokenSeal());
}
