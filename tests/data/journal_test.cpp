#include "data/journal.h"
#include "data/stopped_from_outside.h"

#include "support/log_capture.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QDateTime at(int day, int hour, int minute)
{
    return QDateTime(QDate(2027, 3, day), QTime(hour, minute));
}

std::string contentOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot read " + path.toStdString() + ">";
    return file.readAll().toStdString();
}

std::string golden(const char* name)
{
    return contentOf(QStringLiteral(QUORVEL_SOURCE_DIR "/tests/data/golden/") + QLatin1String(name));
}

class JournalTest : public ::testing::Test {
protected:
    // A folder that does not exist yet: the journal makes it.
    QString folder() const { return tmp.file(QStringLiteral("data/Quorvel")); }
    std::string sealed(const char* name) const { return contentOf(QDir(folder()).filePath(QLatin1String(name))); }
    // The entries as a reader reads them, without the seal that closes each.
    std::string written(const char* name) const
    {
        QString text = QString::fromStdString(sealed(name));
        text.remove(QRegularExpression(QStringLiteral("(?m)^  seal [0-9a-f]{16}\\n")));
        return text.toStdString();
    }

    TempFolder tmp;
    Journal journal{folder()};
};

TEST_F(JournalTest, StudyLogGroupsSessionsUnderTheDayTheyStarted)
{
    journal.logSession(QStringLiteral("linear algebra"), at(4, 9, 50), SessionOutcome::finished, 50, at(4, 9, 0));
    EXPECT_EQ(written("study_log.txt"),
              "# Every session, day by day.\n"
              "# Written by Quorvel. Nothing in here leaves this machine.\n"
              "\n"
              "── Thursday, 4 March 2027 ──\n"
              "  09:00 → 09:50  ·  50 min planned    50 min done     finished  linear algebra\n");

    journal.logSession(QStringLiteral("  "), at(4, 10, 20), SessionOutcome::quit, 45, at(4, 10, 0));
    // Across midnight: still the day it started, and the whole 40 minutes.
    journal.logSession(QStringLiteral("history"), at(5, 0, 20), SessionOutcome::halved, 80, at(4, 23, 40));
    journal.logSession(QStringLiteral("Statistik für Anfänger"), at(5, 10, 0), SessionOutcome::finished, 120,
                       at(5, 8, 0));
    EXPECT_EQ(written("study_log.txt"), golden("study_log.txt"));
}

TEST_F(JournalTest, ExcusesAreIndentedBlocksWithFixedWordsForWhatWasNotSaid)
{
    journal.logExcuse(at(4, 10, 20), QStringLiteral("linear algebra"), 20, 50,
                      QStringLiteral("  I was tired.\r\nThe room was cold.\nAnd I gave up.  \n"),
                      QStringLiteral("exam on Monday"));
    journal.logExcuse(at(5, 7, 5), QString(), 3, 25, QStringLiteral("no reason"), QStringLiteral(" "));
    EXPECT_EQ(written("excuses.txt"), golden("excuses.txt"));
}

// Closed at start after its clock ran out with the program gone: an excuse
// block of the same form, stamped at its last heartbeat, with what it sat
// (pauses left out) and what it still had.
TEST_F(JournalTest, ASessionStoppedFromOutsideGetsAnExcuseBlockSayingSo)
{
    SessionRow row;
    row.startedAt = at(5, 9, 0);
    row.plannedMinutes = 50;
    row.clockMinutes = 50;
    row.context = QStringLiteral("linear algebra");
    row.why = QStringLiteral("exam on Monday");
    row.pausedSeconds = 5 * 60;
    row.deadline = at(5, 9, 55);
    row.endedAt = at(5, 9, 20);
    logStoppedFromOutside(journal, {row});
    EXPECT_EQ(written("excuses.txt"),
              "# Every session you walked out of, and what you said.\n"
              "# Written by Quorvel. Nothing in here leaves this machine.\n"
              "\n"
              "[2027-03-05 09:20]  quit after 20 of 50 min on linear algebra\n"
              "  Why I started: exam on Monday\n"
              "  What I said instead:\n"
              "    Nothing. Quorvel was stopped from outside (killed, crashed, or the computer went off) and was "
              "not back before the clock ran out. 15 min sat, 35 min still to go.\n"
              "\n");
}

TEST_F(JournalTest, CertificatesAreFramedAndCountSessionsInWords)
{
    journal.signCertificate({at(5, 18, 0), 180, 185, 1, QStringLiteral("linear algebra")});
    journal.signCertificate({at(6, 21, 30), 90, 200, 3, QString()});
    EXPECT_EQ(written("certificates.txt"), golden("certificates.txt"));
}

