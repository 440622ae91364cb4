/*
 * Draws the certificate as a fixed square and serves that one drawing to both the widget and the
 * saved picture. paintCertificateCard measures the texts first, scales the block of figures to the
 * room left between the title, the agent and the signature, then paints from top to bottom with
 * equal gaps. The widget keeps the certificate and a reference to the clock, and passes both on
 * for each painting.
 */
#include "features/done/certificate_card.h"

#include "data/journal.h"
#include "features/agent/agent_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr qreal cornerRadius = 18;
constexpr qreal borderWidth = 2;
// The margins leave 360 - 2 * 26 = 308 pixels of width and 360 - 18 - 14 = 328 of height for the
// content.
constexpr qreal marginSide = 26;
constexpr qreal marginTop = 18;
constexpr qreal marginBottom = 14;
constexpr qreal figureSide = 132;
constexpr qreal hoursLineHeight = 54;        // size 54 at line height 1.0
// The text is 12 pixels high, so its line box is 16.2.
constexpr qreal anchorLineHeight = 12 * 1.35;
constexpr qreal gapBelowHours = 6;
constexpr qreal gapBelowAnchor = 2;

// The opacity replaces any alpha held in rgb: amber at 0.55 keeps its hue and loses its full 0xFF
// alpha.
QColor colour(QRgb rgb, qreal opacity = 1.0)
{
    QColor out = QColor::fromRgba(rgb);
    out.setAlphaF(float(opacity));
    return out;
}

// Sizes are in pixels, not points, so the text keeps its proportion to the 360-pixel card whatever
// the screen's resolution.
QFont cardFont(int pixels, QFont::Weight weight, qreal letterSpacing = 0)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    if (letterSpacing > 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

// One line of the card: its text, font and colour, and the height of its line box.
struct CardLine {
    QString text;
    QFont font;
    QColor colour;
    qreal lineHeight;

    qreal width() const { return QFontMetricsF(font).horizontalAdvance(text); }
    void paint(QPainter& painter, const QRectF& box) const
    {
        painter.setFont(font);
        painter.setPen(colour);
        // A glyph may reach past its line box, as the hours do if the font is taller than 54; it
        // then spills over evenly instead of being cut.
        painter.drawText(box, Qt::AlignCenter | Qt::TextDontClip, text);
    }
};

CardLine singleLine(const QString& text, const QFont& font, const QColor& colour)
{
    return {text, font, colour, QFontMetricsF(font).height()};
}

// One session gives "1 session · " and three give "3 sessions · ", each followed by the day.
QString sessionsAndDay(const Certificate& certificate)
{
    return QString::number(certificate.sessions) + QStringLiteral(" session") +
           (certificate.sessions == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" · ") +
           dayText(certificate.date);
}

// Hours, the anchor and the day, drawn as one block so that it can shrink as
// a whole when a long text would not fit the card.
struct FigureBlock {
    CardLine hours;
    CardLine anchor;
    CardLine day;

    qreal naturalWidth() const { return std::max({hours.width(), anchor.width(), day.width()}); }
    // The fixed parts come to 54 + 6 + 16.2 + 2 = 78.2; the day adds the height of its own font.
    qreal naturalHeight() const
    {
        return hours.lineHeight + gapBelowHours + anchor.lineHeight + gapBelowAnchor + day.lineHeight;
    }
    // Drawn at its natural size centred on `centreX`, from `top`, scaled by `scale` about that point.
    void paint(QPainter& painter, qreal centreX, qreal top, qreal scale) const
    {
        painter.save();
        // Moving before scaling puts the origin at the block's top centre, which then stays put
        // while the block shrinks around it.
        painter.translate(centreX, top);
        painter.scale(scale, scale);
        const qreal width = naturalWidth();
        qreal y = 0;
        // Every line gets the width of the widest one, starting half of it left of the origin, so
        // all three share one centre.
        hours.paint(painter, QRectF(-width / 2, y, width, hours.lineHeight));
        y += hours.lineHeight + gapBelowHours;
        anchor.paint(painter, QRectF(-width / 2, y, width, anchor.lineHeight));
        y += anchor.lineHeight + gapBelowAnchor;
        day.paint(painter, QRectF(-width / 2, y, width, day.lineHeight));
        painter.restore();
    }
};

} // namespace

