// Every screen and dialog of the program as a screen reader meets it: each
// control it can act on has a name, no two controls of one window share a
// name, Tab reaches every control and nothing else. Read through Qt's own
// accessibility interfaces, the ones the platform's bridge reads too.
#include "shell/shell_fixture.h"

#include "app/app_values.h"
#include "app/companion_window.h"
#include "app/root_view.h"
#include "data/day_plan.h"
#include "data/settings.h"
#include "features/schedule/placed_card.h"

#include "support/event_loop.h"
#include "support/keyboard.h"
#include "support/qt_print.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <functional>

namespace {

// Roles that need a name even when the widget takes no Tab. A widget of another role, such as a
// label, is checked by namingFaults only if Tab can reach it.
bool actedOn(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::Link:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default:
        return false;
    }
}

// Gives "objectName (ClassName)" for the fault lists. A widget without an object name still shows
// its class, as in " (QLabel)".
QString describe(const QWidget* widget)
{
    return QStringLiteral("%1 (%2)").arg(widget->objectName(), QLatin1String(widget->metaObject()->className()));
}

// The window's controls a user can reach: shown, and taking Tab.
QList<QWidget*> tabStops(QWidget* window)
{
    QList<QWidget*> stops;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // findChildren also goes down into dialogs parented to this window, so the window() test
        // keeps those out. A widget with a focus proxy is left out because the focus goes on to
        // the proxy, which is judged by itself.
        if (widget->window() == window && widget->isVisible() && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy())
            stops << widget;
    }
    return stops;
}

// What is wrong with the window's names, one line per fault.
QStringList namingFaults(QWidget* window)
{
    QStringList faults;
    // From an accessible name to the widgets that carry it, so a shared name gives one fault that
    // lists them all.
    QHash<QString, QStringList> holders;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // Unlike tabStops, this keeps disabled widgets: a control that is greyed out for now needs
        // its name too.
        if (widget->window() != window || !widget->isVisible())
            continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        if (!face || !(actedOn(face->role()) || (widget->focusPolicy() & Qt::TabFocus)))
            continue;
        // Trimmed, so a name made of blanks counts as none, and two names that differ only in
        // outer spaces count as the same.
        const QString name = face->text(QAccessible::Name).trimmed();
        if (name.isEmpty())
            faults << describe(widget) + QStringLiteral(" has no name");
        else
            holders[name] << describe(widget);
    }
    for (auto it = holders.cbegin(); it != holders.cend(); ++it) {
        if (it.value().size() > 1)
            faults << QStringLiteral("\"%1\" names %2").arg(it.key(), it.value().join(QStringLiteral(", ")));
    }
    // The second rule is about object names and covers the Tab stops alone. The faults name
    // widgets by them, so two equal ones could not be told apart.
    QSet<QString> objectNames;
    for (QWidget* widget : tabStops(window)) {
        if (widget->objectName().isEmpty())
            faults << describe(widget) + QStringLiteral(" has no objectName");
        else if (objectNames.contains(widget->objectName()))
            faults << QStringLiteral("two controls are called %1").arg(widget->objectName());
        objectNames.insert(widget->objectName());
    }
    return faults;
}

// What Tab misses, and what takes the keyboard that should not.
QStringList tabFaults(QWidget* window)
{
    // Without the keyboard in this window the walk below would start from somewhere else and blame
    // the wrong widgets.
    if (!keyboard::arrivesIn(window))
        return {QStringLiteral("the keyboard never came to the window")};
    const QList<QWidget*> stops = tabStops(window);
    QSet<QWidget*> reached;
    QStringList faults;
    // Two rounds and a few steps to spare, so it does not matter where the focus starts, and some
    // widgets that take focus without being stops can be passed on the way. With 5 stops that is
    // 14 presses.
    for (int i = 0; i < 2 * stops.size() + 4; ++i) {
        QWidget* holder = QApplication::focusWidget();
        if (!holder)
            return {QStringLiteral("nothing holds the keyboard")};
        if (holder->window() != window)
            return {QStringLiteral("Tab left the window for ") + describe(holder)};
        // Noted before the press, so the widget that had the focus at the start counts as reached.
        reached.insert(holder);
        // Sent to the holder itself. If it keeps Tab for its own use the focus stays there, and
        // the stops behind it show up below as never reached.
        QTest::keyClick(holder, Qt::Key_Tab);
    }
    for (QWidget* stop : stops) {
        if (!reached.contains(stop))
            faults << describe(stop) + QStringLiteral(" is never reached by Tab");
    }
    // as_const keeps the loop from detaching the Qt container, which a range-for over a non-const
    // one may do.
    for (QWidget* held : std::as_const(reached)) {
        if (!stops.contains(held))
            faults << describe(held) + QStringLiteral(" takes the keyboard but is no control");
    }
    return faults;
}

// Waits for a dialog that may open a little later. If none comes the result is null, which the
// test's ASSERT_NE reports.
QWidget* modal()
{
    waitUntil([] { return QApplication::activeModalWidget() != nullptr; });
    return QApplication::activeModalWidget();
}

