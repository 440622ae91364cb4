#include "features/setup/setup_screen.h"

#include "data/settings.h"
#include "features/agent/agent_view.h"
#include "features/app_values.h"
#include "features/screen_services.h"
#include "features/setup/anchor_step.h"
#include "features/setup/step_dots.h"
#include "features/setup/window_watch_panel.h"
#include "features/theme/app_theme.h"
#include "features/widgets/line_icon.h"
#include "features/widgets/plain_scroll.h"
#include "services/nubbo/agent_mood.h"
#include "services/session/focus_session.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int stepCount = 2;

QString stepName(SetupScreen::Step step)
{
    return step == SetupScreen::Step::what ? QStringLiteral("What you're studying") : QStringLiteral("Today's minimum");
}

} // namespace

SetupScreen::SetupScreen(const ScreenContext& context, SetupOutside outside, QWidget* parent)
    : QWidget(parent), _context(context), _outside(std::move(outside))
{
    setObjectName(QStringLiteral("setupScreen"));
    Settings& settings = _context.services.settings();
    _minutes = settings.lastMinutes();
    // A block from the day schedule is taken once; the value itself is cleared after the first frame.
    if (const std::optional<PlanBlock>& block = _context.values.pickedBlock()) {
        _pickedTitle = block->title;
        _minutes = std::clamp(block->minutes, PlanBlock::minMinutes, PlanBlock::maxMinutes);
        _blockId = block->id;
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("setupScroll"));
    setUpPlainScroll(*scroll);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("setupBody"));
    auto* content = new QVBoxLayout(body);
    content->setContentsMargins(24, 16, 24, 16);
    content->setSpacing(8);

    _buildHeader(content, body);
    _buildSteps(content);
    content->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    column->addWidget(_buildFooter());

    connect(&_context.services.focusSession(), &FocusSession::changed, this, &SetupScreen::_sayAgent);
    _goTo(Step::what);
}

void SetupScreen::_buildHeader(QVBoxLayout* content, QWidget* body)
{
    const AgentState state = readAgent(_context.services.focusSession(), _context.services.agentMemory(), _minutes);
    _agent = new AgentSpeaking(state.mood, state.headline, state.detail, 110, body);
    _agent->setObjectName(QStringLiteral("setupAgent"));
    _agent->figure()->setClock(_context.services.clock());
    content->addWidget(_agent, 0, Qt::AlignHCenter);

    _dots = new StepDots(stepCount, [this](int index) {
        if (ready())
            _goTo(Step(index));
    }, body);
    content->addWidget(_dots, 0, Qt::AlignHCenter);
    _stepLabel = new QLabel(body);
    _stepLabel->setObjectName(QStringLiteral("stepLabel"));
    _stepLabel->setProperty("tone", "secondary");
    _stepLabel->setAlignment(Qt::AlignCenter);
    AppTheme::setTextStyle(_stepLabel, TextStyle::labelMedium);
    content->addWidget(_stepLabel);
    if (!_outside.unwatchedWindows.isEmpty() || _outside.windowWatch.value_or(GnomeWatchState::ready) != GnomeWatchState::ready)
        content->addWidget(
            new WindowWatchPanel(_outside.unwatchedWindows, _outside.windowWatch, _outside.setUpWindowWatch, body));
}

void SetupScreen::_buildSteps(QVBoxLayout* content)
{
    Settings& settings = _context.services.settings();
    _whatStep = new WhatStep(_minutes, _context.services.clock(), settings, _context.services.extensionLink(),
                             _context.services.notificationQuiet(), _outside.addonGuide, _outside.addon,
                             _outside.webcam, _context.services.themeFollower(), this);
    _whatStep->setWhat(_pickedTitle);
    connect(_whatStep, &WhatStep::minutesPicked, this, &SetupScreen::_setMinutes);
    connect(_whatStep, &WhatStep::whatChanged, this, &SetupScreen::_updateReady);
    connect(_whatStep, &WhatStep::whyEntered, this, [this] {
        if (ready())
            _goTo(Step::anchor);
    });
    _setMinutes(_minutes);
    _anchorStep = new AnchorStep(_context.services.focusSession(), settings, this);
    content->addWidget(_whatStep);
    content->addWidget(_anchorStep);
}

