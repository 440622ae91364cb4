#include "app/companion_window.h"

#include "app/card_shape.h"
#include "app/compositor_placement.h"
#include "app/window_states.h"
#include "core/log.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace {

constexpr Qt::WindowFlags cardFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;

// Hiding the window to change its kind drops it as the active widget window,
// but the system keeps the focus on it: the toolkit's own focus window never
// changes, so no activation comes back, and the first click and keys went
// nowhere. The window the system focuses is made the active one again here.
void activateGrown(QWidget& window)
{
    window.activateWindow();
    if (QGuiApplication::focusWindow() == window.windowHandle() && !window.isActiveWindow())
        QApplication::setActiveWindow(&window);
}

} // namespace

CompanionWindow::CompanionWindow(QWidget* window, QObject* parent) : QObject(parent), _target(window)
{
    _watchScreens();
}

QPoint CompanionWindow::startCorner(std::optional<QRect> workArea)
{
    // On a 1920 × 1080 area at (0, 0) the card starts at (1666, 786), which is 1920 − 230 − 24 and
    // 1080 − 270 − 24. On an area too small for card and gap, the gap at the left and top wins.
    const QRect area = workArea && !workArea->isEmpty() ? *workArea : QRect(QPoint(0, 0), fallbackDisplay);
    return {area.left() + std::max(cornerGap, area.width() - cardSize.width() - cornerGap),
            area.top() + std::max(cornerGap, area.height() - cardSize.height() - cornerGap)};
}

QPoint CompanionWindow::keptInside(QPoint at, const QRect& workArea)
{
    // A card that only sticks out is shifted just far enough. QRect's right() is left + width − 1,
    // hence the + 1 below: on an area 1920 wide at 0, a card at x = 1800 moves to 1690.
    if (!workArea.intersects(QRect(at, cardSize)))
        return startCorner(workArea);
    // On a work area smaller than the card, its top left stays visible.
    return {std::max(workArea.left(), std::min(at.x(), workArea.right() + 1 - cardSize.width())),
            std::max(workArea.top(), std::min(at.y(), workArea.bottom() + 1 - cardSize.height()))};
}

std::optional<QRect> CompanionWindow::_workArea() const
{
    const QScreen* screen = _target ? _target->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? std::optional(screen->availableGeometry()) : std::nullopt;
}

QPoint CompanionWindow::_startCorner() const
{
    return startCorner(_workArea());
}

void CompanionWindow::_watchScreens()
{
    const auto watch = [this](QScreen* screen) {
        connect(screen, &QScreen::availableGeometryChanged, this, &CompanionWindow::_keepCardInside);
        connect(screen, &QScreen::geometryChanged, this, &CompanionWindow::_keepCardInside);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen* screen) {
        watch(screen);
        _keepCardInside();
    });
    // Posted: while a screen is being removed its windows have not moved yet.
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &CompanionWindow::_keepCardInside, Qt::QueuedConnection);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &CompanionWindow::_keepCardInside);
}

void CompanionWindow::_keepCardInside()
{
    QWidget* window = _target.data();
    // A suspended window is left alone here; resume works out the card's place afresh.
    if (!compact() || !window || !window->isVisible())
        return;
    // The card's contents, not pos(): Qt may still count the frame of the
    // decorated window the card was made from.
    const QPoint now = window->geometry().topLeft();
    const QPoint at = _placeFrom(now);
    if (at != now) {
        window->setGeometry(QRect(at, cardSize));
        _noteCorner(at);
    }
}

// An empty _corner equals no point, so a card that was dragged away takes the second path and
// moves only as far as it must.
QPoint CompanionWindow::_placeFrom(QPoint at) const
{
    // A card the user never moved keeps to its corner as panels come and go.
    if (at == _corner)
        return _startCorner();
    const std::optional<QRect> area = _workArea();
    return area && !area->isEmpty() ? keptInside(at, *area) : at;
}

void CompanionWindow::_noteCorner(QPoint at)
{
    // A card placed anywhere but the start corner clears the mark; otherwise a later panel change
    // could pull it back to a corner it had left.
    _corner = at == _startCorner() ? std::optional(at) : std::nullopt;
}

void CompanionWindow::_notify()
{
    _notified = true;
    emit changed();
}

QWidget& CompanionWindow::_window() const
{
    if (!_target)
        throw std::runtime_error("the window is gone");
    return *_target;
}

