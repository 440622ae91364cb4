/*
 * Turns a mood and a size into vector strokes and fills, with no state kept between calls. Small
 * helpers supply pens, colours and discs; the larger functions each draw one piece, and the mood
 * selects pupils, lids, brows and props through separate switches. A new mood falls into their
 * default branches until it is given cases here. Most pieces leave their last pen and brush on the
 * painter, so each sets what it needs before drawing. Callers decide the layering by the order of
 * their calls.
 */
#include "features/agent/agent_shapes.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace agent_shapes {

namespace {

constexpr qreal pi = std::numbers::pi;

QColor colour(QRgb argb)
{
    // fromRgba keeps the alpha byte, which a QColor built straight from a QRgb would ignore. The
    // floor shadow needs it: 0x1A is 26 of 255, about 10% opaque.
    return QColor::fromRgba(argb);
}

QColor white(qreal opacity = 1.0)
{
    QColor c(Qt::white);
    c.setAlphaF(opacity);
    return c;
}

// Every stroke ends round; the ink pen also bends round.
QPen roundPen(const QColor& colour, qreal width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
}

QPen inkPen(qreal width)
{
    return QPen(colour(ink), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QPointF at(QSizeF canvas, qreal x, qreal y)
{
    return {x * canvas.width(), y * canvas.height()};
}

void fillDisc(QPainter& painter, QPointF centre, qreal radius, const QColor& fill)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(centre, radius, radius);
}

bool isSquinting(AgentMood mood)
{
    return mood == AgentMood::deepFocus || mood == AgentMood::suspicious;
}

// Pupil radius as a fraction of the eye's radius.
qreal pupilSize(AgentMood mood)
{
    qreal p = 0.3;
    switch (mood) {
    case AgentMood::deepFocus:
    case AgentMood::suspicious: p = 0.2; break;
    case AgentMood::phone: p = 0.18; break;
    case AgentMood::greeting:
    case AgentMood::listening: p = 0.34; break;
    case AgentMood::proud:
    case AgentMood::cheering: p = 0.38; break;
    case AgentMood::impressed: p = 0.42; break;
    case AgentMood::amazed: p = 0.5; break;
    default: break;
    }
    return std::clamp(p, 0.1, 0.55);
}

// Fills the part of `shape` that lies inside the eye. Intersecting paths instead
// of clipping keeps the edges antialiased.
void fillInside(QPainter& painter, const QPainterPath& eye, const QPainterPath& shape, const QColor& fill)
{
    // Both paths must already be in the painter's coordinates, because they are intersected as
    // they stand.
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(shape.intersected(eye));
}

// A lid over everything above the edge from `from` to `to` (eye-local points),
// with an ink line along that edge, both kept inside the eye.
void paintLid(QPainter& painter, const QTransform& local, const QPainterPath& eye, QPointF from, QPointF to,
              const QPen& outline)
{
    // The eye's top is at y = -1, so starting the lid at -2 covers everything above the edge. The
    // edge may run left to right or right to left; the four corners still form a simple shape.
    QPolygonF lid;
    lid << QPointF(from.x(), -2.0) << QPointF(to.x(), -2.0) << to << from;
    QPainterPath lidPath;
    lidPath.addPolygon(local.map(lid));
    lidPath.closeSubpath();
    fillInside(painter, eye, lidPath, colour(lidFill));

    QPainterPath edge(local.map(from));
    edge.lineTo(local.map(to));
    // A stroke cannot be intersected with the eye, so the stroker turns the line into a fillable
    // outline with the pen's width and caps. The edge is mapped first, which keeps that width in
    // painter units.
    QPainterPathStroker stroker(outline);
    fillInside(painter, eye, stroker.createStroke(edge), colour(ink));
}

void paintSunglasses(QPainter& painter, QPointF leftEye, QPointF rightEye, qreal r)
{
    const qreal theta = eyeLineAngle(leftEye, rightEye);
    // u points along the eye line from left to right, and n points up from it, since y grows
    // downwards. Building the wire from these two makes it tilt with the eyes.
    const QPointF u(std::cos(theta), std::sin(theta));
    const QPointF n(std::sin(theta), -std::cos(theta));
    const qreal f = 0.11 * r;
    const QPen frame = inkPen(f);
    const QPen halo = roundPen(white(0.45), 0.17 * r);

    // Each lens centre moves outwards by one frame width, so the middle between them stays where
    // it was.
    const QPointF leftLens = leftEye - f * u;
    const QPointF rightLens = rightEye + f * u;
    const QPointF middle = (leftLens + rightLens) / 2;

    QPainterPath wire(middle - 0.14 * r * u);
    wire.quadTo(middle + 0.16 * r * n, middle + 0.14 * r * u);
    wire.moveTo(leftLens - 0.92 * r * u);
    wire.lineTo(leftLens - 1.14 * r * u + 0.1 * r * n);
    wire.moveTo(rightLens + 0.92 * r * u);
    wire.lineTo(rightLens + 1.14 * r * u + 0.1 * r * n);
    painter.setBrush(Qt::NoBrush);
    // The wider pale stroke goes first. With 0.17 r under 0.11 r, a rim of 0.03 r shows on either
    // side of the ink.
    painter.strokePath(wire, halo);
    painter.strokePath(wire, frame);

    // A positive turn is clockwise on screen, so the left lens turns clockwise and the right one
    // anticlockwise. Both outer ends rise by about 12.6 degrees relative to the eye line.
    for (const auto& [centre, turn] : {std::pair{leftLens, theta + 0.22}, std::pair{rightLens, theta - 0.22}}) {
        painter.save();
        painter.translate(centre);
        painter.rotate(turn * 180.0 / pi);
        const QRectF lens(-0.93 * r, -0.75 * r, 1.86 * r, 1.5 * r);

        QLinearGradient tint(lens.topLeft(), lens.bottomLeft());
        tint.setColorAt(0, colour(lensTop));
        tint.setColorAt(1, colour(lensBottom));
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawEllipse(lens);

        // The glare and the dot lie well inside the lens, so they need no clip.
        const QRectF glareOval(-0.69 * r, -0.53 * r, 1.38 * r, 1.06 * r);
        QPainterPath glare;
        // Qt counts arc angles anticlockwise from three o'clock. The glare starts at -183.6
        // degrees, just above nine o'clock, and sweeps 75.6 degrees clockwise, ending a little
        // left of the top. Moving there first avoids a joining line from the origin.
        glare.arcMoveTo(glareOval, -1.02 * 180.0);
        glare.arcTo(glareOval, -1.02 * 180.0, -0.42 * 180.0);
        painter.strokePath(glare, roundPen(white(0.5), 0.09 * r));
        fillDisc(painter, QPointF(0.42 * r, 0.34 * r), 0.055 * r, white(0.4));

        painter.setBrush(Qt::NoBrush);
        const qreal grow = 0.075 * r;
        painter.setPen(roundPen(white(0.45), 0.035 * r));
        // The pale ring covers 0.0575 r to 0.0925 r outside the lens edge. The ink rim reaches
        // only 0.055 r, so it does not hide the ring.
        painter.drawEllipse(lens.adjusted(-grow, -grow, grow, grow));
        painter.setPen(frame);
        painter.drawEllipse(lens);
        painter.restore();
    }
}

void paintNotes(QPainter& painter, QSizeF canvas)
{
    const qreal w = canvas.width();
    const qreal h = canvas.height();
    for (int note = 0; note < 3; ++note) {
        // m takes the values 0, 1/3 and 2/3, so the notes climb from 0.42 h to about 0.35 h and
        // 0.27 h, while x goes from 0.14 w to about 0.144 w and 0.174 w.
        const qreal m = note / 3.0;
        const QPointF foot((0.14 + 0.03 * note) * w - 0.03 * w * std::sin(m * pi), (0.42 - 0.22 * m) * h);
        painter.setPen(inkPen(0.012 * w));
        painter.drawLine(foot, foot - QPointF(0, 0.045 * h));
        fillDisc(painter, foot - QPointF(0.012 * w, 0), 0.016 * w, colour(ink));
    }
}

}  // namespace

qreal eyeLineAngle(QPointF leftEye, QPointF rightEye)
{
    // The result is in radians and positive when the right eye is lower. The figure's eyes on a
    // square canvas give atan2(0.02, 0.32), about 0.062.
    return std::atan2(rightEye.y() - leftEye.y(), rightEye.x() - leftEye.x());
}

void paintShadow(QPainter& painter, QSizeF canvas)
{
    const qreal w = canvas.width();
    const qreal h = canvas.height();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour(floorShadow));
    painter.drawEllipse(at(canvas, 0.5, 0.945), 0.23 * w, 0.025 * h);
}

