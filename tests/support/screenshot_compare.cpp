#include "support/screenshot_compare.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

namespace {

QString referencePath(const QString& name)
{
    return QStringLiteral(QUORVEL_SOURCE_DIR "/docs/screens/") + name + QStringLiteral(".png");
}

QString renderedPath(const QString& name)
{
    return QStringLiteral(QUORVEL_BINARY_DIR "/screens/") + name + QStringLiteral(".png");
}

int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

} // namespace

::testing::AssertionResult matchesScreenshot(const QImage& actual, const QString& name, int tolerance,
                                            double allowedShare)
{
    const QImage rendered = actual.convertToFormat(QImage::Format_ARGB32);
    QDir().mkpath(QFileInfo(renderedPath(name)).absolutePath());
    rendered.save(renderedPath(name));

    const QString reference = referencePath(name);
    if (!QFileInfo::exists(reference)) {
        QDir().mkpath(QFileInfo(reference).absolutePath());
        rendered.save(reference);
        return ::testing::AssertionFailure() << "no reference yet; wrote " << reference.toStdString()
                                             << ": look at it, then commit it";
    }
    const QImage expected = QImage(reference).convertToFormat(QImage::Format_ARGB32);
    if (expected.size() != rendered.size()) {
        return ::testing::AssertionFailure()
               << name.toStdString() << " is " << rendered.width() << "x" << rendered.height()
               << ", the reference " << expected.width() << "x" << expected.height();
    }
    qint64 differing = 0;
    int worst = 0;
    for (int y = 0; y < rendered.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(rendered.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        for (int x = 0; x < rendered.width(); ++x) {
            const int distance = channelDistance(a[x], b[x]);
            worst = std::max(worst, distance);
            if (distance > tolerance)
                ++differing;
        }
    }
    const double share = double(differing) / double(qint64(rendered.width()) * rendered.height());
    if (share > allowedShare) {
        return ::testing::AssertionFailure()
               << name.toStdString() << ": " << differing << " pixels (" << share * 100
               << " %) differ by more than " << tolerance << " (worst " << worst << "); rendered to "
               << renderedPath(name).toStdString();
    }
    return ::testing::AssertionSuccess();
}
