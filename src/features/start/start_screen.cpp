#include "features/start/start_screen.h"

#include "features/agent/agent_view.h"
#include "features/app_values.h"
#include "features/screen_services.h"
#include "features/start/feedback_link.h"
#include "features/theme/app_theme.h"
#include "features/widgets/byline.h"
#include "features/widgets/line_icon.h"
#include "features/widgets/plain_scroll.h"
#include "features/widgets/title_with_subtitle.h"
#include "services/nubbo/agent_mood.h"
#include "services/session/focus_session.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A card holding one row: icon, title over subtitle, chevron; the whole row is
// the tap target.
QPushButton* choiceCard(LineIcon icon, const QString& title, const QString& subtitle, const char* name, QWidget* parent)
{
    const ThemeColors& colors = AppTheme::current().colors();
    auto* card = new QPushButton(parent);
    card->setObjectName(QLatin1String(name));
    card->setProperty("variant", "choice");
    card->setAccessibleName(title);
    card->setAccessibleDescription(subtitle);
    card->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 12, 14);
    row->setSpacing(16);
    auto* iconLabel = new QLabel(card);
    iconLabel->setPixmap(lineIconPixmap(icon, colors.primary, 28, card->devicePixelRatioF()));
    row->addWidget(iconLabel);
    auto* texts = new TitleWithSubtitle(title, subtitle, TextStyle::titleMedium, card);
    // Stretch 1 gives the texts all the spare width, which pushes the chevron to the right edge.
    row->addWidget(texts, 1);
    auto* chevron = new QLabel(card);
    chevron->setPixmap(lineIconPixmap(LineIcon::chevronRight, colors.secondaryText, 20, card->devicePixelRatioF()));
    row->addWidget(chevron);
    // Mouse events over these parts go to the card beneath, so the row hovers and presses as one
    // button.
    for (QWidget* part : std::initializer_list<QWidget*>{iconLabel, texts, chevron})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The labels decide the height: a push button would not grow for a wrapped line.
    card->setMinimumHeight(row->sizeHint().height());
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    return card;
}

} // namespace

StartScreen::StartScreen(const ScreenContext& context, StartOutside outside, QWidget* parent)
    : QWidget(parent), _context(context)
{
    setObjectName(QStringLiteral("startScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    setUpPlainScroll(*scroll);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("startBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);

    _buildHeader(column);
    _buildChoices(column);
    _buildFooter(column, std::move(outside));
    scroll->setWidget(body);
    outer->addWidget(scroll);

    connect(&_context.services.focusSession(), &FocusSession::changed, this, &StartScreen::_sayAgent);
}

void StartScreen::_buildHeader(QVBoxLayout* column)
{
    QWidget* body = column->parentWidget();
    const AgentState state = readAgent(_context.services.focusSession(), _context.services.agentMemory());
    _agent = new AgentSpeaking(state.mood, state.headline, state.detail, 110, body);
    _agent->setObjectName(QStringLiteral("startAgent"));
    _agent->figure()->setClock(_context.services.clock());
    column->addWidget(_agent, 0, Qt::AlignHCenter);

    auto* title = new QLabel(QStringLiteral("How do you want to work?"), body);
    title->setObjectName(QStringLiteral("startTitle"));
    title->setAlignment(Qt::AlignCenter);
    AppTheme::setTextStyle(title, TextStyle::headlineSmall);
    column->addSpacing(4);
    column->addWidget(title);
    column->addSpacing(4);
}

void StartScreen::_buildChoices(QVBoxLayout* column)
{
    QWidget* body = column->parentWidget();
    QPushButton* oneTask = choiceCard(LineIcon::target, QStringLiteral("One task at a time"),
                                      QStringLiteral("Say what you’re studying, open what you need, lock in."),
                                      "oneTaskChoice", body);
    QPushButton* schedule = choiceCard(
        LineIcon::timeline, QStringLiteral("Set my day schedule"),
        QStringLiteral("Drag tasks into the hours left today, then start each one from there."), "dayScheduleChoice",
        body);
    connect(oneTask, &QPushButton::clicked, this, [this] { _context.values.setStartMode(StartMode::oneTask); });
    connect(schedule, &QPushButton::clicked, this, [this] { _context.values.setStartMode(StartMode::daySchedule); });
    column->addWidget(oneTask);
    column->addWidget(schedule);
    auto* weeks = new QPushButton(QStringLiteral("Your weeks"), body);
    weeks->setObjectName(QStringLiteral("weeksEntry"));
    weeks->setProperty("variant", "text");
    weeks->setAccessibleName(weeks->text());
    weeks->setAccessibleDescription(QStringLiteral("What your sessions add up to"));
    connect(weeks, &QPushButton::clicked, this, [this] { _context.values.setWeeksShown(true); });
    column->addWidget(weeks, 0, Qt::AlignHCenter);
}

void StartScreen::_buildFooter(QVBoxLayout* column, StartOutside outside)
{
    QWidget* body = column->parentWidget();
    column->addStretch(1);
    column->addWidget(new FeedbackLink(outside.feedbackForm, outside.updates.open, body), 0, Qt::AlignHCenter);
    auto* foot = new QVBoxLayout;
    foot->setSpacing(10);
    foot->addWidget(new UpdateButton(std::move(outside.updates), body));
    foot->addWidget(new Byline(body));
    column->addLayout(foot);
}

// Takes mood, headline and detail from a single reading, so the figure and its words belong to the
// same state.
void StartScreen::_sayAgent()
{
    const AgentState state = readAgent(_context.services.focusSession(), _context.services.agentMemory());
    _agent->say(state.mood, state.headline, state.detail);
}
