#pragma once

#include "features/agent/agent_painter.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>

// Renders Nubbo into images and reads them back at points given as fractions of
// the picture, so expectations can be written with the figure's own numbers.

namespace probe {

// The largest size screens use; thin lines are still more than a pixel wide.
constexpr int side = 260;

// Nubbo's colours, written out here rather than taken from the code under test.
constexpr QRgb ink = 0xFF14110F;
constexpr QRgb white = 0xFFFFFFFF;
constexpr QRgb lid = 0xFF7FA07E;
constexpr QRgb drop = 0xFF8FC4E8;
constexpr QRgb darkLimbs = 0xFFBFD0BE;
constexpr QRgb hatRed = 0xFFD62828;
constexpr QRgb splashLid = 0xFF93AD91;

inline const ManualClock& offSeason()
{
    static const ManualClock clock(QDateTime(QDate(2027, 3, 1), QTime(9, 0)));
    return clock;
}

inline QImage render(AgentMood mood, bool dark = false, const Clock& clock = offSeason(), int size = side)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    AgentPainter(mood, dark, clock).paint(painter, QSizeF(size, size));
    return image;
}

// The pixel that holds the point (x, y), as fractions of the image.
inline QColor colourAt(const QImage& image, QPointF fraction)
{
    const int x = std::clamp(static_cast<int>(std::floor(fraction.x() * image.width())), 0, image.width() - 1);
    const int y = std::clamp(static_cast<int>(std::floor(fraction.y() * image.height())), 0, image.height() - 1);
    return image.pixelColor(x, y);
}

inline bool within(const QColor& colour, QRgb expected, int tolerance)
{
    const QColor e = QColor::fromRgba(expected);
    return std::abs(colour.red() - e.red()) <= tolerance && std::abs(colour.green() - e.green()) <= tolerance &&
           std::abs(colour.blue() - e.blue()) <= tolerance && std::abs(colour.alpha() - e.alpha()) <= tolerance;
}

inline bool isColour(const QColor& colour, QRgb expected)
{
    return within(colour, expected, 8);
}

inline bool isInk(const QColor& colour)
{
    return isColour(colour, ink);
}

inline bool isWhite(const QColor& colour)
{
    return isColour(colour, white);
}

}  // namespace probe

// Readable failures: the colour as #AARRGGBB.
inline void PrintTo(const QColor& colour, std::ostream* os)
{
    *os << colour.name(QColor::HexArgb).toStdString();
}
