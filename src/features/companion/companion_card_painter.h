#pragma once

#include <QImage>
#include <QRectF>

#include <chrono>

class QPainter;

// The card's edge: red while the phone is up, amber in the last minutes,
// otherwise a faint white line.
enum class CardBorder { quiet, amber, red };

// Below six whole minutes left the clock and the card turn amber.
bool isLastMinutes(std::chrono::milliseconds left);
// A phone up outranks the last minutes, but not while the clock is paused.
CardBorder cardBorderFor(bool phoneUp, bool paused, std::chrono::milliseconds left);

// Paints the dark card with its soft drop shadow and its border. There may be
// no compositor to draw a window shadow, so the shadow is part of the
// picture: the card must leave room for it inside the painted area.
class CompanionCardPainter {
public:
    static constexpr qreal radius = 14;
    static constexpr qreal shadowOffset = 4;
    static constexpr qreal shadowBlur = 16;

    void paint(QPainter& painter, const QRectF& card, CardBorder border);

private:
    // The blurred shadow of a card of this size, made once per size.
    const QImage& _shadow(QSize card);

    QImage _shadowImage;
    QSize _shadowFor;
};
