#include "features/setup/duration_dial.h"

#include "features/agent/agent_view.h"
#include "features/setup/duration_dial_accessible.h"
#include "features/theme/app_theme.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

#include <algorithm>
#include <cmath>

namespace {

// Kept as a real number so the divisions by it are not cut to whole numbers.
constexpr qreal span = DurationDial::dialMax - DurationDial::dialMin;
constexpr qreal trackHeight = 10;
constexpr qreal trackLift = 8;
constexpr qreal tickHeight = 6;
constexpr qreal tickWidth = 1.5;
constexpr int tickMarks[] = {30, 60, 90, 120, 150};
// The handle shown while the dial has the keyboard.
constexpr qreal handleRadius = 8;
constexpr qreal handleHalo = 13;
// The filled part never vanishes, so the track still reads as a dial at 5 min.
constexpr qreal smallestFill = 0.02;

// Values outside dialMin to dialMax are pinned to the ends, so they still draw on the track.
qreal fractionOf(int value)
{
    return std::clamp((value - DurationDial::dialMin) / span, 0.0, 1.0);
}

} // namespace

void paintDurationTrack(QPainter& painter, qreal width, int value, const ThemeColors& colors)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal bottom = DurationDial::stripHeight;
    // The track ends 8 above the bottom edge and the ticks are 6 high, which leaves a gap of 2
    // between them.
    const QRectF track(0, bottom - trackLift - trackHeight, width, trackHeight);
    const qreal radius = trackHeight / 2;
    painter.setBrush(AppTheme::faded(colors.outline, 0.5));
    painter.drawRoundedRect(track, radius, radius);

    QRectF filled = track;
    // With a width of 300 the fill is at least 6 wide, even at dialMin where the fraction is 0.
    filled.setWidth(std::max(fractionOf(value), smallestFill) * width);
    QLinearGradient gradient(filled.topLeft(), filled.topRight());
    gradient.setColorAt(0, AppTheme::faded(colors.primary, 0.45));
    gradient.setColorAt(1, colors.primary);
    painter.setBrush(gradient);
    painter.drawRoundedRect(filled, radius, radius);

    painter.setBrush(colors.outline);
    for (int mark : tickMarks)
        painter.drawRect(QRectF((mark - DurationDial::dialMin) / span * width, bottom - tickHeight, tickWidth, tickHeight));
    painter.restore();
}

DurationDial::DurationDial(int value, OnChanged onChanged, QWidget* parent)
    : QWidget(parent), _value(value), _onChanged(std::move(onChanged)), _directionTimer(this),
      _figure(new AgentView(AgentMood::greeting, figureSize, false, this)),
      _walk(new QPropertyAnimation(_figure, "pos", this))
{
    setObjectName(QStringLiteral("durationDial"));
    setAccessibleName(QStringLiteral("Session length"));
    setAccessibleDescription(QStringLiteral("Arrow keys: 5 minutes; Page Up and Page Down: 30; Home and End: %1 and %2")
                                 .arg(dialMin)
                                 .arg(keyMax));
    installDurationDialAccessible();
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(stripHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _figure->setObjectName(QStringLiteral("dialFigure"));
    // The whole strip takes the pointer, the figure included.
    _figure->setAttribute(Qt::WA_TransparentForMouseEvents);
    _directionTimer.setObjectName(QStringLiteral("dialDirectionTimer"));
    _directionTimer.setSingleShot(true);
    _directionTimer.setInterval(directionHoldMs);
    connect(&_directionTimer, &QTimer::timeout, this, [this] {
        if (isVisible())
            _setDirection(0);
    });
    _moveFigure(false);
}

// Does not call _onChanged, so an owner that sets the value from its own state is not called back
// for it.
void DurationDial::setDialValue(int value)
{
    if (value == _value)
        return;
    _value = value;
    _moveFigure(true);
    update();
    _announce();
}

QString DurationDial::spokenValue(int value)
{
    return QStringLiteral("%1 minutes").arg(value);
}

// The event carries _value, so callers must store the new value first.
void DurationDial::_announce()
{
    QAccessibleValueChangeEvent event(this, _value);
    QAccessible::updateAccessibility(&event);
}

void DurationDial::setClock(const Clock& clock)
{
    _figure->setClock(clock);
}

// The fraction is taken of the width left over beside the figure, not of the whole strip, so the
// figure stays inside at both ends. A strip narrower than the figure leaves no room and gives 0.
qreal DurationDial::figureLeft(int value, qreal width)
{
    const qreal room = std::max<qreal>(width - figureSize, 0);
    return std::clamp(fractionOf(value) * room, 0.0, room);
}

int DurationDial::valueAt(qreal x, qreal width)
{
    // A width of zero, as before the first layout, counts as the left end and avoids a division by
    // zero.
    const qreal fraction = width > 0 ? std::clamp(x / width, 0.0, 1.0) : 0.0;
    // std::lround takes halves away from zero: 0.5 of the width gives 95, not 90.
    const int value = int(std::lround((fraction * span + dialMin) / dialStep)) * dialStep;
    return std::clamp(value, dialMin, dialMax);
}

void DurationDial::_setFromX(qreal x)
{
    chooseValue(valueAt(x, width()));
}

void DurationDial::chooseValue(int value)
{
    if (value == _value)
        return;
    const int old = _value;
    _value = value;
    // Set before _moveFigure, which picks the walking or the settling animation by the direction.
    _setDirection(old < value ? 1 : -1);
    // Restarts the hold with every change, so the figure keeps walking through a run of quick
    // steps.
    _directionTimer.start();
    _moveFigure(true);
    update();
    _announce();
    // Called last, when the value, the figure and the announcement are already up to date, so a
    // callback that reads the dial or sets it again finds a consistent state.
    if (_onChanged)
        _onChanged(value);
}

void DurationDial::_setDirection(int direction)
{
    _direction = direction;
    _figure->setMood(direction == 0 ? AgentMood::greeting : AgentMood::moonwalk);
    _figure->setMirrored(direction == 1);
}

void DurationDial::_moveFigure(bool animated)
{
    const QPoint target(qRound(figureLeft(_value, width())), stripHeight - figureLift - figureSize);
    // A walk still running would go on writing the position and override both the direct move and
    // the new walk.
    _walk->stop();
    if (!animated || !isVisible()) {
        _figure->move(target);
        return;
    }
    if (_direction != 0) {
        _walk->setDuration(walkMs);
        _walk->setEasingCurve(QEasingCurve::Linear);
    } else {
        _walk->setDuration(settleMs);
        _walk->setEasingCurve(QEasingCurve::OutBack);
    }
    // Starts from where the figure is now, so a walk interrupted halfway turns without a jump.
    _walk->setStartValue(_figure->pos());
    _walk->setEndValue(target);
    _walk->start();
}

void DurationDial::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const ThemeColors& colors = AppTheme::current().colors();
    paintDurationTrack(painter, width(), _value, colors);
    if (!hasFocus())
        return;
    // The keyboard's place: a handle with a halo where the arrows act, at the
    // end of the filled part. A ring around the whole track merged with its
    // ends and ran through the tick marks.
    painter.setRenderHint(QPainter::Antialiasing);
    // Uses the same floor as the track, so the handle stays at the drawn end of the fill for the
    // smallest values.
    const qreal fillEnd = std::max(fractionOf(_value), smallestFill) * width();
    const QPointF centre(std::clamp(fillEnd - trackHeight / 2, handleHalo, width() - handleHalo),
                         stripHeight - trackLift - trackHeight / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::faded(colors.primary, 0.28));
    painter.drawEllipse(centre, handleHalo, handleHalo);
    painter.setPen(QPen(colors.pageBackground, 2));
    painter.setBrush(colors.primary);
    painter.drawEllipse(centre, handleRadius, handleRadius);
}