QWidget* SetupScreen::_buildFooter()
{
    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("setupFooter"));
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* divider = new QFrame(footer);
    divider->setProperty("surface", "divider");
    divider->setFixedHeight(1);
    column->addWidget(divider);

    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(16, 10, 16, 10);
    inner->setSpacing(4);
    auto* row = new QHBoxLayout;
    _backButton = new QPushButton(QStringLiteral("Back"), footer);
    _backButton->setObjectName(QStringLiteral("backButton"));
    _backButton->setAccessibleName(_backButton->text());
    _backButton->setProperty("variant", "text");
    _backButton->setIcon(lineIcon(LineIcon::chevronLeft, AppTheme::current().colors().primary));
    // Made without a text: _goTo sets its wording for each step, and _updateReady decides whether
    // it can be pressed.
    _nextButton = new QPushButton(footer);
    _nextButton->setObjectName(QStringLiteral("nextButton"));
    connect(_backButton, &QPushButton::clicked, this, &SetupScreen::_back);
    connect(_nextButton, &QPushButton::clicked, this, &SetupScreen::_forward);
    row->addWidget(_backButton);
    row->addStretch(1);
    row->addWidget(_nextButton);
    inner->addLayout(row);
    _hint = new QLabel(QStringLiteral("Say what you want to study first."), footer);
    _hint->setObjectName(QStringLiteral("readyHint"));
    _hint->setAccessibleName(_hint->text());
    _hint->setProperty("tone", "secondary");
    _hint->setAlignment(Qt::AlignRight);
    AppTheme::setTextStyle(_hint, TextStyle::bodySmall);
    inner->addWidget(_hint);
    column->addLayout(inner);
    return footer;
}

bool SetupScreen::ready() const
{
    return !_whatStep->what().trimmed().isEmpty();
}

void SetupScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come again whenever the screen reappears; the flag lets only the first one
    // schedule the clearing.
    if (_pickedCleared)
        return;
    _pickedCleared = true;
    // After the first frame: the timer dies with the screen, so a screen that
    // went away at once clears nothing.
    QTimer::singleShot(0, this, [this] {
        // Runs once control is back in the event loop. A screen hidden by then leaves the block in
        // place, and a block that is already gone is not cleared again, which spares the shared
        // values a needless write.
        if (isVisible() && _context.values.pickedBlock())
            _context.values.setPickedBlock(std::nullopt);
    });
}

void SetupScreen::_setMinutes(int minutes)
{
    _minutes = minutes;
    _whatStep->showMinutes(minutes);
    if (_agent)
        _sayAgent();
}

void SetupScreen::_goTo(Step step)
{
    _step = step;
    const int index = int(step);
    _dots->setCurrent(index);
    _stepLabel->setText(QString::number(index + 1) + QStringLiteral(" of ") + QString::number(stepCount) +
                        QStringLiteral(" · ") + stepName(step));
    _stepLabel->setAccessibleName(_stepLabel->text());
    // The new step shows before the old one hides, so a keyboard on the old
    // one moves on to the first control of the new one.
    QWidget* what = _whatStep;
    QWidget* anchor = _anchorStep;
    QWidget* shown = step == Step::what ? what : anchor;
    QWidget* hidden = step == Step::what ? anchor : what;
    shown->show();
    hidden->hide();
    if (step == Step::what) {
        _whatStep->foldExtras();
        _whatStep->focusWhat();
        _nextButton->setText(QStringLiteral("Next  →"));
    } else {
        _anchorStep->refresh();
        _nextButton->setText(QStringLiteral("Open what you need  →"));
    }
    _nextButton->setAccessibleName(_nextButton->text());
    _updateReady();
}

void SetupScreen::_updateReady()
{
    const bool isReady = ready();
    _nextButton->setEnabled(isReady);
    // The hint explains a disabled Next button, and only on the step that holds the field it
    // speaks of.
    _hint->setVisible(_step == Step::what && !isReady);
}

void SetupScreen::_back()
{
    if (_step == Step::anchor) {
        _goTo(Step::what);
        return;
    }
    // Someone who came from the day schedule goes back there.
    _context.values.setStartMode(_blockId ? std::optional(StartMode::daySchedule) : std::nullopt);
}

void SetupScreen::_forward()
{
    // The button is disabled in this case already; the check here means that no other caller can
    // move on or begin with a blank subject either.
    if (!ready())
        return;
    if (_step == Step::what)
        _goTo(Step::anchor);
    else
        _begin();
}

void SetupScreen::_begin()
{
    // As typed: the session trims and drops what is empty.
    _outside.begin(_blockId, _minutes, QStringList{_whatStep->finishLine()}, _whatStep->what(), _whatStep->why());
}

// Called on every session change and every new length. It reads the agent's state afresh from the
// same sources as the constructor, so nothing said here depends on what was said before.
void SetupScreen::_sayAgent()
{
    const AgentState state = readAgent(_context.services.focusSession(), _context.services.agentMemory(), _minutes);
    _agent->say(state.mood, state.headline, state.detail);
}