void paintLegs(QPainter& painter, QSizeF canvas, QColor limbs)
{
    const qreal w = canvas.width();
    painter.setPen(roundPen(limbs, 0.022 * w));
    // s mirrors the leg about the middle. The upper end at 0.8 lies just inside the body's lower
    // edge, so painting the body afterwards hides it.
    for (const int s : {-1, 1}) {
        const QPointF end = at(canvas, 0.5 + 0.09375 * s, 0.92);
        painter.drawLine(at(canvas, 0.5 + 0.075 * s, 0.8), end);
        painter.drawLine(end - QPointF(0.018 * w, 0), end + QPointF(0.018 * w, 0));
    }
}

void paintArms(QPainter& painter, QSizeF canvas, QColor limbs)
{
    const qreal w = canvas.width();
    const qreal length = 0.21 * w;
    const qreal a = 0.62;
    for (const int s : {-1, 1}) {
        const QPointF shoulder = at(canvas, 0.5 + 0.11 * s, 0.54);
        // The angle is measured from straight down, and both offsets use the width, so the arm
        // keeps its length and slope on a canvas that is not square.
        const QPointF hand = shoulder + QPointF(s * std::sin(a) * length, std::cos(a) * length);
        // The control point sits 55% of the way to the hand and 0.02 w further out, which bows the
        // arm away from the body.
        const QPointF bend =
            shoulder + QPointF(s * std::sin(a) * 0.55 * length + s * 0.02 * w, std::cos(a) * 0.55 * length);
        QPainterPath arm(shoulder);
        arm.quadTo(bend, hand);
        painter.setBrush(Qt::NoBrush);
        painter.strokePath(arm, roundPen(limbs, 0.02 * w));

        painter.setPen(roundPen(limbs, 0.012 * w));
        for (const int j : {-1, 0, 1})
            painter.drawLine(hand, hand + 0.03 * w * QPointF(0.45 * j + s * std::sin(a), std::cos(a) - 0.25 * j));
    }
}

