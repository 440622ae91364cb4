#include "features/setup/setup_screen.h"

#include "data/settings.h"
#include "features/agent/agent_view.h"
#include "features/app_values.h"
#include "features/screen_services.h"
#include "features/setup/anchor_card.h"
#include "features/setup/camera_card.h"
#include "features/setup/duration_dial.h"
#include "features/setup/privacy_note.h"
#include "features/setup/step_dots.h"
#include "features/theme/app_theme.h"
#include "features/widgets/line_icon.h"
#include "features/widgets/one_line_field.h"
#include "services/monitor/window_tracker.h"
#include "services/nubbo/agent_mood.h"
#include "services/session/focus_session.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int stepCount = 2;
constexpr int chipMinutes[] = {25, 50, 90, 120};

QString stepName(SetupScreen::Step step)
{
    return step == SetupScreen::Step::what ? QStringLiteral("What you're studying") : QStringLiteral("Today's minimum");
}

QLabel* noteLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("tone", "secondary");
    label->setWordWrap(true);
    AppTheme::setTextStyle(label, TextStyle::bodySmall);
    return label;
}

// A caption above a one-line field, with its hint inside and a note under it.
QLineEdit* addField(QVBoxLayout* column, const QString& caption, const QString& hint, const QString& note,
                    const char* name, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    AppTheme::setTextStyle(label, TextStyle::labelLarge);
    auto* field = new OneLineField(parent);
    field->setObjectName(QLatin1String(name));
    field->setPlaceholderText(hint);
    field->setAccessibleName(caption);
    field->setAccessibleDescription(note);
    label->setBuddy(field);
    column->addSpacing(8);
    column->addWidget(label);
    column->addWidget(field);
    column->addWidget(noteLabel(note, parent));
    return field;
}

// What the user is told of GNOME's window watch while it needs them.
QString windowWatchText(const GnomeWatchSetUp& setUp)
{
    if (!setUp.failure.isEmpty())
        return QStringLiteral("Window watching could not be set up: %1.").arg(setUp.failure);
    switch (setUp.state.value_or(GnomeWatchState::ready)) {
    case GnomeWatchState::missing:
        return QStringLiteral("GNOME shows Quorvel other programs' windows only through a small GNOME Shell extension "
                              "that comes with Quorvel. Setting it up copies it into your GNOME Shell extensions and "
                              "switches it on; it does nothing outside your sessions.");
    case GnomeWatchState::disabled:
        return QStringLiteral("Quorvel's GNOME Shell extension for watching windows is switched off. Setting it up "
                              "switches it on again.");
    case GnomeWatchState::outdated:
        return QStringLiteral("Quorvel's GNOME Shell extension for watching windows is out of date. Setting it up "
                              "replaces it with the one that comes with this Quorvel.");
    case GnomeWatchState::awaitingLogin:
        return QStringLiteral("Window watching is set up. GNOME needs you to log out and back in once before Quorvel "
                              "can guard native windows.");
    case GnomeWatchState::ready:
        break;
    }
    return {};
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
    // Its controls take the keyboard and scroll into view; it is no stop itself.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setObjectName(QStringLiteral("setupScroll"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("setupBody"));
    auto* content = new QVBoxLayout(body);
    content->setContentsMargins(24, 16, 24, 16);
    content->setSpacing(8);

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
        content->addWidget(_unwatchedWindowsNote(body));

    _whatStep = _buildWhatStep();
    _anchorStep = _buildAnchorStep();
    content->addWidget(_whatStep);
    content->addWidget(_anchorStep);
    content->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    column->addWidget(_buildFooter());

    connect(&_context.services.focusSession(), &FocusSession::changed, this, &SetupScreen::_sayAgent);
    _goTo(Step::what);
}

QWidget* SetupScreen::_unwatchedWindowsNote(QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("unwatchedWindows"));
    panel->setProperty("surface", "panel");
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 10, 14, 10);
    auto* text = new QLabel(_outside.unwatchedWindows, panel);
    text->setObjectName(QStringLiteral("unwatchedWindowsText"));
    text->setProperty("tone", "amber");
    text->setWordWrap(true);
    text->setVisible(!_outside.unwatchedWindows.isEmpty());
    AppTheme::setTextStyle(text, TextStyle::bodySmall);
    column->addWidget(text);
    panel->setAccessibleName(_outside.unwatchedWindows);
    _unwatchedWindows = panel;
    if (!_outside.windowWatch)
        return panel;
    _windowWatchText = noteLabel({}, panel);
    _windowWatchText->setObjectName(QStringLiteral("windowWatchText"));
    column->addWidget(_windowWatchText);
    _setUpWindowWatchButton = new QPushButton(QStringLiteral("Set up window watching"), panel);
    _setUpWindowWatchButton->setObjectName(QStringLiteral("setUpWindowWatch"));
    _setUpWindowWatchButton->setAccessibleName(_setUpWindowWatchButton->text());
    connect(_setUpWindowWatchButton, &QPushButton::clicked, this, &SetupScreen::_setUpWindowWatch);
    column->addWidget(_setUpWindowWatchButton, 0, Qt::AlignLeft);
    _showWindowWatch({_outside.windowWatch, {}});
    return panel;
}

