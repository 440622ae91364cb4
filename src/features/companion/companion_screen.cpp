#include "features/companion/companion_screen.h"

#include "data/settings.h"
#include "features/agent/agent_view.h"
#include "features/companion/anchor.h"
#include "features/companion/companion_colors.h"
#include "features/companion/free_time.h"
#include "features/companion/phone_line.h"
#include "features/screen_services.h"
#include "features/theme/tabular_figures.h"
#include "features/widgets/clock_text.h"
#include "features/widgets/elided_label.h"
#include "features/widgets/line_icon.h"
#include "services/nubbo/agent_mood.h"
#include "services/phone/phone_link.h"
#include "services/session/focus_session.h"
#include "services/workspace/workspace_guard.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

using namespace std::chrono;
namespace cc = companion_colors;

namespace {

constexpr int nubboSize = 120;
// Nubbo stands on the card: its feet reach this far below the card's top.
constexpr int nubboOverlap = 12;
constexpr int sideMargin = 14;
constexpr int bottomMargin = 18;
constexpr int subjectWidth = 180;

void setTextColor(QWidget* widget, const QColor& color)
{
    // Labels draw their text with WindowText and tool buttons with ButtonText, so both roles are
    // set and one helper serves either kind of widget.
    QPalette palette = widget->palette();
    if (palette.color(QPalette::WindowText) == color && palette.color(QPalette::ButtonText) == color)
        return;
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

void setPixelFont(QWidget* widget, int pixels, QFont::Weight weight)
{
    // A font sized in points reports a pixel size of -1, so the first call on such a widget does
    // set the font.
    QFont font = widget->font();
    if (font.pixelSize() == pixels && font.weight() == weight)
        return;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    widget->setFont(font);
}

QToolButton* glyphButton(LineIcon icon, const QString& tip, const char* name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(tip);
    // The button shows just an icon, so a screen reader needs the tip as its name.
    button->setAccessibleName(tip);
    button->setIcon(lineIcon(icon, cc::color(cc::subject), 13));
    button->setIconSize(QSize(13, 13));
    button->setFixedSize(24, 24);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; }"));
    return button;
}

// Shows or hides, and tells whether anything changed.
bool showIf(QWidget* widget, bool shown)
{
    // isVisibleTo() tells whether the widget would show once its parent does. isVisible() would be
    // false as long as the window is hidden, and refresh() first runs in the constructor, before
    // the window is shown.
    if (widget->isVisibleTo(widget->parentWidget()) == shown)
        return false;
    widget->setVisible(shown);
    return true;
}

void showLabelText(QLabel* label, const QString& text)
{
    if (label->text() == text)
        return;
    label->setText(text);
    label->setAccessibleName(text);
}

} // namespace