// The step runs when its turn in the chain comes, so it must check the flags itself and not rely
// on what held when it was requested.
void CompanionWindow::_move(std::function<void()> step, Done done)
{
    _transitions.add([this, step = std::move(step), done = std::move(done)](const StepChain::Done& next) {
        const bool wasActive = _active;
        const bool wasSuspended = _suspended;
        // Cleared for each step, so that the catch below can tell whether this step has signalled
        // already.
        _notified = false;
        try {
            step();
        } catch (const std::exception& error) {
            logLine(QStringLiteral("Quorvel window transition failed: ") + QString::fromUtf8(error.what()));
            // The flags changed stay changed; the root must still see them.
            if (!_notified && (_active != wasActive || _suspended != wasSuspended))
                _notify();
        }
        // Reached after a failure as well, so one failed step does not hold up those queued behind
        // it.
        next();
        if (done)
            done();
    });
}

void CompanionWindow::_makeCard(QWidget& window, QPoint at)
{
    window.setWindowFlags(cardFlags);
    window.setAttribute(Qt::WA_ShowWithoutActivating, true);
    window.setMinimumSize(0, 0);
    window.setFixedSize(cardSize);
    // The card has no frame: place its contents, not a frame remembered from
    // the decorated window it was.
    window.setGeometry(QRect(at, cardSize));
    window.show();
    // Once shown, the native window is the one that stays.
    applyWindowStates(window, false);
    placeThroughCompositor(window, at);
    shapeAsCard(window, true);
}

void CompanionWindow::_makeNormal(QWidget& window, Qt::WindowFlags extra)
{
    shapeAsCard(window, false);
    window.setWindowFlags(Qt::Window | extra);
    window.setAttribute(Qt::WA_ShowWithoutActivating, false);
    window.setMinimumSize(0, 0);
    window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void CompanionWindow::_centre(QWidget& window) const
{
    // The pointer's screen is preferred to the window's own; there is none when the pointer lies
    // outside all screens.
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        window.move(screen->availableGeometry().center() - QPoint(window.width() / 2, window.height() / 2));
}

// Entering while already active changes nothing, yet done is still called; the other transitions
// treat a request that does not apply in the same way.
void CompanionWindow::enter(Done done)
{
    _move(
        [this] {
            if (_active)
                return;
            _active = true;
            _suspended = false;
            const QPoint at = _startCorner();
            _noteCorner(at);
            _makeCard(_window(), at);
            _notify();
        },
        std::move(done));
}

void CompanionWindow::suspend(Done done)
{
    _move(
        [this] {
            if (!_active || _suspended)
                return;
            _suspended = true;
            // The root shows the session screen before the window grows.
            _notify();
            QWidget& window = _window();
            _cornerPosition = window.geometry().topLeft();
            _makeNormal(window, Qt::WindowStaysOnTopHint);
            window.resize(suspendedSize);
            _centre(window);
            window.show();
            applyWindowStates(window, true);
            window.raise();
            activateGrown(window);
        },
        std::move(done));
}

void CompanionWindow::resume(Done done)
{
    _move(
        [this] {
            if (!_active || !_suspended)
                return;
            _suspended = false;
            QWidget& window = _window();
            // Hidden before the listeners are told, so what they switch to is not seen at the
            // suspended size.
            window.hide();
            _notify();
            // The screen the card was left on may have gone or grown a panel meanwhile.
            const QPoint at = _placeFrom(_cornerPosition.value_or(_startCorner()));
            // Ties the card to its corner again if it ended up there, even if that corner has
            // shifted since the suspend.
            _noteCorner(at);
            _makeCard(window, at);
        },
        std::move(done));
}

void CompanionWindow::leave(Done done)
{
    _move(
        [this] {
            if (!_active)
                return;
            _active = false;
            _suspended = false;
            _cornerPosition.reset();
            _corner.reset();
            QWidget& window = _window();
            _makeNormal(window, {});
            window.setMinimumSize(mainMinimumSize);
            window.resize(mainSize);
            _centre(window);
            window.show();
            applyWindowStates(window, true);
            window.raise();
            activateGrown(window);
            _notify();
        },
        std::move(done));
}

// Does nothing until the widget has a native window, since the move is handed to the window
// system.
void CompanionWindow::startDrag()
{
    if (_target && _target->windowHandle())
        _target->windowHandle()->startSystemMove();
}