void SetupScreen::_showWindowWatch(const GnomeWatchSetUp& setUp)
{
    const QString text = windowWatchText(setUp);
    _windowWatchText->setText(text);
    _windowWatchText->setAccessibleName(text);
    _setUpWindowWatchButton->setVisible(setUp.state != GnomeWatchState::awaitingLogin);
    _setUpWindowWatchButton->setEnabled(true);
    // Switched on in the running shell: every window is guarded from now on.
    _unwatchedWindows->setVisible(!text.isEmpty());
}

// Pressing the button is the user's consent to copying the extension and
// switching it on.
void SetupScreen::_setUpWindowWatch()
{
    _setUpWindowWatchButton->setEnabled(false);
    _outside.setUpWindowWatch([screen = QPointer<SetupScreen>(this)](GnomeWatchSetUp setUp) {
        if (screen)
            screen->_showWindowWatch(setUp);
    });
}

QWidget* SetupScreen::_buildWhatStep()
{
    auto* step = new QWidget(this);
    step->setObjectName(QStringLiteral("whatStep"));
    auto* column = new QVBoxLayout(step);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(6);

    _minutesLabel = new QLabel(step);
    _minutesLabel->setObjectName(QStringLiteral("minutesLabel"));
    _minutesLabel->setAlignment(Qt::AlignCenter);
    QFont big = AppTheme::font(TextStyle::displayLarge);
    big.setWeight(QFont::Light);
    _minutesLabel->setFont(big);
    column->addWidget(_minutesLabel);

    _dial = new DurationDial(_minutes, [this](int minutes) { _setMinutes(minutes); }, step);
    _dial->setClock(_context.services.clock());
    column->addWidget(_dial);

    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    chips->addStretch(1);
    for (int minutes : chipMinutes) {
        auto* chip = new QPushButton(QString::number(minutes), step);
        chip->setObjectName(QStringLiteral("chip%1").arg(minutes));
        chip->setAccessibleName(QStringLiteral("%1 minutes").arg(minutes));
        chip->setProperty("variant", "chip");
        chip->setCheckable(true);
        connect(chip, &QPushButton::clicked, this, [this, minutes] { _setMinutes(minutes); });
        chips->addWidget(chip);
        _chips << chip;
    }
    chips->addStretch(1);
    column->addLayout(chips);

    _what = addField(column, QStringLiteral("What do you want to study?"),
                     QStringLiteral("e.g. Kestova graphs L-10, DBMS unit 3"),
                     QStringLiteral("This is what the lock judges against — anything you open later has to earn its "
                                    "place against it."),
                     "whatField", step);
    _what->setText(_pickedTitle);
    _finish = addField(column, QStringLiteral("It’s finished when…"),
                       QStringLiteral("e.g. graph problems 1–5 solved and submitted"),
                       QStringLiteral("One line. You tick it off at the end."), "finishField", step);
    _finish->setMaxLength(finishLineLimit);
    QAction* flag =
        _finish->addAction(lineIcon(LineIcon::flag, AppTheme::current().colors().secondaryText), QLineEdit::LeadingPosition);
    // The flag shows as a button; a screen reader names it for what it marks.
    flag->setText(QStringLiteral("Finish line"));
    _why = addField(column, QStringLiteral("Why does this matter?"),
                    QStringLiteral("e.g. placements in 4 months, graphs are my weakest topic"),
                    QStringLiteral("Read back to you if you try to quit halfway."), "whyField", step);
    _why->setText(_context.services.settings().lastWhy());

    connect(_what, &QLineEdit::textChanged, this, &SetupScreen::_updateReady);
    connect(_what, &QLineEdit::returnPressed, _finish, [this] { _finish->setFocus(); });
    connect(_finish, &QLineEdit::returnPressed, _why, [this] { _why->setFocus(); });
    connect(_why, &QLineEdit::returnPressed, this, [this] {
        if (ready())
            _goTo(Step::anchor);
    });

    column->addSpacing(10);
    auto* privacy = new PrivacyNote(step);
    privacy->figure()->setClock(_context.services.clock());
    column->addWidget(privacy);

    _extrasButton = new QPushButton(QStringLiteral("Webcam and browser add-on"), step);
    _extrasButton->setObjectName(QStringLiteral("extrasButton"));
    _extrasButton->setAccessibleName(_extrasButton->text());
    _extrasButton->setProperty("variant", "text");
    _extrasButton->setLayoutDirection(Qt::RightToLeft);
    connect(_extrasButton, &QPushButton::clicked, this, &SetupScreen::_toggleExtras);
    column->addWidget(_extrasButton, 0, Qt::AlignHCenter);

    _extras = new QWidget(step);
    _extras->setObjectName(QStringLiteral("extras"));
    auto* extras = new QVBoxLayout(_extras);
    extras->setContentsMargins(0, 0, 0, 0);
    extras->setSpacing(12);
    Settings& settings = _context.services.settings();
    extras->addWidget(new CameraCard(settings, _extras));
    extras->addWidget(new AddonCard(_context.services.extensionLink(), settings.pairingCode(), _outside.addonGuide,
                                    _outside.addon, _extras));
    column->addWidget(_extras);
    _setMinutes(_minutes);
    return step;
}

