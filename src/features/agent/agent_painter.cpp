/*
 * Builds the figure back to front from the agent_shapes pieces, so the body covers the inner ends
 * of the limbs and the props lie over finished eyes. The clock is read once per paint, and that
 * answer decides both the shrinking and the hat. One save and restore encloses it all, leaving the
 * caller's painter settings unchanged.
 */
#include "features/agent/agent_painter.h"

#include "features/agent/agent_shapes.h"

#include <QPainter>

namespace {

// In the holiday season the figure shrinks about its feet to leave room for the hat.
constexpr qreal santaScale = 0.82;

}  // namespace

bool santaSeason(const QDateTime& localNow)
{
    return localNow < QDateTime(QDate(2027, 1, 1), QTime(0, 0));
}

AgentPainter::AgentPainter(AgentMood mood, bool dark, const Clock& clock)
    : _mood(mood), _dark(dark), _clock(&clock)
{
}

void AgentPainter::paint(QPainter& painter, QSizeF size) const
{
    using namespace agent_shapes;
    const qreal w = size.width();
    const qreal h = size.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    paintShadow(painter, size);
    const bool santa = santaSeason(_clock->now());
    // The bottom centre (w/2, h) stays put, while a point on the top edge drops to 0.18 h. The
    // shadow is already painted, so it keeps its full size.
    if (santa) {
        painter.translate(0.5 * w, h);
        painter.scale(santaScale, santaScale);
        painter.translate(-0.5 * w, -h);
    }

    const QColor limbs = QColor::fromRgba(_dark ? limbsDark : limbsLight);
    paintLegs(painter, size, limbs);
    paintArms(painter, size, limbs);
    paintBody(painter, size);

    const QPointF leftEye(leftEyeAt.x() * w, leftEyeAt.y() * h);
    const QPointF rightEye(rightEyeAt.x() * w, rightEyeAt.y() * h);
    const qreal r = eyeRadius * w;
    paintEye(painter, QRectF(leftEye - QPointF(r, r), QSizeF(2 * r, 2 * r)), Eye::left, _mood, w);
    paintEye(painter, QRectF(rightEye - QPointF(r, r), QSizeF(2 * r, 2 * r)), Eye::right, _mood, w);
    paintBrows(painter, size, _mood);
    paintProps(painter, size, _mood);

    if (santa)
        paintHat(painter, QPointF(0.49 * w, 0.085 * h), eyeLineAngle(leftEye, rightEye) - 0.1, w);
    painter.restore();
}
