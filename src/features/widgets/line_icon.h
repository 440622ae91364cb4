#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The small line icons the screens use, drawn in code so they look the same on
// every system and follow the theme's colours.
enum class LineIcon {
    target,        // a focus target: one task at a time
    timeline,      // a day of blocks
    chevronLeft,
    chevronRight,
    expandMore,
    expandLess,
    flag,
    link,
    addOn,         // a puzzle piece
    folder,
    copy,
    anchor,
    verified,      // a seal with a tick
    refresh,
    download,
    openInNew,
    monitor,       // an app
    globe,         // a site
    playCircle,    // a video
    close,
    lock,
    lockOpen,
    camera,
    personOff,     // nobody at the desk
    phone,
    openInFull,
};

// The icon at `size` logical pixels, stroked in `color`.
QPixmap lineIconPixmap(LineIcon icon, const QColor& color, int size, qreal devicePixelRatio = 1.0);
QIcon lineIcon(LineIcon icon, const QColor& color, int size = 18);
