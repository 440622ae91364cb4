#include "features/done/done_screen.h"

#include "data/journal.h"
#include "features/widgets/edited_records_line.h"
#include "data/settings.h"
#include "features/agent/agent_view.h"
#include "features/dialogs/session_dialogs.h"
#include "features/done/certificate_card.h"
#include "features/done/certificate_png.h"
#include "features/done/done_icons.h"
#include "features/done/done_line.h"
#include "features/screen_services.h"
#include "features/theme/app_theme.h"
#include "features/widgets/byline.h"
#include "features/widgets/plain_scroll.h"
#include "features/widgets/short_notice.h"
#include "services/external_links.h"
#include "services/monitor/face_monitor_service.h"
#include "services/nubbo/agent_mood.h"
#include "services/session/focus_session.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <chrono>

using done_screen::Line;

namespace {

constexpr int agentSize = 160;
constexpr int stateIconSide = 20;
constexpr int progressSteps = 1000;

// The text also becomes the accessible name, so a caller that changes the text later has to change
// both. Wrapping is on for each label made here, which lets long text grow downwards on a page
// that cannot scroll sideways.
QLabel* textLabel(const QString& name, const QString& text, TextStyle style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAccessibleName(text);
    label->setWordWrap(true);
    AppTheme::setTextStyle(label, style);
    return label;
}

// One finish-line item with its state: reached, not reached, or not answered yet.
QWidget* objectiveRow(int index, const QString& item, std::optional<bool> reached, QWidget* parent)
{
    const ThemeColors& colours = AppTheme::current().colors();
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("objective%1").arg(index));
    auto* icon = new QLabel(row);
    icon->setObjectName(QStringLiteral("objectiveIcon%1").arg(index));
    // For the icon and the tone, an item without an answer counts the same as one answered no; the
    // state text is what tells the two apart.
    const bool ticked = reached.value_or(false);
    icon->setPixmap(ticked ? done_icons::tickedCircle(colours.success, stateIconSide)
                           : done_icons::emptyCircle(colours.secondaryText, stateIconSide));
    icon->setAccessibleName(ticked ? QStringLiteral("reached") : QStringLiteral("not reached"));
    icon->setAlignment(Qt::AlignTop);

    // The test for a missing value has to come first, because reading an empty optional is
    // undefined. No value gives the waiting text, true gives "Got there" and false gives "Not
    // yet".
    const QString stateText = !reached ? QStringLiteral("Waiting for your check-in")
                              : *reached ? QStringLiteral("Got there")
                                         : QStringLiteral("Not yet");
    auto* text = textLabel(QStringLiteral("objectiveText%1").arg(index), item, TextStyle::bodyMedium, row);
    auto* state = textLabel(QStringLiteral("objectiveState%1").arg(index), stateText, TextStyle::bodySmall, row);
    state->setProperty("tone", ticked ? "primary" : "secondary");

    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(text);
    words->addWidget(state);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    // The icon keeps its own width and stays level with the first line when the item wraps; the
    // words take the rest of the row.
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addLayout(words, 1);
    return row;
}

} // namespace

DoneScreen::DoneScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent),
      _session(context.services.focusSession()),
      _memory(context.services.agentMemory()),
      _settings(context.services.settings()),
      _camera(context.services.camera()),
      _dataFolder(context.services.journal().folder()),
      _clock(context.services.clock())
{
    setObjectName(QStringLiteral("doneScreen"));

    QWidget* content = _buildScroll();
    _buildAgent(content);
    // Records edited outside Quorvel are said where the session's own are read.
    if (QLabel* edited = editedRecordsLine(context.services.journal(), content)) {
        _column->addWidget(edited);
        _column->addSpacing(8);
    }
    _buildLines(content);
    _buildFinishLine(content);
    _buildToday(content);
    _buildCertificateSlot(content);
    _buildFooter(content);
    _notice = new ShortNotice(this);

    connect(&_session, &FocusSession::changed, this, &DoneScreen::_refresh);
    _refresh();
}