void paintCertificateCard(QPainter& painter, const Certificate& certificate, const Clock& clock)
{
    using namespace certificate_colors;
    const QRectF card(QPointF(0, 0), QSizeF(certificateCardSize));

    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(card, cornerRadius, cornerRadius);
    painter.fillPath(shape, colour(background));
    // The border lies inside the card's edge, as the card's own outline.
    const qreal inset = borderWidth / 2;
    painter.setPen(QPen(colour(amber, borderOpacity), borderWidth));
    painter.setBrush(Qt::NoBrush);
    // A pen of width 2 reaches 1 pixel to either side of its path. Moving the path in by 1 keeps
    // the stroke within the card, and the radius of 17 keeps its curve parallel to the edge.
    painter.drawRoundedRect(card.adjusted(inset, inset, -inset, -inset), cornerRadius - inset, cornerRadius - inset);

    const QRectF content = card.adjusted(marginSide, marginTop, -marginSide, -marginBottom);
    const CardLine title =
        singleLine(QStringLiteral("CERTIFICATE OF FOCUS"), cardFont(12, QFont::DemiBold, 3.2), colour(amber));
    const CardLine signature = singleLine(QStringLiteral("signed, Nubbo   ·   Quorvel"),
                                          cardFont(11, QFont::Normal, 1.1), colour(amber, 0.8));
    const FigureBlock block{
        {hoursText(certificate.minutes), cardFont(54, QFont::ExtraLight), colour(cream), hoursLineHeight},
        {QStringLiteral("of focus work, and the anchor was ") + hoursText(certificate.anchorMinutes),
         cardFont(12, QFont::Normal), colour(cream, 0.72), anchorLineHeight},
        singleLine(sessionsAndDay(certificate), cardFont(11, QFont::Normal), colour(cream, 0.45)),
    };

    // The block gets what the title, Nubbo and the signature leave, and
    // shrinks (never grows) to fit it.
    const qreal fixedHeights = title.lineHeight + figureSide + signature.lineHeight;
    // At least 1 pixel, so tall fonts cannot make the scale zero or negative.
    const qreal roomForBlock = std::max<qreal>(content.height() - fixedHeights, 1);
    // The tighter direction decides: a block 385 wide gets 308 / 385 = 0.8 if its height allows
    // that much. The limit of 1 keeps short texts at their natural size.
    const qreal scale = std::min({1.0, content.width() / std::max<qreal>(block.naturalWidth(), 1),
                                  roomForBlock / block.naturalHeight()});
    const qreal blockHeight = block.naturalHeight() * scale;
    // What is left is shared by three gaps: 30 spare pixels give 10 above the agent, above the
    // block and above the signature. When the height limits the scale, nothing is left and the
    // gaps are zero.
    const qreal gap = std::max<qreal>(0, (content.height() - fixedHeights - blockHeight) / 3);

    qreal y = content.top();
    title.paint(painter, QRectF(content.left(), y, content.width(), title.lineHeight));
    y += title.lineHeight + gap;

    painter.save();
    // The figure is 132 wide around the centre at 180, so its left edge lies at 114.
    painter.translate(content.center().x() - figureSide / 2, y);
    // The ground is dark whatever the theme, so the limbs take their light colour.
    AgentPainter(AgentMood::proud, true, clock).paint(painter, QSizeF(figureSide, figureSide));
    painter.restore();
    y += figureSide + gap;

    block.paint(painter, content.center().x(), y, scale);
    y += blockHeight + gap;

    // The gaps have used up the spare height, so the signature normally ends on the bottom margin.
    signature.paint(painter, QRectF(content.left(), y, content.width(), signature.lineHeight));
    painter.restore();
}

QImage renderCertificateCard(const Certificate& certificate, const Clock& clock)
{
    QImage image(certificateCardSize, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1);
    // A new QImage holds undefined pixels, and the painting leaves the corners untouched, so they
    // have to be cleared here.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintCertificateCard(painter, certificate, clock);
    return image;
}

CertificateCard::CertificateCard(Certificate certificate, const Clock& clock, QWidget* parent)
    : QWidget(parent), _certificate(std::move(certificate)), _clock(clock)
{
    setObjectName(QStringLiteral("certificateCard"));
    setFixedSize(certificateCardSize);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QStringLiteral("Certificate of focus"));
    // The words exist only as painting, so a screen reader depends on this text. It reads
    // _certificate because the parameter has been moved from by now.
    setAccessibleDescription(hoursText(_certificate.minutes) + QStringLiteral(" of focus work, and the anchor was ") +
                             hoursText(_certificate.anchorMinutes) + QStringLiteral(". ") +
                             sessionsAndDay(_certificate) + QStringLiteral(". Signed, Nubbo."));
}

// Paints afresh instead of grabbing the widget, so the picture depends neither on the screen's
// pixel ratio nor on the card being visible.
QImage CertificateCard::toImage() const
{
    return renderCertificateCard(_certificate, _clock);
}

void CertificateCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintCertificateCard(painter, _certificate, _clock);
}