TEST_F(JournalTest, ADeletedLogStartsAfreshWithItsHeaderAndHeading)
{
    journal.logSession(QStringLiteral("chemistry"), at(5, 9, 30), SessionOutcome::finished, 30, at(5, 9, 0));
    ASSERT_TRUE(QFile::remove(QDir(folder()).filePath(QStringLiteral("study_log.txt"))));

    journal.logSession(QStringLiteral("physics"), at(5, 11, 0), SessionOutcome::finished, 60, at(5, 10, 0));
    EXPECT_EQ(written("study_log.txt"),
              "# Every session, day by day.\n"
              "# Written by Quorvel. Nothing in here leaves this machine.\n"
              "\n"
              "── Friday, 5 March 2027 ──\n"
              "  10:00 → 11:00  ·  60 min planned    60 min done     finished  physics\n");
}

TEST_F(JournalTest, AnEmptiedLogCountsAsNewAndAQuotedHeadingIsNotTheHeading)
{
    QDir().mkpath(folder());
    QFile(QDir(folder()).filePath(QStringLiteral("study_log.txt"))).open(QIODevice::WriteOnly);

    journal.logSession(QStringLiteral("── Friday, 5 March 2027 ──"), at(4, 9, 30), SessionOutcome::finished, 30,
                       at(4, 9, 0));
    journal.logSession(QStringLiteral("reading"), at(5, 9, 30), SessionOutcome::finished, 30, at(5, 9, 0));
    EXPECT_EQ(written("study_log.txt"),
              "# Every session, day by day.\n"
              "# Written by Quorvel. Nothing in here leaves this machine.\n"
              "\n"
              "── Thursday, 4 March 2027 ──\n"
              "  09:00 → 09:30  ·  30 min planned    30 min done     finished  ── Friday, 5 March 2027 ──\n"
              "── Friday, 5 March 2027 ──\n"
              "  09:00 → 09:30  ·  30 min planned    30 min done     finished  reading\n");
}

TEST(JournalFailure, AnUnwritableFileLosesOnlyThatEntryWithOneLogLine)
{
    TempFolder tmp;
    LogCapture log;

    // The folder's place is taken by a file: nothing can be written at all.
    QFile(tmp.file(QStringLiteral("blocked"))).open(QIODevice::WriteOnly);
    const Journal blocked(tmp.file(QStringLiteral("blocked/Quorvel")));
    blocked.logSession(QStringLiteral("maths"), at(5, 9, 30), SessionOutcome::finished, 30, at(5, 9, 0));
    EXPECT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().value(0).startsWith(QStringLiteral("[Journal] could not write study_log.txt: ")));

    // One journal file's place is taken by a folder: the others still work.
    log.clear();
    const Journal journal(tmp.path());
    QDir().mkpath(tmp.file(QStringLiteral("excuses.txt")));
    journal.logExcuse(at(5, 9, 10), QStringLiteral("maths"), 10, 30, QStringLiteral("bored"), QString());
    journal.logSession(QStringLiteral("maths"), at(5, 9, 10), SessionOutcome::quit, 30, at(5, 9, 0));
    EXPECT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("[Journal] could not write excuses.txt: ")));
    EXPECT_NE(contentOf(tmp.file(QStringLiteral("study_log.txt"))).find("quit      maths"), std::string::npos);
}

TEST(JournalText, HoursDaysAndSlugs)
{
    const std::pair<int, const char*> hours[] = {
        {0, "0 min"}, {59, "59 min"}, {60, "1 h"}, {61, "1 h 1"}, {125, "2 h 5"}, {720, "12 h"},
    };
    for (const auto& [minutes, text] : hours)
        EXPECT_EQ(hoursText(minutes), QLatin1String(text)) << minutes;

    const QDateTime fifthOfMarch(QDate(2027, 3, 5), QTime(23, 59));
    EXPECT_EQ(dayText(fifthOfMarch), QStringLiteral("Friday, 5 March 2027"));
    EXPECT_EQ(daySlug(fifthOfMarch), QStringLiteral("2027-03-05"));
    EXPECT_EQ(dayText(QDateTime(QDate(2026, 11, 29), QTime(0, 0))), QStringLiteral("Sunday, 29 November 2026"));
    EXPECT_EQ(daySlug(QDateTime(QDate(2026, 11, 29), QTime(0, 0))), QStringLiteral("2026-11-29"));

    const Certificate certificate{fifthOfMarch, 180, 200, 2, QString()};
    EXPECT_EQ(certificate.slug(), QStringLiteral("2027-03-05"));
}

}  // namespace