void paintBody(QPainter& painter, QSizeF canvas)
{
    // The three curves run down the left side, across the bottom and up the right side. Their
    // points mirror each other about x = 0.5 (0.3 with 0.7, 0.33 with 0.67), so a change on one
    // side needs its twin.
    QPainterPath body(at(canvas, 0.5, 0.28));
    body.cubicTo(at(canvas, 0.4, 0.44), at(canvas, 0.3, 0.6), at(canvas, 0.33, 0.73));
    body.cubicTo(at(canvas, 0.36, 0.84), at(canvas, 0.64, 0.84), at(canvas, 0.67, 0.73));
    body.cubicTo(at(canvas, 0.7, 0.6), at(canvas, 0.6, 0.44), at(canvas, 0.5, 0.28));
    body.closeSubpath();
    painter.setPen(inkPen(0.024 * canvas.width()));
    painter.setBrush(colour(bodyFill));
    painter.drawPath(body);
}

void paintEye(QPainter& painter, const QRectF& white, Eye eye, AgentMood mood, qreal unit)
{
    // Eye-local frame: the white is the unit circle, y grows downwards.
    QTransform local;
    // Points are scaled first and then moved, so (1, 0) lands on the white's right edge. Only
    // paths and points go through this transform, never the painter, so line widths stay even when
    // the white is an oval.
    local.translate(white.center().x(), white.center().y());
    local.scale(white.width() / 2, white.height() / 2);
    const int inwards = eye == Eye::left ? 1 : -1;
    const QPen outline = inkPen(0.026 * unit);
    QPainterPath disc;
    disc.addEllipse(white);

    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(disc);

    if (mood == AgentMood::phone) {
        painter.setPen(roundPen(colour(alarmSpoke), 0.006 * unit));
        const qreal turn = eye == Eye::left ? 0.0 : 1.0;
        // The spokes start at 0.45, just beyond the slit pupil, which reaches 0.425 from the
        // centre.
        for (int k = 0; k < 6; ++k) {
            const qreal angle = k * pi / 3 + turn;
            const QPointF ray(std::cos(angle), std::sin(angle));
            painter.drawLine(local.map(0.45 * ray), local.map(0.92 * ray));
        }
    }

    const qreal p = pupilSize(mood);
    // Squinting pupils move towards the nose and down to stay clear of the slanted lid. In the
    // left eye the pupil's top is at y = 0, while the lid's edge at x = 0.26 is at about -0.19.
    const QPointF pupil = isSquinting(mood) ? QPointF(0.26 * inwards, 0.2) : QPointF(0, 0);
    painter.setPen(Qt::NoPen);
    if (mood == AgentMood::phone) {
        const QRectF slit(pupil.x() - 0.45 * p, pupil.y() - 0.425, 0.9 * p, 0.85);
        // A corner radius larger than the slit is narrow shrinks to a full round end.
        const qreal corner = std::min({p, slit.width() / 2, slit.height() / 2});
        QPainterPath path;
        path.addRoundedRect(slit, corner, corner);
        painter.setBrush(colour(ink));
        painter.drawPath(local.map(path));
    } else {
        QPainterPath iris;
        iris.addEllipse(pupil, p, p);
        painter.setBrush(colour(ink));
        painter.drawPath(local.map(iris));
        QPainterPath glint;
        // The glint scales with the pupil and stays inside it: its far side is about 0.72 p from
        // the pupil's centre.
        glint.addEllipse(pupil + QPointF(-0.3 * p, -0.35 * p), 0.26 * p, 0.26 * p);
        painter.setBrush(Qt::white);
        painter.drawPath(local.map(glint));
    }

    painter.setBrush(Qt::NoBrush);
    painter.setPen(outline);
    painter.drawPath(disc);

    if (isSquinting(mood)) {
        // High at the outer side, low at the inner side, towards the nose.
        paintLid(painter, local, disc, QPointF(-1.1 * inwards, -0.62), QPointF(1.1 * inwards, 0.08), outline);
    } else if (mood == AgentMood::sad || mood == AgentMood::away) {
        // The flat lid covers the top 40% of the eye, from -1 to -0.2, and cuts the upper 0.1 off
        // a pupil of radius 0.3.
        paintLid(painter, local, disc, QPointF(-1.1, -0.2), QPointF(1.1, -0.2), outline);
    } else {
        return;
    }
    // The lid is filled up to the eye's edge and so covers the inner half of the outline, which
    // has to be drawn again.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(outline);
    painter.drawPath(disc);
}

