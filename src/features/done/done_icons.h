#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The few small icons of the done screen, drawn in the theme's colours.
namespace done_icons {

// A reached finish-line item: a filled circle with a tick cut out of it.
QPixmap tickedCircle(const QColor& colour, int side);
// An item not reached, or not answered yet: a circle outline.
QPixmap emptyCircle(const QColor& colour, int side);
// An arrow down onto a tray, for saving the picture.
QIcon download(const QColor& colour, int side);

} // namespace done_icons
