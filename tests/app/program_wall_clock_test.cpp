// The real program with a wall clock that runs four times as fast as real
// time (a library preloaded into it, as a student faking the time would):
// the session's time left still falls at the real rate, and the start with a
// preloaded library is noted.
#include "support/program_driver.h"
#include "support/temp_folder.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// "1:54" or "0:07" as seconds; -1 when it is not a time.
int secondsIn(const QString& clock)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^(\\d+):(\\d\\d)$")).match(clock);
    return match.hasMatch() ? match.captured(1).toInt() * 60 + match.captured(2).toInt() : -1;
}

} // namespace

TEST(ProgramWallClock, AFastWallClockLeavesTheTimeLeftFallingAtTheRealRate)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs the test desktop";
    TempFolder home;
    ProgramDriver p(home.path(), ProgramDriver::fasterClock(1.0), ProgramDriver::freePort());
    p.addEnvironment(QStringLiteral("LD_PRELOAD"), QStringLiteral(FAST_WALL_CLOCK));
    p.addEnvironment(QStringLiteral("QUORVEL_TEST_WALL_SPEED"), QStringLiteral("4"));
    ASSERT_TRUE(p.start()) << p.output().toStdString();
    ASSERT_TRUE(p.setUpSession(5, 0)) << p.problem().toStdString();
    ASSERT_TRUE(p.click(QStringLiteral("lockIn")));
    ASSERT_TRUE(p.waitFor([&] { return p.cardShowing(); })) << p.windows().dump();

    const auto left = [&] { return secondsIn(p.text(QStringLiteral("timeLeft"))); };
    ASSERT_TRUE(p.waitFor([&] { return left() > 0; }));
    const int first = left();
    QElapsedTimer real;
    real.start();
    // Twenty real seconds: a wall-clock session would have lost eighty.
    ASSERT_TRUE(p.waitFor([&] { return real.elapsed() >= 20'000; }, 30'000));
    const int last = left();
    const double realSeconds = double(real.elapsed()) / 1000.0;
    ASSERT_GT(last, 0) << "the session ran out on the fast clock";
    EXPECT_NEAR(double(first - last), realSeconds, 3.0) << first << " → " << last << " in " << realSeconds << " s";
    EXPECT_TRUE(p.cardShowing());
    // The program reads the kernel's clock, which the library cannot reach,
    // and says that it was started with one.
    EXPECT_TRUE(p.output().contains(QStringLiteral("[Start] started with LD_PRELOAD set"))) << p.output().toStdString();
}
