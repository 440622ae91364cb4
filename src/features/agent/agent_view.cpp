/*
 * Paints a figure whose look depends on a mood, sets two lines of text under it, and draws eyelids
 * over a picture. AgentView leaves the drawing to its painter and adds the size, the mirroring and
 * the choice of light or dark. AgentSpeaking holds one such view and a Lines widget; say()
 * compares the new values with what both show now, hands the mood to the figure and the text to
 * Lines, which either cross-fades or swaps at once. EyelidPainter works in fractions of the
 * picture's side, and EyelidView is the widget that repaints it when the blink changes.
 */
#include "features/agent/agent_view.h"

#include "features/agent/agent_shapes.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

// ---- AgentView -------------------------------------------------------------

AgentView::AgentView(AgentMood mood, int size, bool mirrored, QWidget* parent)
    : QWidget(parent), _painter(mood), _size(size), _mirrored(mirrored)
{
    setFixedSize(size, size);
}

void AgentView::setMood(AgentMood mood)
{
    // Setting the mood that is already shown costs no repaint, so a caller may set it on every
    // refresh.
    if (mood == _painter.mood())
        return;
    _painter.setMood(mood);
    update();
}

void AgentView::setFigureSize(int size)
{
    if (size == _size)
        return;
    _size = size;
    setFixedSize(size, size);
    update();
}

void AgentView::setMirrored(bool mirrored)
{
    if (mirrored == _mirrored)
        return;
    _mirrored = mirrored;
    update();
}

void AgentView::setClock(const Clock& clock)
{
    _painter.setClock(clock);
    update();
}

bool AgentView::isDark() const
{
    // Lightness runs from 0 for black to 1 for white; exactly 0.5 counts as light.
    return palette().color(QPalette::Window).lightnessF() < 0.5;
}

void AgentView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Scaling by -1 alone would put the drawing at negative x, outside the widget. Moving the
    // origin to the right edge first brings it back: in a widget 120 wide, x = 0 lands at 120 and
    // x = 120 at 0.
    if (_mirrored) {
        painter.translate(width(), 0);
        painter.scale(-1, 1);
    }
    // The palette is read at each paint, so a palette change has no state to update and needs just
    // a repaint, which changeEvent() requests.
    _painter.setDark(isDark());
    _painter.paint(painter, QSizeF(size()));
}

void AgentView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

// ---- AgentSpeaking ---------------------------------------------------------

namespace {

struct Speech {
    QString headline;
    QString detail;
};

constexpr int lineGap = 4;
constexpr int figureGap = 10;
// The lines wrap rather than stretch the column wider than this.
constexpr int widestLines = 360;
// Measuring and drawing share these flags; if they differed, the text could wrap into more lines
// than were measured.
constexpr int textFlags = Qt::AlignHCenter | Qt::TextWordWrap;

QFont resized(QFont font, qreal factor)
{
    // A font is sized either in pixels or in points, and pixelSize() is -1 when points were used,
    // so the factor goes to the unit that is set. A 14 pixel font times 16/14 becomes 16, times
    // 12/14 it becomes 12. The lower bound of 1 is there because setPixelSize() does not accept
    // zero.
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * factor)));
    else
        font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

}  // namespace

// The two lines, painted rather than laid out as labels so that the outgoing and
// the incoming pair can share the space while they cross-fade.
class AgentSpeaking::Lines : public QWidget {
public:
    explicit Lines(const Speech& speech, QWidget* parent) : QWidget(parent)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        _fade.setStartValue(0.0);
        _fade.setEndValue(1.0);
        _fade.setDuration(crossFadeMs);
        connect(&_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
        // Once the fade has ended the size depends on the current pair alone, so the layout is
        // told to ask again and can give back the room the outgoing pair needed.
        connect(&_fade, &QVariantAnimation::finished, this, [this] {
            _previous = {};
            updateGeometry();
            update();
        });
        setSpeech(speech, false);
    }

    const Speech& current() const { return _current; }
    bool isFading() const { return _fade.state() == QAbstractAnimation::Running; }

