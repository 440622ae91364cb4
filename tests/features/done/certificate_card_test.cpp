#include "features/done/certificate_card.h"

#include "core/clock.h"
#include "features/theme/app_theme.h"

#include "support/screenshot_compare.h"

#include <QApplication>
#include <QPainter>

#include <gtest/gtest.h>

#include <climits>

namespace {

// The card's colours, written out here rather than taken from the code under test.
constexpr QRgb background = 0xFF14181C;
// Amber #E5A524 at 55 % over the background.
const QColor border(135, 102, 32);

const ManualClock offSeason(QDateTime(QDate(2027, 3, 5), QTime(18, 40)));

Certificate signedDay(int minutes = 200, int sessions = 3)
{
    return Certificate{.date = QDateTime(QDate(2027, 3, 5), QTime(18, 40)),
                       .anchorMinutes = 180,
                       .minutes = minutes,
                       .sessions = sessions,
                       .lastWhat = QStringLiteral("Linear algebra")};
}

bool near(QRgb pixel, const QColor& expected, int tolerance = 3)
{
    return qAlpha(pixel) == 255 && std::abs(qRed(pixel) - expected.red()) <= tolerance &&
           std::abs(qGreen(pixel) - expected.green()) <= tolerance &&
           std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

// Pixels in the rectangle that are not the card's plain ground.
int inkIn(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != background)
                ++count;
    return count;
}

// Bright, nearly grey pixels: the cream of the big hours figure.
int creamIn(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.lightness() > 120 && pixel.hslSaturation() < 60)
                ++count;
        }
    }
    return count;
}

} // namespace

TEST(CertificateCard, IsASquareOfFixedColoursWithRoundedTransparentCorners)
{
    const QImage image = renderCertificateCard(signedDay(), offSeason);
    ASSERT_EQ(image.size(), QSize(360, 360));
    EXPECT_EQ(image.devicePixelRatio(), 1.0);

    for (const QPoint corner : {QPoint(0, 0), QPoint(359, 0), QPoint(0, 359), QPoint(359, 359), QPoint(3, 3),
                                QPoint(356, 356)})
        EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();

    // The ground between the border and the margin, on all four sides.
    for (const QPoint ground : {QPoint(10, 180), QPoint(349, 180), QPoint(180, 6), QPoint(40, 352)})
        EXPECT_EQ(image.pixel(ground), background) << ground.x() << "," << ground.y();

    // The 2-pixel border along each straight edge.
    for (const QPoint edge : {QPoint(0, 180), QPoint(1, 180), QPoint(358, 180), QPoint(180, 0), QPoint(180, 359)})
        EXPECT_TRUE(near(image.pixel(edge), border)) << edge.x() << "," << edge.y() << " is "
                                                      << image.pixelColor(edge).name().toStdString();
    EXPECT_EQ(image.pixel(2, 180), background);
}

TEST(CertificateCard, TheBigHoursFigureSitsBelowNubbo)
{
    // Nubbo ends at about 190 and the block starts a little below it.
    const QRect hoursBand(26, 205, 308, 60);
    const QImage image = renderCertificateCard(signedDay(), offSeason);
    EXPECT_GT(creamIn(image, hoursBand), 150);

    // Ten hours draw more figure than one.
    EXPECT_GT(creamIn(renderCertificateCard(signedDay(10 * 60 + 45), offSeason), hoursBand),
              creamIn(renderCertificateCard(signedDay(60), offSeason), hoursBand));
}

TEST(CertificateCard, LooksTheSameInBothThemes)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    AppTheme::light().apply(*app);
    const QImage light = renderCertificateCard(signedDay(), offSeason);
    AppTheme::dark().apply(*app);
    const QImage dark = renderCertificateCard(signedDay(), offSeason);
    EXPECT_EQ(light, dark);
}

TEST(CertificateCard, TheWidgetPaintsWhatIsSaved)
{
    CertificateCard card(signedDay(), offSeason);
    ASSERT_EQ(card.size(), QSize(360, 360));
    QImage onScreen(360, 360, QImage::Format_ARGB32_Premultiplied);
    onScreen.fill(Qt::transparent);
    card.render(&onScreen, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(onScreen, card.toImage());
    EXPECT_FALSE(card.accessibleDescription().isEmpty());
}

TEST(CertificateCard, MatchesItsReferencePicture)
{
    EXPECT_TRUE(matchesScreenshot(renderCertificateCard(signedDay(), offSeason), QStringLiteral("certificate_card")));
}

TEST(CertificateCard, EveryTextStaysInsideTheCard)
{
    struct Case {
        const char* what;
        Certificate certificate;
    };
    Certificate rightToLeft = signedDay();
    rightToLeft.lastWhat = QStringLiteral("الجبر الخطي");
    Certificate longSubject = signedDay();
    longSubject.lastWhat = QString(10000, QLatin1Char('x'));
    const Case cases[] = {
        {"12 h", signedDay(12 * 60)},
        {"59 min", signedDay(59)},
        {"one session", signedDay(200, 1)},
        {"twelve sessions", signedDay(200, 12)},
        {"hours too wide to fit", signedDay(INT_MAX, INT_MAX)},
        {"a right-to-left subject", rightToLeft},
        {"a subject of 10,000 characters", longSubject},
    };
    // The side margins below Nubbo, where only the ground may show.
    const QRect leftMargin(3, 195, 22, 150);
    const QRect rightMargin(335, 195, 22, 150);
    for (const Case& c : cases) {
        const QImage image = renderCertificateCard(c.certificate, offSeason);
        EXPECT_EQ(inkIn(image, leftMargin), 0) << c.what;
        EXPECT_EQ(inkIn(image, rightMargin), 0) << c.what;
        // The signature still has its place at the foot, under the figure.
        EXPECT_GT(inkIn(image, QRect(26, 328, 308, 16)), 0) << c.what;
        EXPECT_GT(creamIn(image, QRect(26, 200, 308, 80)), 30) << c.what;
    }
}
