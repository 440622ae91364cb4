#include "app/root_view.h"

#include "app/companion_window.h"
#include "app/splash_screen.h"
#include "features/app_values.h"
#include "features/widgets/reading_order.h"
#include "services/session/focus_session.h"

#include <QVBoxLayout>

RootView::RootView(const ScreenContext& context, RootActions actions, const Clock& clock, QWidget* parent)
    : QWidget(parent), _context(context), _actions(std::move(actions))
{
    setObjectName(QStringLiteral("rootView"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _splash = new SplashScreen(
        [this] {
            _splashDone = true;
            _showScreen();
        },
        clock, std::make_unique<TimerSplashDriver>(), this);
    layout->addWidget(_splash);
    _splash->setFocus(Qt::OtherFocusReason);
    connect(&_context.values, &AppValues::startModeChanged, this, &RootView::_showScreen);
    connect(&_context.values, &AppValues::weeksShownChanged, this, &RootView::_showScreen);
}

SplashScreen* RootView::splash() const
{
    return _splash;
}

// Keeps plain pointers, so both objects must stay alive while screens can still change. The direct
// call at the end covers a splash that ended before this.
void RootView::watch(FocusSession& session, CompanionWindow& companion)
{
    _session = &session;
    _companion = &companion;
    connect(&session, &FocusSession::changed, this, &RootView::_showScreen);
    connect(&companion, &CompanionWindow::changed, this, &RootView::_showScreen);
    _showScreen();
}

ScreenId RootView::_screenFor() const
{
    switch (_session->phase()) {
    case FocusPhase::setup:
        if (!_context.values.startMode())
            return ScreenId::start;
        return *_context.values.startMode() == StartMode::oneTask ? ScreenId::setup : ScreenId::daySchedule;
    case FocusPhase::gettingReady: return ScreenId::ready;
    case FocusPhase::locked: return _companion->suspended() ? ScreenId::session : ScreenId::companion;
    case FocusPhase::done: return ScreenId::done;
    }
    return ScreenId::start;
}

void RootView::_showScreen()
{
    if (!_splashDone || !_session)
        return;
    // A session that gets under way takes the window back from "Your weeks".
    const FocusPhase phase = _session->phase();
    const bool weeksAllowed = phase == FocusPhase::setup || phase == FocusPhase::done;
    if (!weeksAllowed)
        _context.values.setWeeksShown(false);
    const ScreenId wanted = _screenFor();
    if (_screenId != wanted) {
        // Recorded before the screen is built, so a signal raised during the build finds the id
        // already matching and does not build a second one.
        _screenId = wanted;
        // The old screen may be the one whose button led here: it goes once the
        // event loop is back, not under its own feet.
        for (QWidget* old : {static_cast<QWidget*>(_splash), static_cast<QWidget*>(_screen)}) {
            if (!old)
                continue;
            old->hide();
            layout()->removeWidget(old);
            old->deleteLater();
        }
        _splash = nullptr;
        QWidget* screen = makeScreen(wanted, _context, _actions, this);
        _screen = screen;
        layout()->addWidget(screen);
        // When the phase leaves setup while the weeks are up, the new screen can start hidden
        // here; _showWeeks(false) then removes the weeks and reveals it.
        screen->setVisible(!_weeks);
        if (!_weeks) {
            // The tab order is set first because _focusScreen may walk that chain to find the
            // first stop.
            orderTabsAsRead(window());
            _focusScreen(screen);
        }
        emit screenChanged();
    }
    _showWeeks(_context.values.weeksShown());
}

void RootView::_showWeeks(bool shown)
{
    if (shown == bool(_weeks))
        return;
    QWidget* covered = _screen;
    if (shown) {
        covered->hide();
        QWidget* weeks = makeScreen(ScreenId::weeks, _context, _actions, this);
        _weeks = weeks;
        layout()->addWidget(weeks);
        weeks->show();
    } else {
        // Back was pressed on it: it goes once the event loop is back.
        QWidget* weeks = _weeks;
        // Cleared before screenChanged is emitted, so screen() and screenId() already report the
        // uncovered screen although the old widget still exists.
        _weeks = nullptr;
        weeks->hide();
        layout()->removeWidget(weeks);
        weeks->deleteLater();
        covered->show();
    }
    orderTabsAsRead(window());
    _focusScreen(_weeks ? _weeks.data() : _screen.data());
    emit screenChanged();
}

void RootView::_focusScreen(QWidget* screen)
{
    // The keyboard goes where the screen asked for it, else to its first stop:
    // it must not stay behind on the screen that went.
    QWidget* asked = screen->focusWidget();
    if (asked && asked->isVisible() && asked->isEnabled()) {
        asked->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The focus chain is a ring through the whole window, so the walk skips widgets outside this
    // screen and ends when it comes back round. A click-only widget is passed over: ClickFocus (2)
    // & TabFocus (1) is 0. If nothing qualifies, the focus stays where it was.
    for (QWidget* next = screen->nextInFocusChain(); next && next != screen; next = next->nextInFocusChain()) {
        if (screen->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) && next->isVisible() &&
            next->isEnabled()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}