    void setSpeech(const Speech& speech, bool crossFade)
    {
        if (crossFade) {
            // start() does nothing on a running animation, hence the stop() before it. A second
            // change in the middle of a fade begins again from the pair that was coming in, and
            // the older outgoing pair is dropped.
            _fade.stop();
            _previous = _current;
            _current = speech;
            _fade.start();
        } else {
            // During a running fade this replaces the incoming pair, and the fade goes on
            // undisturbed.
            _current = speech;
        }
        // Painted text is invisible to screen readers unless named.
        setAccessibleName(speech.headline);
        setAccessibleDescription(speech.detail);
        updateGeometry();
        update();
    }

    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int width) const override
    {
        const int height = heightOf(_current, width);
        // The two pairs overlap while fading, so the taller one sets the height and the heights
        // are not added.
        return isFading() ? std::max(height, heightOf(_previous, width)) : height;
    }

    QSize sizeHint() const override
    {
        // While the pairs cross-fade the space fits both, so the outgoing pair
        // is not squeezed into the width of a shorter incoming one.
        const int natural = isFading() ? std::max(naturalWidth(_current), naturalWidth(_previous))
                                       : naturalWidth(_current);
        // A natural width of 200 asks for 202. One of 500 is held to 360, and the height is then
        // that of the wrapped text.
        const int width = std::min(natural + 2, widestLines);
        return {width, heightForWidth(width)};
    }

    QSize minimumSizeHint() const override { return {0, heightForWidth(widestLines)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        if (!isFading()) {
            paintSpeech(painter, _current);
            return;
        }
        const qreal progress = _fade.currentValue().toReal();
        // The two opacities add up to 1: at a progress of 0.25 the outgoing pair is drawn at 0.75
        // and the incoming one at 0.25.
        painter.setOpacity(1.0 - progress);
        paintSpeech(painter, _previous);
        painter.setOpacity(progress);
        paintSpeech(painter, _current);
    }

private:
    // Title size at weight 600 over the body's small size, both from the
    // widget's font so the application's theme carries through.
    QFont headlineFont() const
    {
        QFont font = resized(this->font(), 16.0 / 14.0);
        font.setWeight(QFont::DemiBold);
        return font;
    }
    QFont detailFont() const { return resized(font(), 12.0 / 14.0); }

    int blockHeight(const QFont& font, const QString& text, int width) const
    {
        // Height 0 marks a missing line, which is how heightOf() and paintSpeech() know to leave
        // out the gap.
        if (text.isEmpty())
            return 0;
        // The bounding height is so large that the width alone limits the text. A width of 0 is
        // raised to 1 so that the rectangle is not empty.
        return QFontMetrics(font).boundingRect(QRect(0, 0, std::max(width, 1), 1 << 20), textFlags, text).height();
    }

    int naturalWidth(const Speech& speech) const
    {
        return std::max(QFontMetrics(headlineFont()).horizontalAdvance(speech.headline),
                        QFontMetrics(detailFont()).horizontalAdvance(speech.detail));
    }

    int heightOf(const Speech& speech, int width) const
    {
        const int headline = blockHeight(headlineFont(), speech.headline, width);
        const int detail = blockHeight(detailFont(), speech.detail, width);
        // Lines of 20 and 15 pixels give 39 with the gap; a headline of 20 alone gives 20.
        return headline + detail + (headline > 0 && detail > 0 ? lineGap : 0);
    }

    // Each pair is centred in the space, as the two share it while fading.
    void paintSpeech(QPainter& painter, const Speech& speech) const
    {
        const int headline = blockHeight(headlineFont(), speech.headline, width());
        const int detail = blockHeight(detailFont(), speech.detail, width());
        // In a height of 60, a pair 39 high starts at 10. The pairs of a cross-fade may differ in
        // height, so each gets its own start.
        int top = (height() - heightOf(speech, width())) / 2;
        painter.setFont(headlineFont());
        painter.drawText(QRect(0, top, width(), headline), textFlags, speech.headline);
        if (headline > 0)
            top += headline + lineGap;
        painter.setFont(detailFont());
        painter.drawText(QRect(0, top, width(), detail), textFlags, speech.detail);
    }

    Speech _current;
    Speech _previous;
    QVariantAnimation _fade;
};

