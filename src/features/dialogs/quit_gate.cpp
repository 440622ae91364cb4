#include "features/dialogs/quit_gate.h"

#include "features/agent/agent_view.h"
#include "features/theme/app_theme.h"
#include "features/widgets/elided_label.h"
#include "features/widgets/objective_checklist.h"
#include "features/widgets/plain_scroll.h"
#include "features/widgets/reason_field.h"
#include "services/session/quit_rules.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace std::chrono;

namespace {

constexpr int gateWidth = 380;
constexpr int agentSize = 100;
// The gate scrolls rather than grow taller than this.
constexpr int tallestContent = 560;

qint64 wholeMinutes(milliseconds duration)
{
    // The cast drops the remainder: 7 min 50 s gives 7.
    return duration_cast<minutes>(duration).count();
}

// Scrolls only what does not fit: as tall as its content, up to a limit, at
// the one width the gate has.
class FittingScrollArea : public QScrollArea {
  public:
    FittingScrollArea(int contentWidth, int tallest, QWidget* parent)
        : QScrollArea(parent), _contentWidth(contentWidth), _tallest(tallest)
    {
    }

    QSize sizeHint() const override
    {
        const QWidget* content = widget();
        if (!content)
            return {_contentWidth, 0};
        // heightForWidth() gives -1 for content whose height does not depend on its width, hence
        // the fallback to sizeHint(). Content 480 high asks for 480; content 700 high asks for the
        // limit, 560 in this gate, and scrolls.
        const int height = content->heightForWidth(_contentWidth);
        return {_contentWidth, std::min(height > 0 ? height : content->sizeHint().height(), _tallest)};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The content's own layout settles inside the viewport and tells only
    // the scroll area; the dialog must hear of it too, or content that grew
    // (the field gaining a line) pushes the word count out of sight.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }

  protected:
    // The bar shows only when the content is taller than the space: a bar
    // shown once would otherwise narrow the content and keep itself needed.
    void resizeEvent(QResizeEvent* event) override
    {
        const QWidget* content = widget();
        // Measured at the fixed content width, not the viewport's, so a bar already on show cannot
        // affect the result.
        const bool fits = !content || content->heightForWidth(_contentWidth) <= height();
        setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        QScrollArea::resizeEvent(event);
    }

  private:
    int _contentWidth;
    int _tallest;
};

} // namespace

QString QuitGate::offerLine(milliseconds left)
{
    const QString cost = QStringLiteral(". Sit through that and it goes down as a session, not an excuse.");
    // At a minute or less, whole minutes come out as 0 or 1, so the line drops the numbers.
    // halfButtonText() uses the same limit, which keeps sentence and button in agreement.
    if (left <= seconds(60))
        return QStringLiteral("Under a minute to go") + cost;
    return QStringLiteral("%1 min instead of %2").arg(wholeMinutes(halfOf(left))).arg(wholeMinutes(left)) + cost;
}

QString QuitGate::halfButtonText(milliseconds left)
{
    if (left <= seconds(60))
        return QStringLiteral("Half it is — finish it");
    return QStringLiteral("Half it is — %1 min").arg(wholeMinutes(halfOf(left)));
}

QuitGate::QuitGate(milliseconds left, const QStringList& items, const QString& what, const QString& why,
                   bool alreadyHalved, QWidget* parent)
    : SessionDialog(parent, gateWidth, Outside::staysOpen), _left(left), _alreadyHalved(alreadyHalved),
      _agent(new AgentSpeaking(AgentMood::sad, QStringLiteral("Already?"),
                               QStringLiteral("Then tell me what happened, properly."), agentSize)),
      _reasonView(new QWidget), _offerView(new QWidget), _field(new ReasonField(wordsNeeded)), _reasonButton(nullptr)
{
    setObjectName(QStringLiteral("quitGate"));
    setWindowTitle(QStringLiteral("Already?"));
    _agent->setObjectName(QStringLiteral("agent"));

    QWidget* content = _buildContent(items, what, why);
    _buildScroll(content);
    _buildActions(left);
    _onTyped();
    _field->editor()->setFocus();
}

QWidget* QuitGate::_buildContent(const QStringList& items, const QString& what, const QString& why)
{
    // The content scrolls inside the fixed width; the buttons stay in view.
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);
    stack->addWidget(_agent);
    stack->addWidget(_reminder(what, why));

    _buildReasonView(stack);
    _buildOfferView(stack, items);
    stack->addStretch(1);
    _offerView->hide();
    return content;
}

void QuitGate::_buildReasonView(QVBoxLayout* stack)
{
    _field->setObjectName(QStringLiteral("explanation"));
    _field->setLabel(QStringLiteral("Why are you stopping?"));
    _field->setHint(QStringLiteral("Not \"tired\". What actually happened in the last few minutes?"));
    _field->setLines(3, 4);
    _field->setReachedText(QStringLiteral(" words — that will do."));
    auto* reasonColumn = new QVBoxLayout(_reasonView);
    reasonColumn->setContentsMargins(0, 0, 0, 0);
    reasonColumn->addWidget(_field);
    stack->addWidget(_reasonView);
}

