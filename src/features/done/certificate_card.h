#pragma once

#include "core/clock.h"
#include "data/certificate.h"

#include <QImage>
#include <QSize>
#include <QWidget>

class QPainter;

// The card is dark artwork with its own fixed colours: it looks the same in
// the light and the dark theme, on screen and in the saved picture.
namespace certificate_colors {
inline constexpr QRgb background = 0xFF14181C;
inline constexpr QRgb amber = 0xFFE5A524;
inline constexpr QRgb cream = 0xFFF2EFE6;
inline constexpr qreal borderOpacity = 0.55;
} // namespace certificate_colors

inline constexpr QSize certificateCardSize{360, 360};

// Paints the whole card with its top-left corner at the painter's origin.
// Outside the rounded corners nothing is painted. `clock` decides only
// whether Nubbo wears the holiday hat.
void paintCertificateCard(QPainter& painter, const Certificate& certificate,
                          const Clock& clock = SystemClock::instance());

// The card as a picture of exactly 360 × 360 pixels (pixel ratio 1), with a
// transparent ground outside the corners.
QImage renderCertificateCard(const Certificate& certificate, const Clock& clock = SystemClock::instance());

// The signed day on the done screen. The clock must outlive the card.
class CertificateCard : public QWidget {
    Q_OBJECT
public:
    explicit CertificateCard(Certificate certificate, const Clock& clock = SystemClock::instance(),
                             QWidget* parent = nullptr);

    const Certificate& certificate() const { return _certificate; }
    // The same painting as on screen, at pixel ratio 1.
    QImage toImage() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Certificate _certificate;
    const Clock& _clock;
};
