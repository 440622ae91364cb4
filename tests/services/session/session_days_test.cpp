// Days are local and run from midnight to midnight: 23 or 25 hours when the
// clocks change. ctest runs this file with TZ=Europe/Berlin.
#include "support/session_fixture.h"

#include "core/local_day.h"

#include <QFile>

namespace {

QString readFile(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

QDateTime noonOf(QDate day)
{
    return QDateTime(day, QTime(12, 0));
}

const QDate springChange(2026, 3, 29);
const QDate autumnChange(2026, 10, 25);

}  // namespace

TEST(LocalDays, LastFromMidnightToMidnightWhateverTheirLength)
{
    struct Case {
        QDate day;
        qint64 hours;
    } cases[] = {{springChange.addDays(-1), 24}, {springChange, 23}, {springChange.addDays(1), 24},
                 {autumnChange.addDays(-1), 24}, {autumnChange, 25}, {autumnChange.addDays(1), 24}};
    for (const Case& c : cases) {
        const LocalDay day = localDay(c.day);
        EXPECT_EQ(day.start.secsTo(day.end), c.hours * 3600)
            << c.day.toString(Qt::ISODate).toStdString() << " (is TZ=Europe/Berlin set?)";
        EXPECT_EQ(day.start, QDateTime(c.day, QTime(0, 0)));
        EXPECT_EQ(day.end, QDateTime(c.day.addDays(1), QTime(0, 0)));
    }
}

struct DayCase {
    const char* name;
    QDate day;
    QTime start;
};

void PrintTo(const DayCase& c, std::ostream* out)
{
    *out << c.name;
}

class SessionDays : public SessionFixture, public ::testing::WithParamInterface<DayCase> {};

TEST_P(SessionDays, ASessionCountsOnItsOwnDayAndSignsThatDaysCertificate)
{
    const QDate day = GetParam().day;
    clock.set(QDateTime(day, GetParam().start));
    settings.setAnchorMinutes(30);
    lockIn(50, QStringLiteral("Statistics"));
    tickSeconds(50 * 60);
    ASSERT_EQ(session->phase(), FocusPhase::done);

    EXPECT_EQ(session->bankedMinutes(), 50);
    EXPECT_EQ(store.minutesFocusedOn(noonOf(day)), 50);
    EXPECT_EQ(store.minutesFocusedOn(noonOf(day.addDays(-1))), 0);
    EXPECT_EQ(store.minutesFocusedOn(noonOf(day.addDays(1))), 0);
    ASSERT_TRUE(session->certificate());
    EXPECT_EQ(session->certificate()->slug(), day.toString(Qt::ISODate));
    EXPECT_EQ(session->certificate()->minutes, 50);
    EXPECT_EQ(session->certificate()->sessions, 1);
    EXPECT_EQ(settings.lastCertificateDay(), day.toString(Qt::ISODate));
    EXPECT_TRUE(readFile(folder.file(QStringLiteral("certificates.txt"))).contains(dayText(noonOf(day))));
}

INSTANTIATE_TEST_SUITE_P(
    Berlin, SessionDays,
    ::testing::Values(DayCase{"BeforeSpringLate", springChange.addDays(-1), QTime(23, 5)},
                      DayCase{"BeforeSpringEarly", springChange.addDays(-1), QTime(0, 10)},
                      DayCase{"SpringLate", springChange, QTime(23, 5)},
                      DayCase{"SpringEarly", springChange, QTime(0, 10)},
                      DayCase{"AfterSpringLate", springChange.addDays(1), QTime(23, 5)},
                      DayCase{"AfterSpringEarly", springChange.addDays(1), QTime(0, 10)},
                      DayCase{"BeforeAutumnLate", autumnChange.addDays(-1), QTime(23, 5)},
                      DayCase{"BeforeAutumnEarly", autumnChange.addDays(-1), QTime(0, 10)},
                      DayCase{"AutumnLate", autumnChange, QTime(23, 5)},
                      DayCase{"AutumnEarly", autumnChange, QTime(0, 10)},
                      DayCase{"AfterAutumnLate", autumnChange.addDays(1), QTime(23, 5)},
                      DayCase{"AfterAutumnEarly", autumnChange.addDays(1), QTime(0, 10)}),
    [](const ::testing::TestParamInfo<DayCase>& param) { return std::string(param.param.name); });

TEST_F(SessionFixture, ASessionPastMidnightIsBankedAndSignedForTheDayItStarted)
{
    const QDate started(2026, 12, 15);
    clock.set(QDateTime(started, QTime(23, 40)));
    settings.setAnchorMinutes(30);
    lockIn(50, QStringLiteral("Night reading"));
    tickSeconds(50 * 60);
    ASSERT_EQ(session->phase(), FocusPhase::done);

    EXPECT_EQ(session->bankedMinutes(), 50);
    EXPECT_EQ(store.minutesFocusedOn(noonOf(started)), 50);
    EXPECT_EQ(store.minutesFocusedOn(noonOf(started.addDays(1))), 0);
    ASSERT_TRUE(session->certificate());
    EXPECT_EQ(session->certificate()->slug(), QStringLiteral("2026-12-15"));
    EXPECT_EQ(session->certificate()->minutes, 50);
    EXPECT_EQ(settings.lastCertificateDay(), QStringLiteral("2026-12-15"));
    EXPECT_TRUE(readFile(folder.file(QStringLiteral("certificates.txt")))
                    .contains(QStringLiteral("Tuesday, 15 December 2026")));
    // The done screen speaks of the session's day; the next session of the new one.
    EXPECT_EQ(session->minutesToday(), 50);
    session->reset();
    EXPECT_EQ(session->minutesToday(), 0);
}

TEST_F(SessionFixture, WhileRunningPastMidnightASessionAddsToTheDayItStarted)
{
    const QDate started(2026, 12, 15);
    clock.set(QDateTime(started, QTime(21, 0)));
    lockIn(20, QStringLiteral("Warm-up"));
    tickSeconds(20 * 60);
    session->reset();
    clock.set(QDateTime(started, QTime(23, 40)));
    lockIn(50, QStringLiteral("Night reading"));
    tickSeconds(30 * 60);
    ASSERT_EQ(clock.now(), QDateTime(started.addDays(1), QTime(0, 10)));
    EXPECT_EQ(session->minutesToday(), 20 + 30);
    tickSeconds(20 * 60);
    EXPECT_EQ(session->minutesToday(), 20 + 50);
}
