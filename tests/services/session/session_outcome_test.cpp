// What a session leaves behind when it ends: the day plan, the journals, the
// day's banked minutes and its one certificate.
#include "support/session_fixture.h"

#include "data/day_plan.h"

#include <QFile>

namespace {
QString readFile(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}
}  // namespace

TEST_F(SessionFixture, ABlockIsMarkedDoneOnlyWhenItsSessionFinishes)
{
    struct Case {
        const char* name;
        bool halve;
        bool quit;
        bool done;
    } cases[] = {{"finished", false, false, true}, {"halved, then ran out", true, false, true}, {"quit", false, true, false}};
    for (const Case& c : cases) {
        DayPlan plan = DayPlan::load(settings, clock);
        const PlanBlock block = plan.add(QStringLiteral("Essay"), 30);
        session->begin(block.id, 30, {}, QStringLiteral("Essay"), QString());
        EXPECT_EQ(settings.activeBlockId(), block.id);
        session->lockIn();
        tickSeconds(60);
        if (c.halve)
            session->halve();
        if (c.quit)
            session->stop(false, QStringLiteral("left early"));
        else
            tickSeconds(30 * 60);
        EXPECT_EQ(session->phase(), FocusPhase::done) << c.name;
        EXPECT_EQ(DayPlan::load(settings, clock).byId(block.id)->done, c.done) << c.name;
        EXPECT_EQ(settings.activeBlockId(), QString()) << c.name;
        session->reset();
    }
}

TEST_F(SessionFixture, StudyLogAndExcusesAreWrittenAtStop)
{
    lockIn(50, QStringLiteral("Organic chemistry"));
    tickSeconds(12 * 60);
    session->stop(false, QStringLiteral("  the fire alarm\nwent off  "));
    const QString log = readFile(folder.file(QStringLiteral("study_log.txt")));
    EXPECT_TRUE(log.contains(QStringLiteral("Organic chemistry"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("quit"))) << log.toStdString();
    const QString excuses = readFile(folder.file(QStringLiteral("excuses.txt")));
    EXPECT_TRUE(excuses.contains(QStringLiteral("the fire alarm"))) << excuses.toStdString();

    // A blank excuse writes nothing to the excuses journal.
    session->reset();
    lockIn(50, QStringLiteral("Physics"));
    session->stop(false, QStringLiteral("   "));
    EXPECT_FALSE(readFile(folder.file(QStringLiteral("excuses.txt"))).contains(QStringLiteral("Physics")));
}

TEST_F(SessionFixture, TheAnchorSignsOneCertificatePerDayEvenWithoutAJournal)
{
    withJournal = false;
    session = makeSession();
    settings.setAnchorMinutes(180);
    for (int i = 0; i < 3; ++i) {
        lockIn(100, QStringLiteral("Session %1").arg(i + 1));
        tickSeconds(100 * 60);
        ASSERT_EQ(session->phase(), FocusPhase::done);
        EXPECT_EQ(session->bankedMinutes(), 100 * (i + 1));
        EXPECT_EQ(session->certificate().has_value(), i == 1) << "session " << i + 1;
        session->reset();
    }
    EXPECT_EQ(settings.lastCertificateDay(), QStringLiteral("2026-12-15"));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("certificates.txt"))));
}

TEST_F(SessionFixture, AQuitSessionThatSatLongEnoughSignsTheCertificate)
{
    settings.setAnchorMinutes(180);
    lockIn(240, QStringLiteral("Marathon"));
    tickSeconds(190 * 60);
    session->stop(false, QStringLiteral("enough for today"));
    ASSERT_TRUE(session->certificate());
    EXPECT_EQ(session->certificate()->minutes, 190);
    EXPECT_EQ(session->certificate()->sessions, 1);
    EXPECT_EQ(session->certificate()->lastWhat, QStringLiteral("Marathon"));
    EXPECT_TRUE(readFile(folder.file(QStringLiteral("certificates.txt"))).contains(QStringLiteral("Marathon")));
}

// An anchor put into the table by hand signs the certificate the program
// would have: clamped into 30 … 720 minutes, or the default when unreadable.
TEST_F(SessionFixture, TheCertificateReadsTheStoredAnchorClamped)
{
    struct Case {
        const char* stored;
        int anchor;
        const char* line;
    } cases[] = {{"0", 30, "  Anchor: 30 min of focus work."},
                 {"100000", 720, "  Anchor: 12 h of focus work."},
                 {"abc", 180, "  Anchor: 3 h of focus work."}};
    for (const Case& c : cases) {
        TempFolder day;
        Store dayStore(clock);
        dayStore.open(day.file(QStringLiteral("quorvel.db")));
        dayStore.setSetting(QStringLiteral("anchor_minutes"), QString::fromLatin1(c.stored));
        Settings daySettings(dayStore);
        Journal dayJournal(day.path());
        FocusSession daySession({.store = dayStore, .settings = daySettings, .clock = clock, .journal = &dayJournal});
        // Earlier today, all but the last half hour of the anchor.
        clock.set(QDateTime(clock.now().date(), QTime(0, 5)));
        for (int banked = 0; banked < c.anchor - 30; banked += 240) {
            const int length = std::min(240, c.anchor - 30 - banked);
            const qint64 id = dayStore.startSession(QStringLiteral("earlier"), QStringLiteral("[]"), length, QString());
            clock.advanceSecs(qint64(length) * 60);
            dayStore.endSession(id, clock.now(), 0, true, 0, 0);
        }
        daySession.begin(std::nullopt, 30, {}, QStringLiteral("Latin"), QString());
        daySession.lockIn();
        for (int second = 0; second < 30 * 60 && daySession.phase() == FocusPhase::locked; ++second) {
            clock.advanceSecs(1);
            daySession.tick();
        }
        ASSERT_TRUE(daySession.certificate()) << c.stored;
        EXPECT_EQ(daySession.certificate()->anchorMinutes, c.anchor) << c.stored;
        QFile certificates(day.file(QString::fromLatin1(Journal::certificatesFile)));
        ASSERT_TRUE(certificates.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(certificates.readAll()).contains(QString::fromUtf8(c.line))) << c.stored;
    }
}