AgentSpeaking::AgentSpeaking(AgentMood mood, const QString& headline, const QString& detail, int size,
                             QWidget* parent)
    : QWidget(parent), _figure(new AgentView(mood, size, false, this)), _lines(new Lines({headline, detail}, this))
{
    _figure->setObjectName(QStringLiteral("agentFigure"));
    _lines->setObjectName(QStringLiteral("agentLines"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_figure, 0, Qt::AlignHCenter);
    column->addSpacing(figureGap);
    column->addWidget(_lines);
    // Packed at the top like a column of its own size; spare height stays below.
    column->addStretch(1);
}

void AgentSpeaking::say(AgentMood mood, const QString& headline, const QString& detail)
{
    const Speech& shown = _lines->current();
    // Repeating what is already shown must not restart a fade, so it ends here.
    if (mood == _figure->mood() && headline == shown.headline && detail == shown.detail)
        return;
    // This has to be worked out before the two setters run: setMood() changes what mood() returns,
    // and `shown` refers to the text that setSpeech() overwrites.
    const bool newIdentity = mood != _figure->mood() || headline != shown.headline;
    _figure->setMood(mood);
    _lines->setSpeech({headline, detail}, newIdentity);
}

QString AgentSpeaking::headline() const
{
    return _lines->current().headline;
}

QString AgentSpeaking::detail() const
{
    return _lines->current().detail;
}

bool AgentSpeaking::isCrossFading() const
{
    return _lines->isFading();
}

// ---- Eyelids of the splash picture ----------------------------------------

namespace {

constexpr QRgb splashLid = 0xFF93AD91;

}  // namespace

std::array<QRectF, 2> EyelidPainter::eyeOvals(qreal side)
{
    // Turns a centre and half sizes, given as fractions of the side, into a rectangle. For a side
    // of 100 the first oval below reaches from x = 19.43 to x = 54.89.
    const auto oval = [side](qreal x, qreal y, qreal halfWidth, qreal halfHeight) {
        return QRectF((x - halfWidth) * side, (y - halfHeight) * side, 2 * halfWidth * side, 2 * halfHeight * side);
    };
    return {oval(0.3716, 0.4463, 0.1773, 0.142), oval(0.6617, 0.43, 0.0924, 0.1026)};
}

void EyelidPainter::paint(QPainter& painter, QSizeF size) const
{
    // An open eye is left untouched; without this the edge line would already show at the top of
    // the oval.
    if (_blink <= 0.01)
        return;
    // An area of 300 by 200 gives a side of 200 with its corner at (50, 0).
    const qreal side = std::min(size.width(), size.height());
    const QPointF corner((size.width() - side) / 2, (size.height() - side) / 2);
    QPainterPathStroker edgePen(QPen(QColor::fromRgba(agent_shapes::ink), 0.012 * side, Qt::SolidLine, Qt::RoundCap));

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const QRectF& at : eyeOvals(side)) {
        const QRectF oval = at.translated(corner);
        QPainterPath eye;
        eye.addEllipse(oval);
        // The lid's edge falls evenly with the blink: 0.5 puts it at the middle of the oval, and
        // values above 1 stay at the bottom.
        const qreal edge = oval.top() + std::min(_blink, 1.0) * oval.height();

        QPainterPath lid;
        lid.addRect(QRectF(oval.topLeft(), QPointF(oval.right(), edge)));
        painter.setBrush(QColor::fromRgba(splashLid));
        // The lid starts as a plain rectangle down to the edge; cutting it with the ellipse gives
        // it the rounded outline of the eye.
        painter.drawPath(lid.intersected(eye));

        QPainterPath line(QPointF(oval.left(), edge));
        line.lineTo(oval.right(), edge);
        painter.setBrush(QColor::fromRgba(agent_shapes::ink));
        // The line spans the full width of the oval, which is wider than the eye everywhere but at
        // the middle. Turning the stroke into a filled shape lets it be cut to the eye like the
        // lid.
        painter.drawPath(edgePen.createStroke(line).intersected(eye));
    }
    painter.restore();
}

EyelidView::EyelidView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void EyelidView::setBlink(qreal blink)
{
    if (blink == _painter.blink())
        return;
    _painter.setBlink(blink);
    update();
}

void EyelidView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    _painter.paint(painter, QSizeF(size()));
}
