#pragma once

class QWidget;

// The companion card is only its rounded card and Nubbo, never the window's
// box: the window's own background goes transparent while it is the card.
// A compositor then shows the desktop through what the card leaves
// unpainted; without one the window is cut to what the card paints.
void shapeAsCard(QWidget& window, bool card);