void paintBrows(QPainter& painter, QSizeF canvas, AgentMood mood)
{
    struct Brows {
        QPointF leftFrom, leftTo, rightFrom, rightTo;
    };
    Brows brows;
    // Each brow runs from its outer end to its inner end. For phone the inner ends are lower,
    // giving a frown; for sad and away they are higher. Amazed is the impressed pair raised by
    // 0.025.
    switch (mood) {
    case AgentMood::phone: brows = {{0.2, 0.08}, {0.4, 0.13}, {0.8, 0.10}, {0.6, 0.14}}; break;
    case AgentMood::away:
    case AgentMood::sad: brows = {{0.2, 0.12}, {0.4, 0.07}, {0.8, 0.13}, {0.6, 0.08}}; break;
    case AgentMood::impressed: brows = {{0.19, 0.07}, {0.41, 0.07}, {0.81, 0.09}, {0.61, 0.09}}; break;
    case AgentMood::amazed: brows = {{0.19, 0.045}, {0.41, 0.045}, {0.81, 0.065}, {0.61, 0.065}}; break;
    default: return;
    }
    const auto map = [&](QPointF fraction) { return at(canvas, fraction.x(), fraction.y()); };
    painter.setPen(inkPen(0.018 * canvas.width()));
    painter.drawLine(map(brows.leftFrom), map(brows.leftTo));
    painter.drawLine(map(brows.rightFrom), map(brows.rightTo));
}

