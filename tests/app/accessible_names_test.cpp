// Every screen and dialog of the program as a screen reader meets it: each
// control it can act on has a name, no two controls of one window share a
// name, Tab reaches every control and nothing else, in the order the page is
// read. Read through Qt's own accessibility interfaces, the ones the platform's
// bridge reads too.
#include "shell_fixture.h"

#include "app/companion_window.h"
#include "app/root_view.h"
#include "data/day_plan.h"
#include "data/settings.h"
#include "features/app_values.h"
#include "features/schedule/placed_card.h"

#include "support/event_loop.h"
#include "support/keyboard.h"
#include "support/qt_print.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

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

QString describe(const QWidget* widget)
{
    return QStringLiteral("%1 (%2)").arg(widget->objectName(), QLatin1String(widget->metaObject()->className()));
}

// The window's controls a user can reach: shown, and taking Tab.
QList<QWidget*> tabStops(QWidget* window)
{
    QList<QWidget*> stops;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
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
    QHash<QString, QStringList> holders;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->window() != window || !widget->isVisible())
            continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        if (!face || !(actedOn(face->role()) || (widget->focusPolicy() & Qt::TabFocus)))
            continue;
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
    if (!keyboard::arrivesIn(window))
        return {QStringLiteral("the keyboard never came to the window")};
    const QList<QWidget*> stops = tabStops(window);
    QSet<QWidget*> reached;
    QStringList faults;
    for (int i = 0; i < 2 * stops.size() + 4; ++i) {
        QWidget* holder = QApplication::focusWidget();
        if (!holder)
            return {QStringLiteral("nothing holds the keyboard")};
        if (holder->window() != window)
            return {QStringLiteral("Tab left the window for ") + describe(holder)};
        reached.insert(holder);
        QTest::keyClick(holder, Qt::Key_Tab);
    }
    for (QWidget* stop : stops) {
        if (!reached.contains(stop))
            faults << describe(stop) + QStringLiteral(" is never reached by Tab");
    }
    for (QWidget* held : std::as_const(reached)) {
        if (!stops.contains(held))
            faults << describe(held) + QStringLiteral(" takes the keyboard but is no control");
    }
    return faults;
}

// Where a widget stands as the page is read: its place in the window, and
// inside a scroll area its place within the scrolled contents, however far
// they are scrolled.
QList<QRect> readingPlace(QWidget* widget, QWidget* window)
{
    QList<QRect> place{QRect(QPoint(0, 0), widget->size())};
    for (QWidget* at = widget; at && at != window; at = at->parentWidget()) {
        QWidget* parent = at->parentWidget();
        auto* scroll = parent ? qobject_cast<QScrollArea*>(parent->parentWidget()) : nullptr;
        if (scroll && scroll->widget() == at)
            place.prepend(QRect(QPoint(0, 0), scroll->viewport()->size()));
        else
            place.first().translate(at->pos());
    }
    return place;
}

// True when `b` comes before `a` on the page: above it, or on its line and to its left.
bool readBefore(const QList<QRect>& b, const QList<QRect>& a)
{
    for (qsizetype level = 0; level < std::min(a.size(), b.size()); ++level) {
        const QRect& one = a[level];
        const QRect& other = b[level];
        if (one == other)
            continue;
        if (other.bottom() < one.top() + one.height() / 2 && other.top() < one.top())
            return true;
        const bool sameLine = other.top() < one.bottom() && one.top() < other.bottom();
        return sameLine && other.right() <= one.left();
    }
    return false;
}

// Where Tab goes back up the page, once round from the first control.
QStringList readingFaults(QWidget* window)
{
    if (!keyboard::arrivesIn(window))
        return {QStringLiteral("the keyboard never came to the window")};
    QList<QWidget*> round;
    for (int i = 0; i < 200; ++i) {
        QWidget* holder = QApplication::focusWidget();
        if (!holder || round.contains(holder))
            break;
        round << holder;
        QTest::keyClick(holder, Qt::Key_Tab);
    }
    // The round starts at the control read first.
    const auto first = std::min_element(round.begin(), round.end(), [&](QWidget* a, QWidget* b) {
        return readBefore(readingPlace(a, window), readingPlace(b, window));
    });
    std::rotate(round.begin(), first, round.end());
    QStringList faults;
    for (qsizetype i = 1; i < round.size(); ++i) {
        if (readBefore(readingPlace(round[i], window), readingPlace(round[i - 1], window)))
            faults << QStringLiteral("Tab goes back from %1 to %2").arg(describe(round[i - 1]), describe(round[i]));
    }
    return faults;
}

QWidget* modal()
{
    waitUntil([] { return QApplication::activeModalWidget() != nullptr; });
    return QApplication::activeModalWidget();
}

class EveryScreen : public ShellFixture {
protected:
    void at(int hour, int minute) { clock.set(QDateTime(clock.now().date(), QTime(hour, minute))); }

    void seedDay()
    {
        DayPlan plan = DayPlan::load(services->settings(), clock);
        const PlanBlock placed = plan.add(QStringLiteral("Graphs L-10"), 50);
        plan.place(placed, 600, 0);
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
        {"why a window is the work",
         [this] {
             session().begin(std::nullopt, 50, {QStringLiteral("Chapter 4")}, QStringLiteral("Linear algebra"),
                             QString());
             showIntruder();
             QCoreApplication::processEvents();
             QPushButton* argue = nullptr;
             for (auto* button : window->findChildren<QPushButton*>()) {
                 if (button->objectName().startsWith(QLatin1String("itIsTheWork")))
                     argue = button;
             }
             if (!argue)
                 return static_cast<QWidget*>(nullptr);
             argue->click();
             return modal();
         }},
        {"the finish line during a session",
         [this] {
             lock();
             companion().suspend();
             QCoreApplication::processEvents();
             QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
             return modal();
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
        EXPECT_EQ(readingFaults(shown), QStringList());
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
    EXPECT_EQ(dots->focusPolicy(), Qt::NoFocus);
}

} // namespace
