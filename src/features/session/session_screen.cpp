#include "features/session/session_screen.h"

#include "data/settings.h"
#include "features/agent/agent_view.h"
#include "features/dialogs/session_dialogs.h"
#include "features/screen_services.h"
#include "features/session/pass_bar.h"
#include "features/session/session_stat.h"
#include "features/theme/app_theme.h"
#include "features/theme/tabular_figures.h"
#include "features/widgets/byline.h"
#include "features/widgets/clock_text.h"
#include "features/widgets/elided_label.h"
#include "features/widgets/thin_bar.h"
#include "features/widgets/work_item_list.h"
#include "services/monitor/face_monitor_service.h"
#include "services/nubbo/agent_mood.h"
#include "services/session/focus_session.h"
#include "services/workspace/workspace.h"
#include "services/workspace/workspace_guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* textButton(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(text);
    button->setProperty("variant", QStringLiteral("text"));
    return button;
}

void runIfSet(const std::function<void()>& action)
{
    // Calling an empty std::function throws, so an action the owner left unset makes its button do
    // nothing.
    if (action)
        action();
}

} // namespace

SessionScreen::SessionScreen(const ScreenContext& context, Actions actions, QWidget* parent)
    : QWidget(parent),
      _session(context.services.focusSession()),
      _guard(context.services.workspaceGuard()),
      _memory(context.services.agentMemory()),
      _settings(context.services.settings()),
      _camera(context.services.camera()),
      _clock(context.services.clock()),
      _actions(std::move(actions))
{
    setObjectName(QStringLiteral("sessionScreen"));
    auto* page = new QVBoxLayout(this);
    // Everything has to fit the 460 × 560 window the session is suspended
    // into; the allowed list takes what is left and scrolls.
    page->setContentsMargins(20, 8, 20, 4);
    page->setSpacing(4);
    _buildAgent(page);
    _buildClock(page);
    _buildNotices(page);
    _buildStats(page);
    _buildControls(page);
    _buildAllowed(page);
    _buildWayOut(page);
    _connectServices();
    refresh();
}

void SessionScreen::_buildAgent(QVBoxLayout* page)
{
    const AgentState state = readAgent(_session, _memory);
    _agent = new AgentSpeaking(state.mood, state.headline, state.detail, 100, this);
    _agent->setObjectName(QStringLiteral("sessionAgent"));
    _agent->figure()->setClock(_clock);
    page->addWidget(_agent, 0, Qt::AlignHCenter);
}

void SessionScreen::_buildClock(QVBoxLayout* page)
{
    _timeLeft = new QLabel(this);
    _timeLeft->setObjectName(QStringLiteral("timeLeft"));
    _timeLeft->setAlignment(Qt::AlignCenter);
    QFont clockFont = AppTheme::font(TextStyle::displayLarge);
    clockFont.setWeight(QFont::Light);
    clockFont = withTabularFigures(clockFont);
    _timeLeft->setFont(clockFont);
    _timeLeft->setFixedHeight(QFontMetrics(clockFont).ascent() + 8);
    page->addWidget(_timeLeft);

    const ThemeColors& colors = AppTheme::current().colors();
    _progress = new ThinBar(6, colors.outline, colors.primary, this);
    _progress->setObjectName(QStringLiteral("sessionProgress"));
    page->addWidget(_progress);
}

void SessionScreen::_buildNotices(QVBoxLayout* page)
{
    _paused = new ElidedLabel(QString(), 2, this);
    _paused->setObjectName(QStringLiteral("pausedLine"));
    _paused->setAlignment(Qt::AlignCenter);
    _paused->setProperty("tone", QStringLiteral("amber"));
    page->addWidget(_paused);

    _cannotSave = new QLabel(QString::fromUtf8(FocusSession::cannotSaveText), this);
    _cannotSave->setObjectName(QStringLiteral("cannotSaveLine"));
    _cannotSave->setAccessibleName(_cannotSave->text());
    _cannotSave->setAlignment(Qt::AlignCenter);
    _cannotSave->setWordWrap(true);
    _cannotSave->setProperty("tone", QStringLiteral("amber"));
    _cannotSave->hide();
    page->addWidget(_cannotSave);
}

void SessionScreen::_buildStats(QVBoxLayout* page)
{
    auto* stats = new QHBoxLayout;
    stats->setSpacing(32);
    stats->addStretch(1);
    _unlocks = new SessionStat(LineIcon::lockOpen, QStringLiteral("Unlocks left"), this);
    _unlocks->setObjectName(QStringLiteral("unlocksStat"));
    stats->addWidget(_unlocks);
    _webcam = new SessionStat(LineIcon::camera, QStringLiteral("Webcam"), this);
    _webcam->setObjectName(QStringLiteral("webcamStat"));
    stats->addWidget(_webcam);
    stats->addStretch(1);
    page->addLayout(stats);
}

