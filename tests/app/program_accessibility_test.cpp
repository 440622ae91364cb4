// The real program as a screen reader meets it: its own controls read over
// the accessibility bus (AT-SPI, through libatspi) with their roles, names
// and values, and the dial set from there as a screen reader's user would.
#include "core/clock.h"
#include "data/store.h"
#include "features/setup/duration_dial.h"
#include "support/program_driver.h"
#include "support/qt_print.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace {

using Json = nlohmann::json;

const QString python = QStringLiteral("/usr/bin/python3");

class ProgramAccessibility : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "needs the test desktop with its session bus";
        QProcess probe;
        probe.start(python, {QStringLiteral("-c"),
                             QStringLiteral("import gi; gi.require_version('Atspi', '2.0'); from gi.repository import Atspi")});
        if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
            GTEST_SKIP() << "needs libatspi for Python (python3-gi, gir1.2-atspi-2.0) and at-spi2-core";
        _program = std::make_unique<ProgramDriver>(_home.path(), ProgramDriver::fasterClock(1.0),
                                                   ProgramDriver::freePort());
        _program->addEnvironment(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    }

    // What is showing of the program on the accessibility bus; with `set`,
    // after setting that node's value.
    Json tree(const std::optional<std::pair<QString, double>>& set = std::nullopt)
    {
        QStringList arguments{QStringLiteral(ACCESSIBLE_TREE), QString::number(_program->processId())};
        if (set)
            arguments << set->first << QString::number(set->second);
        QProcess reader;
        reader.start(python, arguments);
        if (!reader.waitForFinished(60000))
            return Json::object();
        const QByteArray printed = reader.readAllStandardOutput();
        const Json read = Json::parse(printed.toStdString(), nullptr, false);
        EXPECT_TRUE(read.is_array()) << printed.toStdString() << reader.readAllStandardError().toStdString();
        return read;
    }

    // The node of that name a user can act on; a label beside a control may
    // carry the same words.
    static std::optional<Json> named(const Json& nodes, const char* name)
    {
        if (nodes.is_array()) {
            for (const Json& node : nodes)
                if (node.value("name", "") == name && node.value("role", "") != "label")
                    return node;
        }
        return std::nullopt;
    }

    TempFolder _home;
    std::unique_ptr<ProgramDriver> _program;
};

} // namespace

TEST_F(ProgramAccessibility, TheProgramsOwnControlsReadWithRoleNameAndValue)
{
    ProgramDriver& p = *_program;
    // A session finished yesterday, so "Your weeks" has days to show.
    {
        ASSERT_TRUE(QDir().mkpath(p.dataFolder()));
        ManualClock clock(QDateTime::currentDateTime().addDays(-1));
        Store store(clock);
        store.open(QDir(p.dataFolder()).filePath(QStringLiteral("quorvel.db")));
        const qint64 id = store.startSession(QStringLiteral("Linear algebra"), QString(), 25, QString());
        store.saveTimer(id, 25, clock.now().addSecs(25 * 60), QString(), std::nullopt, 0);
        clock.set(clock.now().addSecs(25 * 60));
        store.endSession(id, clock.now(), 0, true, 0, 0);
    }
    ASSERT_TRUE(p.start()) << p.output().toStdString();
    ASSERT_TRUE(p.waitForVisible(QStringLiteral("oneTaskChoice"), 20000)) << p.output().toStdString();

    // "Your weeks": the day bars are a table of days.
    ASSERT_TRUE(p.click(QStringLiteral("weeksEntry")) && p.waitForVisible(QStringLiteral("dayBars")));
    const std::optional<Json> bars = named(tree(), "Focused minutes per day");
    ASSERT_TRUE(bars) << "the day bars are not on the bus";
    EXPECT_EQ(bars->value("role", ""), "table") << bars->dump();
    ASSERT_TRUE(p.click(QStringLiteral("weeksBack")) && p.waitForVisible(QStringLiteral("oneTaskChoice")));

    // The setup screen: the dial is a slider with the session's minutes, the
    // switches are check boxes that say whether they are on.
    ASSERT_TRUE(p.fillInSetup(25)) << p.problem().toStdString();
    const Json setup = tree();
    const std::optional<Json> dial = named(setup, "Session length");
    ASSERT_TRUE(dial) << "the dial is not on the bus";
    EXPECT_EQ(dial->value("role", ""), "slider") << dial->dump();
    EXPECT_EQ(dial->value("value", -1.0), 25.0) << dial->dump();
    EXPECT_EQ(dial->value("minimum", -1.0), double(DurationDial::dialMin)) << dial->dump();
    EXPECT_EQ(dial->value("maximum", -1.0), double(DurationDial::keyMax)) << dial->dump();
    EXPECT_TRUE(dial->value("focusable", false));
    for (const char* name : {"Sounds", "Webcam monitor"}) {
        const std::optional<Json> toggle = named(setup, name);
        ASSERT_TRUE(toggle) << name << " is not on the bus";
        EXPECT_EQ(toggle->value("role", ""), "check box") << toggle->dump();
    }
    ASSERT_TRUE(p.click(QStringLiteral("soundsSwitch")));
    const bool soundsWere = named(setup, "Sounds")->value("checked", false);
    const std::optional<Json> sounds = named(tree(), "Sounds");
    ASSERT_TRUE(sounds);
    EXPECT_NE(sounds->value("checked", false), soundsWere) << "the switch's state follows a press";

    // Set from the screen reader, the dial takes the minutes.
    EXPECT_TRUE(tree(std::pair{QStringLiteral("Session length"), 40.0}).is_array());
    EXPECT_TRUE(p.waitFor([&] { return p.text(QStringLiteral("minutesLabel")).contains(QStringLiteral("40")); }))
        << p.text(QStringLiteral("minutesLabel")).toStdString();
    EXPECT_EQ(named(tree(), "Session length").value_or(Json::object()).value("value", -1.0), 40.0);
}
