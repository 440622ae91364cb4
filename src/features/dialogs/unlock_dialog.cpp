#include "features/dialogs/unlock_dialog.h"

#include "features/agent/agent_view.h"
#include "features/dialogs/action_bar.h"
#include "features/theme/app_theme.h"
#include "features/widgets/reason_field.h"
#include "features/widgets/work_item_tile.h"
#include "services/nubbo/agent_mood.h"
#include "services/workspace/distractions.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int dialogWidth = 340;
constexpr int agentSize = 110;

// Nubbo's question names the item in one line at most: a title of any length
// is cut to what fits beside the rest of the question.
QString askAbout(const WorkItem& item)
{
    // The room is measured with this font, so it has to match the one the question is drawn in, or
    // the cut title may not fit its line.
    QFont headline = AppTheme::font(TextStyle::titleMedium);
    headline.setWeight(QFont::DemiBold);
    const QFontMetrics metrics(headline);
    // The room is 340 - 2 * 24 = 292 pixels less the question with an empty title. If those words
    // take 200, the title gets 92.
    const int room = dialogWidth - 2 * SessionDialog::sideMargin -
                     metrics.horizontalAdvance(agentAsks(WorkItem(item.kind(), item.key(), QString())));
    // simplified() turns line breaks into spaces, which keeps the title on one line. The floor of
    // 40 pixels leaves a piece of it even when the question's own words use up the room.
    const QString title = metrics.elidedText(item.title().simplified(), Qt::ElideRight, std::max(room, 40));
    return agentAsks(WorkItem(item.kind(), item.key(), title, item.path()));
}

} // namespace

void UnlockDialog::setNote(const QString& text)
{
    auto* note = new QLabel(text, this);
    note->setObjectName(QStringLiteral("unlockNote"));
    note->setAccessibleName(text);
    note->setWordWrap(true);
    note->setProperty("tone", "secondary");
    AppTheme::setTextStyle(note, TextStyle::bodySmall);
    // Under the item's tile: Nubbo's question, the item, then why.
    column()->insertWidget(2, note);
}

QString UnlockDialog::passesLine(int passesLeft)
{
    if (passesLeft <= 0)
        return QStringLiteral("No unlocks left this session.");
    // One pass gives "1 unlock left, 10 min each." and three give "3 unlocks left, 10 min each."
    return QStringLiteral("%1 unlock%2 left, %3 min each.")
        .arg(passesLeft)
        .arg(passesLeft == 1 ? QString() : QStringLiteral("s"))
        .arg(passMinutes);
}

UnlockDialog::UnlockDialog(const WorkItem& item, int passesLeft, QWidget* parent, std::chrono::milliseconds limit)
    : SessionDialog(parent, dialogWidth, Outside::staysOpen),
      _agent(new AgentSpeaking(AgentMood::suspicious, askAbout(item), passesLine(passesLeft), agentSize, this)),
      _field(new ReasonField(wordsWanted, this))
{
    setObjectName(QStringLiteral("unlockDialog"));
    setWindowTitle(_agent->headline());
    _agent->setObjectName(QStringLiteral("agent"));
    column()->addWidget(_agent);
    column()->addWidget(new WorkItemTile(item, QString(), {}, this));

    _buildReasonField();
    // Two rows of actions, one per view; only one shows at a time.
    _buildFirstActions(passesLeft);
    _buildReasonActions();
    _setUpTimeout(limit);
}

void UnlockDialog::_buildReasonField()
{
    _field->setObjectName(QStringLiteral("reason"));
    _field->setLabel(QStringLiteral("Why is this the work?"));
    _field->setHint(QStringLiteral("e.g. the problem set I need is on this page"));
    _field->setLines(2, 2);
    _field->hide();
    column()->addWidget(_field);
}

void UnlockDialog::_buildFirstActions(int passesLeft)
{
    _firstActions = addActionBar();
    auto* closeIt =
        addAction(QStringLiteral("Close it"), QStringLiteral("text"), QStringLiteral("closeIt"), _firstActions);
    auto* itIsTheWork = addAction(QStringLiteral("It is the work"), QStringLiteral("text"),
                                  QStringLiteral("itIsTheWork"), _firstActions);
    auto* unlock =
        addAction(QStringLiteral("Unlock 10 min"), QStringLiteral("filled"), QStringLiteral("unlock"), _firstActions);
    unlock->setEnabled(passesLeft > 0);
    connect(closeIt, &QPushButton::clicked, this, [this] { _answerWith({}); });
    connect(itIsTheWork, &QPushButton::clicked, this, [this] { _showReason(true); });
    connect(unlock, &QPushButton::clicked, this, [this, passesLeft] {
        if (passesLeft > 0)
            _answerWith({passMinutes, std::nullopt, false});
    });
}

void UnlockDialog::_buildReasonActions()
{
    _reasonActions = addActionBar();
    auto* back = addAction(QStringLiteral("Back"), QStringLiteral("text"), QStringLiteral("back"), _reasonActions);
    _add = addAction(QStringLiteral("Add it to the work"), QStringLiteral("filled"), QStringLiteral("addIt"),
                     _reasonActions);
    _add->setEnabled(false);
    _reasonActions->hide();
    connect(back, &QPushButton::clicked, this, [this] { _showReason(false); });
    connect(_field, &ReasonField::textChanged, this,
            [this] { _add->setEnabled(reasonIsGoodEnough(_field->trimmedText())); });
    connect(_add, &QPushButton::clicked, this, [this] {
        const QString reason = _field->trimmedText();
        if (reasonIsGoodEnough(reason))
            _answerWith({0, reason, true});
    });
}

void UnlockDialog::_setUpTimeout(std::chrono::milliseconds limit)
{
    // Typing does not restart it: the question has one deadline.
    _timeout.setObjectName(QStringLiteral("unlockTimeout"));
    _timeout.setSingleShot(true);
    _timeout.setInterval(limit);
    connect(&_timeout, &QTimer::timeout, this, [this] { _answerWith({}); });
    connect(this, &QDialog::finished, &_timeout, &QTimer::stop);
}

void UnlockDialog::showEvent(QShowEvent* event)
{
    SessionDialog::showEvent(event);
    // Shown again after its window was minimised, it keeps its first deadline.
    if (!_timeoutStarted) {
        _timeoutStarted = true;
        _timeout.start();
    }
}

// Going back hides the field but keeps its text. The focus moves once the editor is visible, and
// refit comes last because it measures what is shown by then.
void UnlockDialog::_showReason(bool shown)
{
    _reasonShown = shown;
    _field->setVisible(shown);
    _firstActions->setVisible(!shown);
    _reasonActions->setVisible(shown);
    if (shown)
        _field->editor()->setFocus();
    refit();
}

// The answer is stored before accept(), which emits finished: whoever reads answer() from that
// signal must find it there.
void UnlockDialog::_answerWith(PermissionAnswer answer)
{
    _timeout.stop();
    _answer = std::move(answer);
    accept();
}
