/*
 * Chooses a card's border from the session's state and paints the card in three layers: shadow,
 * fill, border. The shadow is drawn as a black shape, blurred on its alpha values and then tinted.
 * As that work covers every pixel several times, the result is kept together with the size it was
 * made for and rebuilt when a card of another size is painted.
 */
#include "features/companion/companion_card_painter.h"

#include "features/companion/companion_colors.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One pass of a running-sum box blur over the alpha channel, along rows
// (`horizontal`) or columns. Three passes come close to a Gaussian.
void boxBlurAlpha(std::vector<float>& alpha, int width, int height, int radius, bool horizontal)
{
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    std::vector<float> line(static_cast<size_t>(length));
    const float window = float(2 * radius + 1);
    for (int l = 0; l < lines; ++l) {
        const auto at = [&](int i) -> float& {
            return horizontal ? alpha[size_t(l * width + i)] : alpha[size_t(i * width + l)];
        };
        // The results overwrite the alpha values in place, while the sum still has to subtract
        // original values behind the current position, so the line is copied first.
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = at(i);
        float sum = 0;
        // The first window is centred on position 0. Cells outside the line count as 0 but still
        // belong to the divisor, so the values fall off towards the ends.
        for (int i = -radius; i <= radius; ++i)
            sum += (i >= 0 && i < length) ? line[size_t(i)] : 0.0f;
        for (int i = 0; i < length; ++i) {
            // After each result the window moves on by one cell. With radius 3 at i = 5 it covers
            // 2 to 8, so cell 2 leaves and cell 9 enters; the cost per pixel does not grow with
            // the radius.
            at(i) = sum / window;
            const int out = i - radius;
            const int in = i + radius + 1;
            if (out >= 0)
                sum -= line[size_t(out)];
            if (in < length)
                sum += line[size_t(in)];
        }
    }
}

} // namespace

bool isLastMinutes(std::chrono::milliseconds left)
{
    // Whole minutes are compared: 5:59 floors to 5 and is true, 6:00 is false. Time below zero is
    // true as well.
    return std::chrono::floor<std::chrono::minutes>(left).count() < 6;
}

CardBorder cardBorderFor(bool phoneUp, bool paused, std::chrono::milliseconds left)
{
    // A paused session with the phone up goes on to the time test, so with four minutes left it is
    // amber.
    if (phoneUp && !paused)
        return CardBorder::red;
    if (isLastMinutes(left))
        return CardBorder::amber;
    return CardBorder::quiet;
}

const QImage& CompanionCardPainter::_shadow(QSize card)
{
    if (card == _shadowFor && !_shadowImage.isNull())
        return _shadowImage;
    // A card of 200 by 100 gets an image of 232 by 132.
    const int margin = int(shadowBlur);
    const int width = card.width() + 2 * margin;
    const int height = card.height() + 2 * margin;
    QImage shape(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels until it is filled.
    shape.fill(Qt::transparent);
    {
        // The painter's own scope ends the painting before the pixels are read below.
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(QRectF(margin, margin, card.width(), card.height()), radius, radius);
    }
    std::vector<float> alpha(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
        for (int x = 0; x < width; ++x)
            alpha[size_t(y * width + x)] = float(qAlpha(row[x]));
    }
    // A blur of 16 spreads the edge over about 16 pixels: three boxes of
    // radius 3 give a similar fall-off.
    for (int pass = 0; pass < 3; ++pass) {
        // Three passes of radius 3 spread the edge by at most 9 pixels, which stays inside the
        // margin of 16, so the blur is not cut off.
        boxBlurAlpha(alpha, width, height, 3, true);
        boxBlurAlpha(alpha, width, height, 3, false);
    }
    const QColor tint = companion_colors::color(companion_colors::shadow);
    _shadowImage = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(_shadowImage.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The tint's alpha scales the blurred one: a fully covered pixel of 255 with the
            // shadow's alpha of 0x55 becomes 85. The image format expects premultiplied colours,
            // hence qPremultiply().
            const int a = int(std::lround(alpha[size_t(y * width + x)] * tint.alphaF()));
            row[x] = qPremultiply(qRgba(tint.red(), tint.green(), tint.blue(), std::clamp(a, 0, 255)));
        }
    }
    _shadowFor = card;
    return _shadowImage;
}

void CompanionCardPainter::paint(QPainter& painter, const QRectF& card, CardBorder border)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QImage& shadow = _shadow(card.size().toSize());
    // The image carries its margin on each side, so it starts that much before the card: a card at
    // (14, 90) puts it at (-2, 78), the 4 pixel drop included.
    painter.drawImage(QPointF(card.left() - shadowBlur, card.top() - shadowBlur + shadowOffset), shadow);

    QPen pen(Qt::NoPen);
    switch (border) {
    case CardBorder::red: pen = QPen(companion_colors::color(companion_colors::red), 2.5); break;
    case CardBorder::amber: pen = QPen(companion_colors::color(companion_colors::amber), 1.0); break;
    case CardBorder::quiet: pen = QPen(companion_colors::color(companion_colors::quietBorder), 1.0); break;
    }
    painter.setBrush(companion_colors::color(companion_colors::card));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(card, radius, radius);
    // The border lies inside the card's edge, as a drawn outline would.
    const qreal inset = pen.widthF() / 2;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen);
    // A pen is centred on its path, so the path moves in by half the pen's width. The red pen of
    // 2.5 moves it by 1.25 and takes the corner radius from 14 to 12.75, which keeps the curves
    // parallel.
    painter.drawRoundedRect(card.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
    painter.restore();
}
