#pragma once

#include <QColor>

// The companion card is fixed artwork: it floats over any desktop and looks
// the same in both themes. Colours are #AARRGGBB.
namespace companion_colors {

inline constexpr QRgb card = 0xF21A1A1A;
inline constexpr QRgb shadow = 0x55000000;
inline constexpr QRgb red = 0xFFE5484D;
inline constexpr QRgb amber = 0xFFE5A524;
inline constexpr QRgb white = 0xFFFFFFFF;
// White at 10 %, 12 %, 38 %, 54 %, 60 % and 70 %.
inline constexpr QRgb quietBorder = 0x1AFFFFFF;
inline constexpr QRgb track = 0x1FFFFFFF;
inline constexpr QRgb faint = 0x61FFFFFF;
inline constexpr QRgb freeBar = 0x8AFFFFFF;
inline constexpr QRgb dim = 0x99FFFFFF;
inline constexpr QRgb subject = 0xB3FFFFFF;

inline QColor color(QRgb argb)
{
    return QColor::fromRgba(argb);
}

} // namespace companion_colors