QWidget* DoneScreen::_buildScroll()
{
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("doneScroll"));
    setUpPlainScroll(*scroll);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("doneContent"));
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    _column = new QVBoxLayout(content);
    _column->setContentsMargins(28, 24, 28, 16);
    _column->setSpacing(10);
    return content;
}

void DoneScreen::_buildAgent(QWidget* content)
{
    // Built with the lines it shows first, so they appear at once rather than fading in.
    const AgentState agent = readAgent(_session, _memory);
    _agent = new AgentSpeaking(agent.mood, agent.headline, agent.detail, agentSize, content);
    _agent->setObjectName(QStringLiteral("doneAgent"));
    _agent->figure()->setClock(_clock);
    _column->addWidget(_agent);
    _column->addSpacing(8);
}

void DoneScreen::_buildLines(QWidget* content)
{
    _on = new Line(QStringLiteral("onLine"), QStringLiteral("On"), content);
    _focused = new Line(QStringLiteral("focusedLine"), QStringLiteral("Focused"), content);
    _halved = new Line(QStringLiteral("clockLine"), QStringLiteral("Clock"), content);
    _halved->setValue(QStringLiteral("cut in half partway through"));
    _unlocks = new Line(QStringLiteral("unlocksLine"), QStringLiteral("Unlocks used"), content);
    _phone = new Line(QStringLiteral("phoneLine"), QStringLiteral("Phone spotted"), content);
    _away = new Line(QStringLiteral("awayLine"), QStringLiteral("Away from the desk"), content);
    _webcam = new Line(QStringLiteral("webcamLine"), QStringLiteral("Webcam"), content);
    for (Line* line : {_on, _focused, _halved, _unlocks, _phone, _away, _webcam})
        _column->addWidget(line);
}

void DoneScreen::_showCameraLines(qint64 awayMinutes)
{
    // Zeros from a webcam that never watched would read as a clean run.
    const bool counted = _camera.watched() || _session.phoneEvents() > 0 || awayMinutes > 0;
    _phone->setVisible(counted);
    _away->setVisible(counted);
    _webcam->setVisible(!counted && _settings.cameraEnabled());
    const QString why = _camera.notWatchedBecause().isEmpty() ? _camera.status() : _camera.notWatchedBecause();
    _webcam->setValue(QStringLiteral("Did not watch: ") + why);
}

void DoneScreen::_buildFinishLine(QWidget* content)
{
    _finishLine = new QWidget(content);
    _finishLine->setObjectName(QStringLiteral("finishLine"));
    auto* finishColumn = new QVBoxLayout(_finishLine);
    finishColumn->setContentsMargins(0, 8, 0, 0);
    finishColumn->setSpacing(2);
    finishColumn->addWidget(
        textLabel(QStringLiteral("finishLineHeading"), QStringLiteral("Finish line"), TextStyle::titleSmall, content));
    _column->addWidget(_finishLine);
}

void DoneScreen::_buildToday(QWidget* content)
{
    _today = new Line(QStringLiteral("todayLine"), QStringLiteral("Today"), content);
    _column->addSpacing(4);
    _column->addWidget(_today);
    _todayBar = new QProgressBar(content);
    _todayBar->setObjectName(QStringLiteral("todayBar"));
    _todayBar->setAccessibleName(QStringLiteral("Today's focus towards the anchor"));
    _todayBar->setRange(0, progressSteps);
    _todayBar->setTextVisible(false);
    _todayBar->setFixedHeight(5);
    _column->addWidget(_todayBar);
}

void DoneScreen::_buildCertificateSlot(QWidget* content)
{
    _certificateSlot = new QWidget(content);
    _certificateSlot->setObjectName(QStringLiteral("certificateSection"));
    _certificateSlot->hide();
    _column->addWidget(_certificateSlot);
}

void DoneScreen::_buildFooter(QWidget* content)
{
    _column->addSpacing(12);
    auto* newSession = new QPushButton(QStringLiteral("New session"), content);
    newSession->setObjectName(QStringLiteral("newSessionButton"));
    newSession->setAccessibleName(newSession->text());
    connect(newSession, &QPushButton::clicked, this, &DoneScreen::_newSession);
    _column->addWidget(newSession);
    _column->addSpacing(10);
    _column->addWidget(new Byline(content));
    _column->addStretch(1);
}

