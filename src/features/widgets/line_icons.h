#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The small outline glyphs the session screens use, drawn in code so they
// take any colour and stay sharp at any size.
enum class LineIcon {
    monitor,    // an app
    globe,      // a site
    playCircle, // a video
    close,
    lock,
    lockOpen,
    camera,
    personOff,
    phone,
    openInFull,
};

// The glyph in a square of `size` logical pixels, stroked in `color`.
QPixmap lineIconPixmap(LineIcon icon, const QColor& color, int size);
QIcon lineIcon(LineIcon icon, const QColor& color, int size);
