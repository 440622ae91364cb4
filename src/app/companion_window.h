#pragma once

#include "core/step_chain.h"
#include "services/session/session_companion.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>

#include <functional>
#include <optional>

class QWidget;

// While a session is locked the program's one window is a small frameless
// card floating in the bottom-right corner of the work area (the screen less
// its panels) of the screen the window is on. When the user needs the full
// program it grows back for a while (suspended) and then returns to where the
// card was. Transitions run strictly one after another and re-check their
// flags when they run, so a burst of requests is applied in order.
class CompanionWindow : public QObject, public SessionCompanion {
    Q_OBJECT
public:
    static constexpr QSize cardSize{230, 270};
    static constexpr QSize suspendedSize{460, 560};
    static constexpr QSize mainSize{560, 720};
    static constexpr QSize mainMinimumSize{480, 620};
    static constexpr int cornerGap = 24;
    // What a display that reports no size is taken to be.
    static constexpr QSize fallbackDisplay{1920, 1080};

    using Done = std::function<void()>;

    // The window may go away before the companion does; transitions then fail
    // with a log line instead of touching it.
    explicit CompanionWindow(QWidget* window, QObject* parent = nullptr);

    bool active() const { return _active; }
    bool suspended() const { return _suspended; }
    // The card is showing: companion mode and not set aside.
    bool compact() const { return _active && !_suspended; }
    const std::optional<QPoint>& cornerPosition() const { return _cornerPosition; }

    // Each calls `done` once its own transition has run, failed or not.
    void enter() override { enter({}); }
    void enter(Done done);
    void suspend(Done done = {});
    void resume(Done done = {});
    void leave(Done done) override;

    // Lets the user drag the card with the pointer that is pressed now; the
    // card comes back to where it was left after each suspend.
    void startDrag();

    // Where the card starts in a work area (origin included); a display that
    // reports none is taken to be fallbackDisplay at (0, 0).
    static QPoint startCorner(std::optional<QRect> workArea);
    // Where a card at `at` goes so that it is whole inside the work area, or
    // its corner when it is not there at all.
    static QPoint keptInside(QPoint at, const QRect& workArea);

signals:
    void changed();

private:
    void _move(std::function<void()> step, Done done);
    QWidget& _window() const;
    void _notify();
    QPoint _startCorner() const;
    // The work area of the screen the window is on, or of the primary screen.
    std::optional<QRect> _workArea() const;
    // Screens came, went or changed their panels: the card stays inside.
    void _watchScreens();
    void _keepCardInside();
    // Where a card at `at` belongs in the work area as it is now.
    QPoint _placeFrom(QPoint at) const;
    void _noteCorner(QPoint at);
    void _makeCard(QWidget& window, QPoint at);
    void _makeNormal(QWidget& window, Qt::WindowFlags extra);
    void _centre(QWidget& window) const;

    QPointer<QWidget> _target;
    StepChain _transitions;
    bool _active = false;
    bool _suspended = false;
    std::optional<QPoint> _cornerPosition;
    // Where the card was put in its corner, while it is still there.
    std::optional<QPoint> _corner;
    // Listeners heard of the running transition already.
    bool _notified = false;
};