CompanionScreen::CompanionScreen(const ScreenContext& context, Actions actions, QWidget* parent)
    : QWidget(parent),
      _session(context.services.focusSession()),
      _guard(context.services.workspaceGuard()),
      _memory(context.services.agentMemory()),
      _phone(context.services.phoneLink()),
      _settings(context.services.settings()),
      _clock(context.services.clock()),
      _actions(std::move(actions))
{
    setObjectName(QStringLiteral("companionScreen"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    resize(cardWindow);

    _card = new QWidget(this);
    _card->setObjectName(QStringLiteral("companionCard"));
    auto* column = new QVBoxLayout(_card);
    column->setContentsMargins(12, 8, 8, 10);
    column->setSpacing(3);
    _buildTopRow(column);
    _buildPausedLink(column);
    _buildNotices(column);
    _buildLines(column);
    _buildNubbo();
    _connectServices();
    refresh();
    _place();
}

void CompanionScreen::_buildTopRow(QVBoxLayout* column)
{
    auto* top = new QHBoxLayout;
    top->setSpacing(0);
    _timeLeft = new QLabel(_card);
    _timeLeft->setObjectName(QStringLiteral("timeLeft"));
    setPixelFont(_timeLeft, 30, QFont::ExtraLight);
    useTabularFigures(_timeLeft);
    setTextColor(_timeLeft, cc::color(cc::white));
    top->addWidget(_timeLeft, 1);
    auto* open = glyphButton(LineIcon::openInFull, QStringLiteral("Open Quorvel"), "openQuorvel", _card);
    connect(open, &QToolButton::clicked, this, [this] {
        if (_actions.onOpen)
            _actions.onOpen();
    });
    top->addWidget(open, 0, Qt::AlignTop);
    auto* close = glyphButton(LineIcon::close, QStringLiteral("Close Quorvel"), "closeQuorvel", _card);
    connect(close, &QToolButton::clicked, this, [this] {
        if (_actions.onClose)
            _actions.onClose();
    });
    top->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(top);
}

void CompanionScreen::_buildPausedLink(QVBoxLayout* column)
{
    _pausedLink = new QToolButton(_card);
    _pausedLink->setObjectName(QStringLiteral("pausedLink"));
    _pausedLink->setText(QStringLiteral("Paused · tap to resume"));
    _pausedLink->setAccessibleName(_pausedLink->text());
    _pausedLink->setCursor(Qt::PointingHandCursor);
    _pausedLink->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; color: white; }"));
    QFont linkFont = _pausedLink->font();
    linkFont.setPixelSize(11);
    linkFont.setUnderline(true);
    _pausedLink->setFont(linkFont);
    connect(_pausedLink, &QToolButton::clicked, this, [this] { _session.resumeTimer(); });
    column->addWidget(_pausedLink, 0, Qt::AlignHCenter);
}

void CompanionScreen::_buildNotices(QVBoxLayout* column)
{
    _warning = new QLabel(_card);
    _warning->setObjectName(QStringLiteral("warning"));
    _warning->setAlignment(Qt::AlignCenter);
    column->addWidget(_warning);

    _cannotSave = new QLabel(QString::fromUtf8(FocusSession::cannotSaveText), _card);
    _cannotSave->setObjectName(QStringLiteral("cannotSaveLine"));
    _cannotSave->setAccessibleName(_cannotSave->text());
    _cannotSave->setAlignment(Qt::AlignCenter);
    _cannotSave->setWordWrap(true);
    setPixelFont(_cannotSave, 10, QFont::Normal);
    setTextColor(_cannotSave, cc::color(cc::amber));
    _cannotSave->hide();
    column->addWidget(_cannotSave);
}

void CompanionScreen::_buildLines(QVBoxLayout* column)
{
    _subject = new ElidedLabel(QString(), 2, _card);
    _subject->setObjectName(QStringLiteral("subject"));
    _subject->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    _subject->setMaximumWidth(subjectWidth);
    setPixelFont(_subject, 12, QFont::Normal);
    setTextColor(_subject, cc::color(cc::subject));
    column->addWidget(_subject, 0, Qt::AlignHCenter);

    _freeTime = new FreeTime(_card);
    column->addWidget(_freeTime, 0, Qt::AlignHCenter);

    _phoneLine = new PhoneLine(_phone, _card);
    column->addWidget(_phoneLine);

    _anchor = new Anchor(_card);
    column->addWidget(_anchor, 0, Qt::AlignHCenter);
}

void CompanionScreen::_buildNubbo()
{
    _nubbo = new AgentView(readAgent(_session, _memory).mood, nubboSize, false, this);
    _nubbo->setObjectName(QStringLiteral("companionNubbo"));
    _nubbo->setClock(_clock);
    _nubbo->setCursor(Qt::OpenHandCursor);
    _nubbo->setAccessibleName(QStringLiteral("Nubbo"));
    _nubbo->setAccessibleDescription(QStringLiteral("Drag Nubbo to move the card"));
    _nubbo->installEventFilter(this);
}

void CompanionScreen::_connectServices()
{
    connect(&_session, &FocusSession::changed, this, &CompanionScreen::refresh);
    connect(&_guard, &WorkspaceGuard::changed, this, &CompanionScreen::refresh);
    connect(&_phone, &PhoneLink::changed, this, &CompanionScreen::refresh);
}

QRectF CompanionScreen::cardRect() const
{
    return QRectF(_card->geometry());
}

void CompanionScreen::_place()
{
    const int cardWidth = width() - 2 * sideMargin;
    const int cardHeight = _card->layout()->totalHeightForWidth(cardWidth);
    const int bottom = height() - bottomMargin;
    // The bottom edge is fixed and the card grows upwards. In a window 300 high the bottom is at
    // 282, so a card of 150 starts at 132. The top goes no higher than 120 - 12 - 40 = 68; a
    // taller card gets the space from there to the bottom.
    const int cardTop = std::max(nubboSize - nubboOverlap - 40, bottom - cardHeight);
    _card->setGeometry(sideMargin, cardTop, cardWidth, bottom - cardTop);
    // With the card's top at 132 the figure starts at 132 + 12 - 120 = 24. For a top above 108 the
    // result would be negative, so the figure stays at 0 and covers more of the card instead.
    _nubbo->move((width() - nubboSize) / 2, std::max(0, cardTop + nubboOverlap - nubboSize));
    // The card's background belongs to this widget's own painting, so moving the child alone would
    // leave it drawn at the old place.
    update();
}

void CompanionScreen::resizeEvent(QResizeEvent*)
{
    _place();
}

void CompanionScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    _painter.paint(painter, cardRect(), _border);
}

