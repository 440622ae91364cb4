#pragma once

#include "core/clock.h"
#include "features/theme/app_theme.h"
#include "data/settings.h"
#include "features/done/done_screen.h"
#include "services/session/focus_session.h"

#include "support/find_child.h"
#include "support/screen_world.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

// What one ended session should look like.
struct SessionPlan {
    int minutes = 30;
    QStringList objectives = {};
    QString what = QStringLiteral("Linear algebra");
    int phoneEvents = 0;
    bool halve = false;
    // Seconds sat before halving.
    int halveAfter = 60;
};

// The program's own services on a real store in a temporary data folder,
// with a clock the test moves, and sessions run through the real engine; on
// a Friday in March 2027, a plain day out of the holiday season.
class DoneWorld : public ::testing::Test, protected ScreenWorld {
protected:
    DoneWorld() : ScreenWorld(QDateTime(QDate(2027, 3, 5), QTime(10, 0))) {}

    void SetUp() override
    {
        // The guard reads the desktop's windows; a test leaves the user's alone.
        qunsetenv("DISPLAY");
        AppTheme::light().apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        settings().setCameraEnabled(false);
        settings().setAnchorMinutes(30);
    }

    Settings& settings() { return services.settings(); }
    FocusSession& session() { return services.focusSession(); }

    // Runs a session from begin to its end as the program would: the engine
    // ticks once a second until the clock runs out.
    void runSession(const SessionPlan& plan)
    {
        FocusSession& engine = session();
        engine.begin(std::nullopt, plan.minutes, plan.objectives, plan.what, QStringLiteral("the exam"));
        engine.lockIn();
        for (int i = 0; i < plan.phoneEvents; ++i) {
            engine.phoneSeen();
            engine.phoneGone();
        }
        int seconds = 0;
        while (engine.phase() == FocusPhase::locked && seconds < 4 * 3600) {
            if (plan.halve && seconds == plan.halveAfter)
                engine.halve();
            clock.advanceSecs(1);
            engine.tick();
            ++seconds;
        }
        ASSERT_EQ(engine.phase(), FocusPhase::done);
    }

    // The root makes screens at the window's size.
    std::unique_ptr<DoneScreen> showScreen()
    {
        auto screen = std::make_unique<DoneScreen>(context);
        screen->resize(560, 720);
        screen->show();
        return screen;
    }

    static QString valueOf(const QWidget& screen, const QString& line)
    {
        const auto* label = find<QWidget>(screen, line + QStringLiteral("Value"));
        return label ? label->accessibleName() : QStringLiteral("(no %1)").arg(line);
    }
    static bool shows(const QWidget& screen, const QString& name)
    {
        const auto* widget = screen.findChild<QWidget*>(name);
        return widget && widget->isVisibleTo(&screen);
    }
};
