#pragma once

#include "services/nubbo/agent_mood.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QPainter;

// The pieces Nubbo is drawn from. AgentPainter puts them together for a mood;
// the splash pictures are drawn from the same pieces so the two never drift apart.
// A figure piece draws into a canvas of the given size under the painter's current
// transform; its points are fractions of the canvas and its line widths fractions
// of the canvas width.
namespace agent_shapes {

inline constexpr QRgb ink = 0xFF14110F;
inline constexpr QRgb bodyFill = 0xFF9CB89B;
inline constexpr QRgb lidFill = 0xFF7FA07E;
inline constexpr QRgb limbsLight = 0xFF14110F;
inline constexpr QRgb limbsDark = 0xFFBFD0BE;
inline constexpr QRgb dropFill = 0xFF8FC4E8;
inline constexpr QRgb alarmSpoke = 0xFFC25B5B;
inline constexpr QRgb hatRed = 0xFFD62828;
inline constexpr QRgb hatFold = 0xFFA81E22;
inline constexpr QRgb lensTop = 0x991B2530;
inline constexpr QRgb lensBottom = 0x66344656;
inline constexpr QRgb floorShadow = 0x1A000000;

// Where the figure's eyes sit, as fractions of the canvas, and their radius as a
// fraction of its width.
inline constexpr QPointF leftEyeAt{0.34, 0.26};
inline constexpr QPointF rightEyeAt{0.66, 0.28};
inline constexpr qreal eyeRadius = 0.19;

enum class Eye { left, right };

void paintShadow(QPainter& painter, QSizeF canvas);
void paintLegs(QPainter& painter, QSizeF canvas, QColor limbs);
void paintArms(QPainter& painter, QSizeF canvas, QColor limbs);
void paintBody(QPainter& painter, QSizeF canvas);

// One eye whose white fills the ellipse `white` (a circle in the figure; the
// splash pictures use ovals). Every detail is laid out in units of the white's
// radii; `unit` is the width the line widths are fractions of.
void paintEye(QPainter& painter, const QRectF& white, Eye eye, AgentMood mood, qreal unit);

void paintBrows(QPainter& painter, QSizeF canvas, AgentMood mood);
// Sunglasses, sweat drop, music notes or tears, as the mood has them.
void paintProps(QPainter& painter, QSizeF canvas, AgentMood mood);

// The angle of the line from the left eye's centre to the right one's.
qreal eyeLineAngle(QPointF leftEye, QPointF rightEye);

// The holiday hat, its brim centred on `brimCentre` and turned by `angle` radians.
void paintHat(QPainter& painter, QPointF brimCentre, qreal angle, qreal unit);

}  // namespace agent_shapes