bool CompanionScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _nubbo && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The window system carries out the drag from here on. The move applies to the top-level
        // window, whose handle is null until a native window has been created.
        if (QWindow* handle = window()->windowHandle())
            handle->startSystemMove();
        // The press is used up here and does not reach the figure.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CompanionScreen::refresh()
{
    _nubbo->setMood(readAgent(_session, _memory).mood);

    // The time is read once, so that the text, its colour and the card's border agree within one
    // refresh.
    const milliseconds left = _session.left();
    const bool lastMinutes = isLastMinutes(left);
    showLabelText(_timeLeft, clockText(duration_cast<seconds>(left)));
    setTextColor(_timeLeft, cc::color(lastMinutes ? cc::amber : cc::white));

    const bool paused = _session.paused();
    const bool phoneUp = _session.phoneJustSeen();
    // `moved` gathers whether the card must be laid out again. With |= the call on the right runs
    // each time; written with || it would be skipped once `moved` is true, and a widget would keep
    // its old visibility.
    bool moved = showIf(_pausedLink, paused);

    // One label serves both warnings, so each branch sets text, font and colour. The phone
    // outranks being away, and a paused session shows neither.
    if (phoneUp && !paused) {
        showLabelText(_warning, QStringLiteral("Put the phone down"));
        setPixelFont(_warning, 14, QFont::Bold);
        setTextColor(_warning, cc::color(cc::red));
        moved |= showIf(_warning, true);
    } else if (!paused && _session.awaySince()) {
        showLabelText(_warning, QStringLiteral("Away from the desk"));
        setPixelFont(_warning, 10, QFont::Normal);
        setTextColor(_warning, cc::color(cc::amber));
        moved |= showIf(_warning, true);
    } else {
        moved |= showIf(_warning, false);
    }
    moved |= showIf(_cannotSave, _session.cannotSave());

    const QString what = _session.what().trimmed();
    // A session without a name, or with nothing but spaces, shows a dash in place of an empty
    // line.
    const QString subject = what.isEmpty() ? QStringLiteral("—") : what;
    if (_subject->text() != subject) {
        _subject->showText(subject);
        // Another subject may wrap to one line or two, which changes the card's height.
        moved = true;
    }

    // Both questions about the passes below use the same moment, so the sum and the shortest pass
    // belong together.
    const QDateTime now = _clock.now();
    // Adds up what is left of the passes: 10 and 5 minutes give 15. Without a workspace it stays
    // at zero.
    milliseconds passesLeftTime{0};
    if (const Workspace* workspace = _guard.workspace())
        for (const auto& [id, remaining] : workspace->remaining(now))
            passesLeftTime += remaining;
    _freeTime->showFreeTime(_guard.passesLeft(), passesLeftTime, _guard.shortestPass(now));

    moved |= _phoneLine->refresh();

    _anchor->showDay(_session.minutesToday(), _session.anchorMinutes());

    const CardBorder border = cardBorderFor(phoneUp, paused, left);
    // The border changes the painting but not the layout, so a repaint is enough.
    if (border != _border) {
        _border = border;
        update();
    }
    // This comes last so that the card is measured once, with the texts and visibility of this
    // refresh in place.
    if (moved)
        _place();
}