void paintProps(QPainter& painter, QSizeF canvas, AgentMood mood)
{
    const qreal w = canvas.width();
    switch (mood) {
    case AgentMood::deepFocus:
    case AgentMood::suspicious:
        // The lenses are translucent, so the eyes must be painted before this call. Using the same
        // eye constants as the figure keeps the glasses centred on them.
        paintSunglasses(painter, at(canvas, leftEyeAt.x(), leftEyeAt.y()), at(canvas, rightEyeAt.x(), rightEyeAt.y()),
                        eyeRadius * w);
        break;
    case AgentMood::away: fillDisc(painter, at(canvas, 0.8, 0.14), 0.025 * w, colour(dropFill)); break;
    case AgentMood::cheering:
    case AgentMood::proud: paintNotes(painter, canvas); break;
    case AgentMood::sad:
        fillDisc(painter, at(canvas, 0.26, 0.49), 0.0176 * w, colour(dropFill));
        fillDisc(painter, at(canvas, 0.74, 0.49), 0.0176 * w, colour(dropFill));
        break;
    default: break;
    }
}

void paintHat(QPainter& painter, QPointF brimCentre, qreal angle, qreal unit)
{
    const qreal w = unit;
    painter.save();
    painter.translate(brimCentre);
    // From here the brim's centre is the origin and negative y points towards the hat's top.
    // QPainter turns in degrees, hence the conversion.
    painter.rotate(angle * 180.0 / pi);

    QPainterPath hat(QPointF(-0.19 * w, -0.02 * w));
    hat.cubicTo(QPointF(-0.15 * w, -0.19 * w), QPointF(-0.04 * w, -0.27 * w), QPointF(0.09 * w, -0.25 * w));
    hat.quadTo(QPointF(0.24 * w, -0.21 * w), QPointF(0.31 * w, -0.08 * w));
    hat.lineTo(0.22 * w, -0.07 * w);
    hat.quadTo(QPointF(0.21 * w, -0.03 * w), QPointF(0.2 * w, -0.02 * w));
    hat.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour(hatRed));
    painter.drawPath(hat);

    QPainterPath fold(QPointF(0.01 * w, -0.19 * w));
    fold.quadTo(QPointF(0.12 * w, -0.17 * w), QPointF(0.18 * w, -0.09 * w));
    // Without a brush, the outline drawn below cannot fill the hat again and hide the fold.
    painter.setBrush(Qt::NoBrush);
    painter.strokePath(fold, roundPen(colour(hatFold), 0.014 * w));

    const QPen outline = inkPen(0.022 * w);
    painter.setPen(outline);
    painter.drawPath(hat);

    painter.setBrush(Qt::white);
    // The corner radius is half the brim's height, which gives fully round ends. The brim comes
    // after the hat to cover its lower edge at -0.02 w, and the white ball then covers the tip.
    const QRectF brim(-0.23 * w, -0.0425 * w, 0.46 * w, 0.085 * w);
    painter.drawRoundedRect(brim, 0.0425 * w, 0.0425 * w);
    painter.drawEllipse(QPointF(0.31 * w, -0.075 * w), 0.052 * w, 0.052 * w);
    painter.restore();
}

}  // namespace agent_shapes
