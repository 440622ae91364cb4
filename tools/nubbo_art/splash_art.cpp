// Draws the two splash pictures, "agent_art.png" and "agent_art_santa.png", from
// the figure's own shapes. Nubbo stands turned a little to its left, so its near
// eye is wide and its far eye narrow; both eyes are drawn exactly into the ovals
// the splash's eyelids close over.
//   nubbo_splash_art <assets folder>
#include "features/agent/agent_shapes.h"
#include "features/agent/agent_view.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

using namespace agent_shapes;

constexpr int side = 520;
// The figure's width as a share of the picture: eyes of this figure would be about
// as large as the ovals are on average.
constexpr qreal figureShare = 0.68;
// A pale round ground behind the figure keeps its dark limbs readable on a dark theme.
constexpr QRgb groundFill = 0xFFF4F1EA;

QImage blankPicture()
{
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    return picture;
}

// True when nothing drawn on `layer` reaches into an eye oval, where the lids
// would paint over it.
bool clearOfEyes(const QImage& layer, const std::array<QRectF, 2>& ovals)
{
    for (const QRectF& oval : ovals) {
        const QRect box = oval.toAlignedRect().intersected(layer.rect());
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QPointF d = QPointF(x + 0.5, y + 0.5) - oval.center();
                const qreal nx = d.x() / (oval.width() / 2);
                const qreal ny = d.y() / (oval.height() / 2);
                if (nx * nx + ny * ny <= 1 && qAlpha(layer.pixel(x, y)) > 0)
                    return false;
            }
    }
    return true;
}

// The hat as low as it goes without its brim reaching into an eye; none when even
// the highest place touches one.
QImage hatLayer(const std::array<QRectF, 2>& ovals, qreal figure)
{
    const qreal tilt = eyeLineAngle(ovals[0].center(), ovals[1].center()) - 0.1;
    const qreal x = (ovals[0].center().x() + ovals[1].center().x()) / 2 - 0.02 * side;
    QImage resting;
    for (qreal y = 0.15 * side; y < ovals[0].top(); y += 0.5) {
        QImage layer = blankPicture();
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::Antialiasing);
        paintHat(painter, QPointF(x, y), tilt, figure);
        painter.end();
        if (!clearOfEyes(layer, ovals))
            break;
        resting = layer;
    }
    return resting;
}

QImage draw(bool santa)
{
    QImage picture = blankPicture();
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(groundFill));
    painter.drawEllipse(QPointF(0.5 * side, 0.53 * side), 0.45 * side, 0.45 * side);

    const auto ovals = EyelidPainter::eyeOvals(side);
    const QPointF between = (ovals[0].center() + ovals[1].center()) / 2;
    const qreal figure = figureShare * side;
    const QSizeF canvas(figure, figure);

    // The body's top point, which sits between the figure's eyes, goes between the ovals.
    painter.save();
    painter.translate(between - QPointF(0.5 * figure, 0.27 * figure));
    paintShadow(painter, canvas);
    const QColor limbs = QColor::fromRgba(limbsLight);
    paintLegs(painter, canvas, limbs);
    paintArms(painter, canvas, limbs);
    paintBody(painter, canvas);
    painter.restore();

    paintEye(painter, ovals[0], Eye::left, AgentMood::greeting, figure);
    paintEye(painter, ovals[1], Eye::right, AgentMood::greeting, figure);
    if (santa) {
        const QImage hat = hatLayer(ovals, figure);
        if (hat.isNull())
            return {};
        painter.drawImage(0, 0, hat);
    }
    painter.end();
    return picture;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <assets folder>\n", argv[0]);
        return 2;
    }
    const QDir assets(QString::fromLocal8Bit(argv[1]));
    for (const auto& [santa, name] : {std::pair{false, "agent_art.png"}, std::pair{true, "agent_art_santa.png"}}) {
        const QString path = assets.filePath(QString::fromLatin1(name));
        const QImage picture = draw(santa);
        if (picture.isNull() || !picture.save(path)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