QWidget* SetupScreen::_buildAnchorStep()
{
    auto* step = new QWidget(this);
    step->setObjectName(QStringLiteral("anchorStep"));
    auto* column = new QVBoxLayout(step);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("How much time, minimum, you must study today"), step);
    title->setObjectName(QStringLiteral("anchorTitle"));
    title->setWordWrap(true);
    AppTheme::setTextStyle(title, TextStyle::titleMedium);
    column->addWidget(title);
    _anchorCard = new AnchorCard(_context.services.focusSession(), _context.services.settings(), step);
    column->addWidget(_anchorCard);
    column->addWidget(noteLabel(QStringLiteral("How much focus work today should come to, all sessions added up. Hit "
                                               "it and Nubbo signs you a certificate for the day."),
                                step));
    return step;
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
    return !_what->text().trimmed().isEmpty();
}

void SetupScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (_pickedCleared)
        return;
    _pickedCleared = true;
    // After the first frame: the timer dies with the screen, so a screen that
    // went away at once clears nothing.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && _context.values.pickedBlock())
            _context.values.setPickedBlock(std::nullopt);
    });
}

void SetupScreen::_setMinutes(int minutes)
{
    _minutes = minutes;
    _minutesLabel->setText(QString::number(minutes) + QStringLiteral(" min"));
    _minutesLabel->setAccessibleName(_minutesLabel->text());
    _dial->setDialValue(minutes);
    for (QPushButton* chip : std::as_const(_chips))
        chip->setChecked(chip->text().toInt() == minutes);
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
    QWidget* shown = step == Step::what ? _whatStep : _anchorStep;
    QWidget* hidden = step == Step::what ? _anchorStep : _whatStep;
    shown->show();
    hidden->hide();
    if (step == Step::what) {
        _extras->hide();
        _extrasButton->setIcon(lineIcon(LineIcon::expandMore, AppTheme::current().colors().primary));
        _what->setFocus();
        _nextButton->setText(QStringLiteral("Next  →"));
    } else {
        _anchorCard->refresh();
        _nextButton->setText(QStringLiteral("Open what you need  →"));
    }
    _nextButton->setAccessibleName(_nextButton->text());
    _updateReady();
}

void SetupScreen::_updateReady()
{
    const bool isReady = ready();
    _nextButton->setEnabled(isReady);
    _hint->setVisible(_step == Step::what && !isReady);
}

void SetupScreen::_toggleExtras()
{
    const bool open = _extras->isHidden();
    _extras->setVisible(open);
    _extrasButton->setIcon(
        lineIcon(open ? LineIcon::expandLess : LineIcon::expandMore, AppTheme::current().colors().primary));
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
    _outside.begin(_blockId, _minutes, QStringList{_finish->text()}, _what->text(), _why->text());
}

void SetupScreen::_sayAgent()
{
    const AgentState state = readAgent(_context.services.focusSession(), _context.services.agentMemory(), _minutes);
    _agent->say(state.mood, state.headline, state.detail);
}