void SessionScreen::_buildControls(QVBoxLayout* page)
{
    auto* controls = new QHBoxLayout;
    controls->addStretch(1);
    auto* objectives = textButton(QStringLiteral("Finish line (Ctrl+O)"), "finishLine", this);
    connect(objectives, &QPushButton::clicked, this, [this] { runIfSet(_actions.onObjectives); });
    controls->addWidget(objectives);
    _pause = textButton(QStringLiteral("Pause (Ctrl+P)"), "pause", this);
    connect(_pause, &QPushButton::clicked, this, [this] { runIfSet(_actions.onPause); });
    controls->addWidget(_pause);
    controls->addStretch(1);
    page->addLayout(controls);
}

void SessionScreen::_buildAllowed(QVBoxLayout* page)
{
    _passBar = new PassBar(this);
    page->addWidget(_passBar);

    auto* heading = new QLabel(QStringLiteral("Allowed this session"), this);
    heading->setObjectName(QStringLiteral("allowedHeading"));
    heading->setAccessibleName(heading->text());
    AppTheme::setTextStyle(heading, TextStyle::titleSmall);
    page->addWidget(heading);
    _allowed = new WorkItemList({}, this);
    _allowed->setObjectName(QStringLiteral("allowedList"));
    _allowed->setMinimumHeight(60);
    page->addWidget(_allowed, 1);
}

void SessionScreen::_buildWayOut(QVBoxLayout* page)
{
    auto* backToWork = new QPushButton(QStringLiteral("Back to work"), this);
    backToWork->setObjectName(QStringLiteral("backToWork"));
    backToWork->setAccessibleName(backToWork->text());
    backToWork->setProperty("variant", QStringLiteral("tonal"));
    connect(backToWork, &QPushButton::clicked, this, [this] { runIfSet(_actions.onBackToWork); });
    page->addWidget(backToWork);

    auto* endEarly = textButton(QStringLiteral("End session early"), "endSessionEarly", this);
    connect(endEarly, &QPushButton::clicked, this,
            [this] { leaveThroughQuitGate(this, _session, [](bool) {}); });
    page->addWidget(endEarly, 0, Qt::AlignHCenter);

    page->addWidget(new Byline(this));
}

void SessionScreen::_connectServices()
{
    connect(&_session, &FocusSession::changed, this, &SessionScreen::refresh);
    connect(&_guard, &WorkspaceGuard::changed, this, &SessionScreen::refresh);
    connect(&_camera, &FaceMonitorService::changed, this, &SessionScreen::refresh);
}

void SessionScreen::refresh()
{
    const AgentState state = readAgent(_session, _memory);
    _agent->say(state.mood, state.headline, state.detail);

    // Whole seconds, with the fraction cut off: 59.9 seconds left count as 59.
    const QString left = clockText(std::chrono::duration_cast<std::chrono::seconds>(_session.left()));
    // Several refreshes can fall within one second; comparing first leaves the label and its
    // accessible name untouched until the shown time differs.
    if (_timeLeft->text() != left) {
        _timeLeft->setText(left);
        _timeLeft->setAccessibleName(left);
    }
    _progress->setValue(_session.progress());

    _cannotSave->setVisible(_session.cannotSave());
    const bool paused = _session.paused();
    // The reason is written only while paused; the hidden line keeps its old text, which is
    // replaced before it can be seen again.
    _paused->setVisible(paused);
    if (paused)
        _paused->showText(QStringLiteral("Paused · ") + _session.pauseReason());
    // The label names what a press would do next, so a paused session offers "Resume".
    const QString pauseText = paused ? QStringLiteral("Resume (Ctrl+P)") : QStringLiteral("Pause (Ctrl+P)");
    if (_pause->text() != pauseText) {
        _pause->setText(pauseText);
        _pause->setAccessibleName(pauseText);
    }

    // Shows the passes left against the session's fixed number: with 2 left of 3 it would read "2
    // of 3".
    _unlocks->setValue(QString::number(_guard.passesLeft()) + QStringLiteral(" of ") +
                       QString::number(Workspace::passesPerSession));
    // Read on each refresh, but a settings change doesn't trigger one here, so it shows with the
    // next change of session, guard or camera.
    const bool camera = _settings.cameraEnabled();
    _webcam->setVisible(camera);
    if (camera) {
        // Any away time set on the session switches the icon to the missing person; the text
        // beside it comes from the camera service on its own.
        _webcam->setIcon(_session.awaySince() ? LineIcon::personOff : LineIcon::camera);
        _webcam->setValue(_camera.status());
    }

    // The time comes from the injected clock, the same one the agent's figure uses, not straight
    // from the system. With no pass running the bar hides itself.
    _passBar->showPass(_guard.shortestPass(_clock.now()));
    _allowed->showItems(_guard.allowedItems(), _guard.kept());
}