void DoneScreen::_refresh()
{
    const AgentState agent = readAgent(_session, _memory);
    _agent->say(agent.mood, agent.headline, agent.detail);

    const QString subject = _session.what().trimmed();
    _on->setValue(subject.isEmpty() ? QStringLiteral("—") : subject);
    // A halved session is measured against the half it ran, not the plan.
    _focused->setValue(QString::number(_session.focusedMinutes()) + QStringLiteral(" of ") +
                       QString::number(_session.clockMinutes()) + QStringLiteral(" min"));
    _halved->setVisible(_session.halved());
    _unlocks->setValue(QString::number(_session.unlocksUsed()));
    _phone->setValue(QString::number(_session.phoneEvents()) + QStringLiteral("×"));
    const auto awayMinutes = std::chrono::duration_cast<std::chrono::minutes>(_session.awayTotal()).count();
    _away->setValue(QString::number(awayMinutes) + QStringLiteral(" min"));
    _showCameraLines(awayMinutes);

    _showObjectives();

    _today->setValue(hoursText(_session.minutesToday()) + QStringLiteral(" of ") +
                     hoursText(_session.anchorMinutes()));
    _todayBar->setValue(qRound(_session.anchorProgress() * progressSteps));

    _showCertificate();
}

// Rebuilds the rows only when the items, the answers or the recorded flag differ from those last
// drawn; otherwise each change of the session would delete and recreate them. The visibility is
// set before that check, because a session without items can match the empty starting values and
// return early, and the heading must still be hidden then.
void DoneScreen::_showObjectives()
{
    const QStringList& items = _session.objectives();
    _finishLine->setVisible(!items.isEmpty());
    if (items == _shownObjectives && _session.objectiveResults() == _shownResults &&
        _session.resultsRecorded() == _shownRecorded)
        return;
    _shownObjectives = items;
    _shownResults = _session.objectiveResults();
    _shownRecorded = _session.resultsRecorded();

    auto* column = static_cast<QVBoxLayout*>(_finishLine->layout());
    // The heading stays; the rows follow the answers.
    while (column->count() > 1)
        delete column->takeAt(1)->widget();
    // Until the results are recorded, each row gets an empty optional and reads as waiting, even
    // if the session already holds some answers. After that, an item beyond the end of the answers
    // counts as not reached: three items with the answers true and false read "Got there", "Not
    // yet", "Not yet".
    for (int i = 0; i < items.size(); ++i) {
        std::optional<bool> reached;
        if (_shownRecorded)
            reached = size_t(i) < _shownResults.size() && _shownResults[size_t(i)];
        column->addWidget(objectiveRow(i, items[i], reached, _finishLine));
    }
}

// The card doubles as the mark that this part is built, so later refreshes return early and the
// first certificate stays on show. The save button is created here as well, which is why saving
// checks the card before it touches the button.
void DoneScreen::_showCertificate()
{
    const std::optional<Certificate>& certificate = _session.certificate();
    if (!certificate || _card)
        return;
    auto* column = new QVBoxLayout(_certificateSlot);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(12);
    auto* title = textLabel(QStringLiteral("anchorMetTitle"), QStringLiteral("Anchor met. Nubbo signed it."),
                            TextStyle::titleMedium, _certificateSlot);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);

    _card = new CertificateCard(*certificate, _clock, _certificateSlot);
    column->addWidget(_card, 0, Qt::AlignHCenter);

    _saveButton = new QPushButton(QStringLiteral("Save it as a PNG"), _certificateSlot);
    _saveButton->setObjectName(QStringLiteral("savePngButton"));
    _saveButton->setAccessibleName(_saveButton->text());
    _saveButton->setProperty("variant", "tonal");
    _saveButton->setIcon(done_icons::download(AppTheme::current().colors().onPrimaryContainer, 18));
    // Keeps its width while it reads "Saving…", so nothing under it moves.
    _saveButton->ensurePolished();
    // Measured after polishing, since the style's font and padding count towards the size hint
    // only from then on.
    _saveButton->setMinimumWidth(_saveButton->sizeHint().width());
    connect(_saveButton, &QPushButton::clicked, this, &DoneScreen::_save);
    column->addWidget(_saveButton, 0, Qt::AlignHCenter);

    auto* note = textLabel(QStringLiteral("certificateNote"),
                           QStringLiteral("Lands in your Quorvel folder. Post it wherever you like — nothing "
                                          "leaves this machine on its own."),
                           TextStyle::bodySmall, _certificateSlot);
    note->setProperty("tone", "secondary");
    note->setAlignment(Qt::AlignCenter);
    column->addWidget(note);
    // The slot was hidden explicitly, and such a widget stays hidden until it is shown, whatever
    // is added to it.
    _certificateSlot->show();
}