void DurationDial::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    _pressX = event->position().x();
    _dragging = false;
    _setFromX(_pressX);
}

void DurationDial::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const qreal x = event->position().x();
    // Movement of less than one pixel since the press still counts as a tap. Once a drag has begun
    // the test is skipped, so moving back to the starting point is followed too.
    if (!_dragging && std::abs(x - _pressX) < 1)
        return;
    _dragging = true;
    _setFromX(x);
}

void DurationDial::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !_dragging)
        return;
    // The end of a drag settles at once; a tap keeps walking for the hold time.
    _dragging = false;
    _directionTimer.stop();
    _setDirection(0);
}

void DurationDial::keyPressEvent(QKeyEvent* event)
{
    // A value between steps (a picked block of 47 minutes) moves to the next step.
    const int below = (_value - 1) / dialStep * dialStep;
    // With steps of 5, 47 gives 45 below and 50 above. The minus one in the lower formula matters
    // on an exact step: 45 gives 40, where it would otherwise stay at 45.
    const int above = _value / dialStep * dialStep + dialStep;
    int value = _value;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        value = below;
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        value = above;
        break;
    case Qt::Key_PageDown:
        // Paging adds or takes the full page without snapping to a step, so 47 goes to 17 or 77.
        value = _value - pageStep;
        break;
    case Qt::Key_PageUp:
        value = _value + pageStep;
        break;
    case Qt::Key_Home:
        value = dialMin;
        break;
    case Qt::Key_End:
        value = keyMax;
        break;
    default:
        // Other keys go to the base class and leave before accept, so they can still reach the
        // parent widget.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // Left at dialMin 5 computes 0, is raised to 5 again, and chooseValue returns because nothing
    // changed. The keys stop at keyMax, while the pointer stops at dialMax.
    chooseValue(std::clamp(value, dialMin, keyMax));
}

void DurationDial::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The target depends on the width, so the figure is placed again, without animation, to keep
    // up with the strip while it is being resized.
    _moveFigure(false);
}

void DurationDial::hideEvent(QHideEvent* event)
{
    // Ends the hold and the walk and puts the figure at its final place, so the dial is at rest
    // when it is shown again. The timer's own handler does nothing while the dial is hidden, which
    // is why the direction is reset here.
    _directionTimer.stop();
    _walk->stop();
    _setDirection(0);
    _moveFigure(false);
    QWidget::hideEvent(event);
}