class EveryScreen : public ShellFixture {
protected:
    // Changes the time of day and keeps the clock's date.
    void at(int hour, int minute) { clock.set(QDateTime(clock.now().date(), QTime(hour, minute))); }

    // Leaves one block placed on the schedule and two unplaced, so the page shows both kinds.
    void seedDay()
    {
        DayPlan plan = DayPlan::load(services->settings(), clock);
        const PlanBlock placed = plan.add(QStringLiteral("Graphs L-10"), 50);
        plan.place(placed, 600, 0);
        // Moves the clock on so that no two blocks are added at the same moment.
        clock.advanceMs(1);
        plan.add(QStringLiteral("DBMS unit 3"), 30);
        clock.advanceMs(1);
        plan.add(QStringLiteral("Flashcards"), 25);
    }

    void finishWithCertificate()
    {
        services->settings().setAnchorMinutes(30);
        lock();
        clock.advanceSecs(50 * 60);
        session().stop(true);
        // A failed ASSERT leaves only this helper. The case that called it goes on, with the
        // failure already recorded.
        ASSERT_EQ(session().phase(), FocusPhase::done);
    }
};

TEST_F(EveryScreen, EachControlIsNamedOnceAndReachedByTab)
{
    struct Case {
        const char* name;
        std::function<QWidget*()> open;
    };
    const Case cases[] = {
        {"start screen", [this] { return static_cast<QWidget*>(window.get()); }},
        {"setup, first step with the extras open",
         [this] {
             app->values().setStartMode(StartMode::oneTask);
             QCoreApplication::processEvents();
             window->findChild<QPushButton*>(QStringLiteral("extrasButton"))->click();
             return static_cast<QWidget*>(window.get());
         }},
        {"setup, the day's minimum",
         [this] {
             app->values().setStartMode(StartMode::oneTask);
             QCoreApplication::processEvents();
             window->findChild<QLineEdit*>(QStringLiteral("whatField"))->setText(QStringLiteral("Graphs"));
             window->findChild<QPushButton*>(QStringLiteral("nextButton"))->click();
             return static_cast<QWidget*>(window.get());
         }},
        {"day schedule",
         [this] {
             at(10, 20);
             seedDay();
             app->values().setStartMode(StartMode::daySchedule);
             QCoreApplication::processEvents();
             return static_cast<QWidget*>(window.get());
         }},
        {"the day schedule's start question",
         [this] {
             at(10, 20);
             seedDay();
             app->values().setStartMode(StartMode::daySchedule);
             QCoreApplication::processEvents();
             QWidget* card = window->findChild<PlacedCard*>();
             card->setFocus();
             QTest::keyClick(card, Qt::Key_Return);
             return modal();
         }},
        {"ready screen",
         [this] {
             session().begin(std::nullopt, 50, {QStringLiteral("Chapter 4")}, QStringLiteral("Linear algebra"),
                               QString());
             guard().check(clock.now());
             QCoreApplication::processEvents();
             return static_cast<QWidget*>(window.get());
         }},
        {"companion card",
         [this] {
             lock();
             return static_cast<QWidget*>(window.get());
         }},
        {"session screen",
         [this] {
             lock();
             companion().suspend();
             QCoreApplication::processEvents();
             return static_cast<QWidget*>(window.get());
         }},
        {"unlock question",
         [this] {
             lock();
             showIntruder();
             return modal();
         }},
        {"quit gate",
         [this] {
             lock();
             window->close();
             return modal();
         }},
        {"pause reason",
         [this] {
             lock();
             QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
             return modal();
         }},
        {"finish-line check-in",
         [this] {
             finishWithCertificate();
             return modal();
         }},
        {"done screen with its certificate",
         [this] {
             finishWithCertificate();
             if (QWidget* checkIn = modal())
                 checkIn->close();
             QCoreApplication::processEvents();
             return static_cast<QWidget*>(window.get());
         }},
        {"your weeks before any session",
         [this] {
             app->values().setWeeksShown(true);
             QCoreApplication::processEvents();
             return static_cast<QWidget*>(window.get());
         }},
        {"your weeks after a session",
         [this] {
             finishWithCertificate();
             if (QWidget* checkIn = modal())
                 checkIn->close();
             app->values().setWeeksShown(true);
             QCoreApplication::processEvents();
             return static_cast<QWidget*>(window.get());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        realDialogs = true;
        startApp();
        QWidget* shown = c.open();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(namingFaults(shown), QStringList());
        EXPECT_EQ(tabFaults(shown), QStringList());
        if (QWidget* open = QApplication::activeModalWidget())
            open->close();
        if (session().phase() == FocusPhase::locked)
            session().stop(false);
        QCoreApplication::processEvents();
    }
}

TEST_F(EveryScreen, TheStepDotsAreLeftToBackAndNext)
{
    realDialogs = true;
    startApp();
    app->values().setStartMode(StartMode::oneTask);
    QCoreApplication::processEvents();
    QWidget* dots = window->findChild<QWidget*>(QStringLiteral("stepDots"));
    ASSERT_NE(dots, nullptr);
    // Without a focus policy neither Tab nor a click can put the keyboard on the dots.
    EXPECT_EQ(dots->focusPolicy(), Qt::NoFocus);
}

} // namespace
