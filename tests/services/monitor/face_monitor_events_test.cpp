// What each line of the detector's output does to the monitor's facts.
#include "services/monitor/face_monitor_service.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace {

const QDateTime t0(QDate(2026, 3, 2), QTime(9, 0));

enum class Absence { none, sinceSetup, sinceLine };

struct EventCase {
    const char* name;
    QStringList setup;  // lines handled first, at t0
    QString line;       // handled 10 s later
    std::optional<QString> status;  // none: unchanged
    QStringList calls;  // callbacks made by `line`
    bool phoneUp;
    bool lowLight;
    Absence absence;
    bool alarmAfter;    // the no-body alarm is set before `line`
    QString logged;     // a fragment of what `line` logs, or empty for nothing
};

// The monitor with every callback recorded.
struct Recorded {
    ManualClock clock{t0};
    FaceMonitorService monitor{clock};
    QStringList calls;

    Recorded()
    {
        monitor.onPhoneUp = [this](const QString& message) { calls.append(QStringLiteral("up:") + message); };
        monitor.onPhoneDown = [this] { calls.append(QStringLiteral("down")); };
        monitor.onLowLight = [this](bool dark) { calls.append(dark ? QStringLiteral("dark") : QStringLiteral("light")); };
    }
};

class HandleLineTable : public ::testing::TestWithParam<EventCase> {};

const QString phone = QStringLiteral(R"({"event":"PHONE_DISTRACTION"})");
const QString noBody = QStringLiteral(R"({"event":"NO_BODY"})");
const QString lowLightLine = QStringLiteral(R"({"event":"LOW_LIGHT"})");

}  // namespace

TEST_P(HandleLineTable, ActsOnTheEvent)
{
    const EventCase& c = GetParam();
    Recorded r;
    LogCapture log;
    for (const QString& line : c.setup)
        r.monitor.handleLine(line);
    r.monitor.setNoBodyAlarm(true);
    const QString statusBefore = r.monitor.status();
    r.calls.clear();
    r.clock.advanceSecs(10);
    log.clear();
    r.monitor.handleLine(c.line);

    EXPECT_EQ(r.monitor.status(), c.status.value_or(statusBefore));
    EXPECT_EQ(r.calls, c.calls);
    EXPECT_EQ(r.monitor.phoneUp(), c.phoneUp);
    EXPECT_EQ(r.monitor.lowLight(), c.lowLight);
    const std::optional<QDateTime> expected = c.absence == Absence::none       ? std::nullopt
                                              : c.absence == Absence::sinceSetup ? std::optional(t0)
                                                                                 : std::optional(t0.addSecs(10));
    EXPECT_EQ(r.monitor.noBodySince(), expected);
    EXPECT_EQ(r.monitor.noBodyAlarm(), c.alarmAfter);
    if (c.logged.isEmpty())
        EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
    else
        EXPECT_TRUE(log.contains(c.logged)) << log.lines().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    FaceMonitor, HandleLineTable,
    ::testing::Values(
        EventCase{"Ready", {}, R"({"event":"READY"})", QStringLiteral("Monitoring…"), {}, false, false,
                  Absence::none, true, QStringLiteral(R"([sidecar] {"event":"READY"})")},
        EventCase{"StatusShowsItsMessage", {}, R"({"event":"STATUS","msg":"Warming up"})", "Warming up", {}, false,
                  false, Absence::none, true, "[sidecar]"},
        EventCase{"StatusWithoutMessageIsEmpty", {}, R"({"event":"STATUS"})", QString(), {}, false, false, Absence::none,
                  true, "[sidecar]"},
        EventCase{"PhoneIsReportedEveryTime", {phone}, phone, QStringLiteral("Phone in your hand"),
                  {QStringLiteral("up:Phone in your hand")}, true, false, Absence::none, true, "[sidecar]"},
        EventCase{"AlarmDismissedPutsThePhoneDown", {phone}, R"({"event":"ALARM_DISMISSED"})",
                  QStringLiteral("Monitoring…"), {"down"}, false, false, Absence::none, true, "[sidecar]"},
        EventCase{"AlarmDismissedWithoutAPhoneOnlyChangesTheStatus", {}, R"({"event":"ALARM_DISMISSED"})",
                  QStringLiteral("Monitoring…"), {}, false, false, Absence::none, true, "[sidecar]"},
        EventCase{"LowLightEndsThePhoneAndTheAbsence", {phone, noBody}, lowLightLine,
                  QStringLiteral("Too dark to see — not judging"), {"dark", "down"}, false, true, Absence::none,
                  false, "[sidecar]"},
        EventCase{"LightOkClearsLowLightWithoutACallback", {lowLightLine}, R"({"event":"LIGHT_OK"})",
                  QStringLiteral("Monitoring…"), {}, false, false, Absence::none, true, "[sidecar]"},
        EventCase{"FirstNoBodyIsKept", {noBody}, noBody, "No one at the desk", {}, false, false, Absence::sinceSetup,
                  true, "[sidecar]"},
        EventCase{"NoBodyStartsTheAbsence", {}, noBody, "No one at the desk", {}, false, false, Absence::sinceLine,
                  true, "[sidecar]"},
        EventCase{"BodyBackEndsTheAbsence", {noBody}, R"({"event":"BODY_BACK"})", QStringLiteral("Monitoring…"), {},
                  false, false, Absence::none, false, "[sidecar]"},
        EventCase{"ErrorShowsItsFirstLineAndClearsTheSignals", {phone, noBody, lowLightLine, phone},
                  R"({"event":"ERROR","msg":"Camera is busy\r\nclose the other program"})", "Camera is busy",
                  {"down"}, false, false, Absence::none, false,
                  "FaceMonitor sidecar error: Camera is busy\r\nclose the other program"},
        EventCase{"ErrorWithoutMessage", {}, R"({"event":"ERROR"})", "Webcam error", {}, false, false, Absence::none,
                  false, "FaceMonitor sidecar error: "},
        EventCase{"ErrorWhoseFirstLineIsEmpty", {}, R"({"event":"ERROR","msg":"\nstack trace"})", "Webcam error", {},
                  false, false, Absence::none, false, "FaceMonitor sidecar error: "},
        EventCase{"UnknownEventIsOnlyLogged", {noBody}, R"({"event":"FACE_COUNT","n":2})", std::nullopt, {}, false,
                  false, Absence::sinceSetup, true, QStringLiteral(R"([sidecar] {"event":"FACE_COUNT","n":2})")},
        EventCase{"TextIsOnlyLogged", {phone}, "Loading model weights...", std::nullopt, {}, true, false, Absence::none,
                  true, "[sidecar] Loading model weights..."},
        EventCase{"JsonThatIsNoObjectIsOnlyLogged", {}, R"(["READY"])", std::nullopt, {}, false, false, Absence::none,
                  true, R"([sidecar] ["READY"])"},
        EventCase{"ObjectWithoutEventIsSilent", {}, R"({"msg":"hello"})", std::nullopt, {}, false, false, Absence::none,
                  true, ""},
        EventCase{"EventThatIsNoTextIsSilent", {}, R"({"event":3})", std::nullopt, {}, false, false, Absence::none, true,
                  ""},
        EventCase{"BlankLineIsIgnored", {phone}, " \t\r", std::nullopt, {}, true, false, Absence::none, true, ""}),
    [](const ::testing::TestParamInfo<EventCase>& param) { return std::string(param.param.name); });