// Show events come again, for instance when a minimised window is restored, so the flag lets only
// the first one ask. It is set when the question is posted, not when it is answered, so a question
// left open is not repeated by showing the page again.
void DoneScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (_checkInAsked)
        return;
    _checkInAsked = true;
    // Posted, so the question comes after the screen's first frame.
    QTimer::singleShot(0, this, &DoneScreen::_askCheckIn);
}

// Checks the state when the timer fires rather than when it was posted, as the screen may have
// been hidden or the results recorded in between. A session without objectives has nothing to ask.
void DoneScreen::_askCheckIn()
{
    if (!isVisible() || _session.objectives().isEmpty() || _session.resultsRecorded())
        return;
    // The callback may run after the screen is deleted, so it tests the guarded screen pointer
    // first and touches the session only when that test passes.
    FocusSession* session = &_session;
    askObjectivesReached(this, _session.objectiveResults(), _session.objectives(),
                         [screen = QPointer<DoneScreen>(this), session](std::vector<bool> answers) {
                             // An answer that arrives after the screen went away is dropped.
                             const DoneScreen* shown = screen.data();
                             if (shown && shown->isVisible())
                                 session->recordObjectiveResults(answers);
                         });
}

// The click only locks the button and posts the work; the lambda writes the picture. The flag
// turns away a second call until the lambda clears it, and the card check covers a call made
// before there is a certificate.
void DoneScreen::_save()
{
    if (_saving || !_card)
        return;
    _saving = true;
    _saveButton->setText(QStringLiteral("Saving…"));
    _saveButton->setAccessibleName(QStringLiteral("Saving the certificate…"));
    // A disabled button gives the focus away: it comes back once the file is written.
    const bool keyboardOnIt = _saveButton->hasFocus();
    _saveButton->setEnabled(false);
    // Written on the next turn of the loop, so "Saving…" is on screen first.
    QTimer::singleShot(0, this, [this, keyboardOnIt] {
        // The screen is the timer's context, so Qt drops this call if the screen is destroyed
        // first. The card is looked up now rather than at the click, and a card that is gone ends
        // like a failed write, with no path.
        const CertificateCard* card = _card.data();
        const std::optional<QString> written =
            card ? saveCertificatePng(card, _dataFolder, card->certificate()) : std::nullopt;
        // The button is restored on success and failure alike, and before the visibility check, so
        // a screen hidden in the meantime does not come back with its button locked.
        _saving = false;
        _saveButton->setText(QStringLiteral("Save it as a PNG"));
        _saveButton->setAccessibleName(_saveButton->text());
        _saveButton->setEnabled(true);
        // Has to follow the enabling, as a disabled widget does not accept the focus.
        if (keyboardOnIt)
            _saveButton->setFocus(Qt::OtherFocusReason);
        if (!isVisible())
            return;
        _notice->showMessage(written ? QStringLiteral("Saved to ") + *written
                                     : QString::fromUtf8(certificatePngFailed));
        // Opens the folder that holds the picture, not the picture: a file written to
        // /data/card.png opens /data.
        if (written)
            openExternalLink(QUrl::fromLocalFile(QFileInfo(*written).absolutePath()));
    });
}

// The agent's lines are read from this memory on each refresh, so it is brought up to date first;
// a refresh set off by the reset then sees the new state.
void DoneScreen::_newSession()
{
    _memory.refresh(_settings);
    _session.reset();
}