void QuitGate::_buildOfferView(QVBoxLayout* stack, const QStringList& items)
{
    auto* offerColumn = new QVBoxLayout(_offerView);
    offerColumn->setContentsMargins(0, 0, 0, 0);
    if (!items.isEmpty()) {
        _checklist = new ObjectiveChecklist(items, {}, _offerView);
        offerColumn->addWidget(_checklist);
    }
    stack->addWidget(_offerView);
}

void QuitGate::_buildScroll(QWidget* content)
{
    auto* scroll = new FittingScrollArea(gateWidth - 2 * SessionDialog::sideMargin, tallestContent, this);
    scroll->setObjectName(QStringLiteral("gateScroll"));
    setUpPlainScroll(*scroll);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    column()->addWidget(scroll);
}

void QuitGate::_buildActions(milliseconds left)
{
    // The reason screen's two buttons, then the offer's two.
    auto* keepGoing = addAction(QStringLiteral("Keep going"), QStringLiteral("text"), QStringLiteral("keepGoing"));
    _reasonButton = addAction(QString(), QStringLiteral("filled"), QStringLiteral("thatsTheReason"));
    auto* done = addAction(QStringLiteral("No, I'm done"), QStringLiteral("text"), QStringLiteral("imDone"));
    auto* half = addAction(halfButtonText(left), QStringLiteral("filled"), QStringLiteral("halfItIs"));
    done->hide();
    half->hide();

    connect(keepGoing, &QPushButton::clicked, this, &QDialog::reject);
    connect(_reasonButton, &QPushButton::clicked, this, [this, keepGoing, done, half] {
        if (_field->words() < wordsNeeded)
            return;
        _reasonButton->hide();
        done->show();
        // Halving was spent: staying is the one thing left to offer.
        keepGoing->setVisible(_alreadyHalved);
        half->setVisible(!_alreadyHalved);
        _showOffer();
    });
    connect(done, &QPushButton::clicked, this, [this] { _close(QuitChoice::quit); });
    connect(half, &QPushButton::clicked, this, [this] { _close(QuitChoice::half); });
    connect(_field, &ReasonField::textChanged, this, &QuitGate::_onTyped);
}

// Builds the box without a parent; the caller's layout takes it over. A blank subject falls back
// to a stock phrase, while a blank reason drops its whole section, heading included.
QWidget* QuitGate::_reminder(const QString& what, const QString& why)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("reminder"));
    box->setProperty("surface", QStringLiteral("outlined"));
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(14, 12, 14, 12);
    lines->setSpacing(2);
    const auto small = [box](const QString& text) {
        auto* label = new QLabel(text, box);
        label->setProperty("tone", QStringLiteral("secondary"));
        AppTheme::setTextStyle(label, TextStyle::bodySmall);
        return label;
    };
    lines->addWidget(small(QStringLiteral("You sat down for")));
    const QString subject = what.trimmed();
    auto* subjectLine = new ElidedLabel(subject.isEmpty() ? QStringLiteral("this session") : subject, 2, box);
    subjectLine->setObjectName(QStringLiteral("reminderWhat"));
    AppTheme::setTextStyle(subjectLine, TextStyle::titleMedium);
    lines->addWidget(subjectLine);
    const QString reason = why.trimmed();
    if (!reason.isEmpty()) {
        lines->addSpacing(8);
        lines->addWidget(small(QStringLiteral("Because, in your words")));
        auto* whyLine = new ElidedLabel(reason, 3, box);
        whyLine->setObjectName(QStringLiteral("reminderWhy"));
        lines->addWidget(whyLine);
    }
    return box;
}

// At 24 words the button carries the text from countText() and stays disabled; at 25 it changes to
// the final wording and is enabled. Deleting words disables it again.
void QuitGate::_onTyped()
{
    const int words = _field->words();
    const bool enough = words >= wordsNeeded;
    const QString text = enough ? QStringLiteral("That's the reason") : ReasonField::countText(words, wordsNeeded);
    _reasonButton->setText(text);
    _reasonButton->setAccessibleName(text);
    _reasonButton->setEnabled(enough);
}

void QuitGate::_showOffer()
{
    _offering = true;
    if (_alreadyHalved) {
        setWindowTitle(QStringLiteral("You already halved it."));
        _agent->say(AgentMood::sad, QStringLiteral("You already halved it."),
                    QStringLiteral("This session was cut in half once; there is no second half. Keep going, or it "
                                   "goes down as an excuse."));
    } else {
        setWindowTitle(QStringLiteral("Do half and we'll call it."));
        _agent->say(AgentMood::cheering, QStringLiteral("Do half and we'll call it."), offerLine(_left));
    }
    _reasonView->hide();
    _offerView->show();
    // The scroll area's sizeHint() depends on the content, which has just changed, so the layout
    // must be told to ask again before refit(). The lookup goes by the object name set in the
    // constructor, and its result is used directly, so the two names must stay equal.
    findChild<QScrollArea*>(QStringLiteral("gateScroll"))->updateGeometry();
    refit();
}

// Choosing half records the choice alone; the explanation and the ticks are passed on just for
// quitting. "Keep going" rejects the dialog instead and leaves _answer at its defaults.
void QuitGate::_close(QuitChoice choice)
{
    _answer.choice = choice;
    if (choice == QuitChoice::quit) {
        _answer.reason = _field->trimmedText();
        _answer.objectiveResults = _checklist ? _checklist->ticks() : std::vector<bool>{};
    }
    accept();
}
