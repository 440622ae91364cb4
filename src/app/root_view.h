#pragma once

#include "app/screens.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class Clock;
class CompanionWindow;
class FocusSession;
class SplashScreen;

// The window's content: the splash first, then the screen that fits the
// session's phase (by the start mode in setup, by the window mode while
// locked). A screen that is already showing is never rebuilt. Outside a
// session "Your weeks" can cover that screen; the screen waits underneath,
// as the user left it, until Back.
class RootView : public QWidget {
    Q_OBJECT
public:
    RootView(const ScreenContext& context, RootActions actions, const Clock& clock, QWidget* parent = nullptr);

    // From now on the screens follow the session and the window mode; until
    // then (and until the splash is over) the splash stays.
    void watch(FocusSession& session, CompanionWindow& companion);

    bool splashDone() const { return _splashDone; }
    // Null once the splash is over.
    SplashScreen* splash() const;
    // None while the splash shows.
    std::optional<ScreenId> screenId() const { return _weeks ? ScreenId::weeks : _screenId; }
    // The screen on show.
    QWidget* screen() const { return _weeks ? _weeks : _screen; }

signals:
    void screenChanged();

private:
    void _showScreen();
    void _focusScreen(QWidget* screen);
    ScreenId _screenFor() const;
    void _showWeeks(bool shown);

    ScreenContext _context;
    RootActions _actions;
    FocusSession* _session = nullptr;
    CompanionWindow* _companion = nullptr;
    bool _splashDone = false;
    QPointer<SplashScreen> _splash;
    std::optional<ScreenId> _screenId;
    QPointer<QWidget> _screen;
    QPointer<QWidget> _weeks;
};