TEST(FaceMonitor, ReplayPhoneReportsOnlyAPhoneStillInHand)
{
    LogCapture quiet;
    Recorded r;
    r.monitor.replayPhone();
    EXPECT_TRUE(r.calls.isEmpty());
    r.monitor.handleLine(phone);
    r.monitor.replayPhone();
    EXPECT_EQ(r.calls, QStringList({"up:Phone in your hand", "up:Phone in your hand"}));
    r.monitor.handleLine(QStringLiteral(R"({"event":"ALARM_DISMISSED"})"));
    r.calls.clear();
    r.monitor.replayPhone();
    EXPECT_TRUE(r.calls.isEmpty());
}

TEST(FaceMonitor, UnsetCallbacksAreSkipped)
{
    LogCapture quiet;
    ManualClock clock(t0);
    FaceMonitorService monitor(clock);
    for (const QString& line : {phone, lowLightLine, phone, QStringLiteral(R"({"event":"ERROR"})")})
        monitor.handleLine(line);
    monitor.replayPhone();
    EXPECT_FALSE(monitor.phoneUp());
}

TEST(FaceMonitor, NotifiesOncePerChangeAndNotForRepeats)
{
    LogCapture quiet;
    Recorded r;
    int changed = 0;
    int statusChanged = 0;
    int absenceChanged = 0;
    QObject::connect(&r.monitor, &FaceMonitorService::changed, [&] { ++changed; });
    QObject::connect(&r.monitor, &FaceMonitorService::statusChanged, [&] { ++statusChanged; });
    QObject::connect(&r.monitor, &FaceMonitorService::noBodySinceChanged, [&] { ++absenceChanged; });

    r.monitor.handleLine(noBody);
    EXPECT_EQ(std::tuple(changed, statusChanged, absenceChanged), std::tuple(1, 1, 1));
    r.clock.advanceSecs(10);
    r.monitor.handleLine(noBody);
    EXPECT_EQ(std::tuple(changed, statusChanged, absenceChanged), std::tuple(1, 1, 1));

    r.monitor.setNoBodyAlarm(true);
    r.monitor.setNoBodyAlarm(true);
    EXPECT_EQ(std::tuple(changed, statusChanged, absenceChanged), std::tuple(2, 1, 1));

    r.monitor.handleLine(QStringLiteral(R"({"event":"BODY_BACK"})"));
    EXPECT_EQ(std::tuple(changed, statusChanged, absenceChanged), std::tuple(3, 2, 2));
    EXPECT_FALSE(r.monitor.noBodyAlarm());
}

TEST(FaceMonitor, StopClearsTheSignalsAndSaysStoppedOnlyOnceLocated)
{
    LogCapture quiet;
    Recorded r;
    r.monitor.handleLine(phone);
    r.monitor.handleLine(noBody);
    r.calls.clear();
    r.monitor.stop();
    EXPECT_EQ(r.calls, QStringList({"down"}));
    EXPECT_FALSE(r.monitor.noBodySince());
    // Never located: the status is left alone.
    EXPECT_EQ(r.monitor.status(), QStringLiteral("No one at the desk"));
}
