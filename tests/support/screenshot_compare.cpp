#include "support/screenshot_compare.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

testing::AssertionResult matchesScreenshot(const QImage& rendered, const QString& name, int tolerance,
                                           double maxOffShare)
{
    const QString reference = QStringLiteral(QUORVEL_SOURCE_DIR "/docs/screens/") + name + QStringLiteral(".png");
    const QImage image = rendered.convertToFormat(QImage::Format_ARGB32);
    if (!QFileInfo::exists(reference)) {
        QDir().mkpath(QFileInfo(reference).path());
        image.save(reference);
        return testing::AssertionFailure() << "no reference yet; wrote " << reference.toStdString()
                                           << " (look at it, then commit it)";
    }
    const QImage expected = QImage(reference).convertToFormat(QImage::Format_ARGB32);
    const QString actualPath = QStringLiteral(QUORVEL_BINARY_DIR "/screens/") + name + QStringLiteral(".actual.png");
    const auto mismatch = [&](const std::string& why) {
        QDir().mkpath(QFileInfo(actualPath).path());
        image.save(actualPath);
        return testing::AssertionFailure() << name.toStdString() << ": " << why << "; rendering saved as "
                                           << actualPath.toStdString();
    };
    if (expected.size() != image.size())
        return mismatch("size " + std::to_string(image.width()) + "x" + std::to_string(image.height()) +
                        " instead of " + std::to_string(expected.width()) + "x" + std::to_string(expected.height()));
    qint64 off = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int worst = std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                                        std::abs(qBlue(a[x]) - qBlue(b[x])), std::abs(qAlpha(a[x]) - qAlpha(b[x]))});
            if (worst > tolerance)
                ++off;
        }
    }
    const double share = double(off) / double(qint64(image.width()) * image.height());
    if (share > maxOffShare)
        return mismatch(std::to_string(off) + " pixels differ (" + std::to_string(share * 100) + " %)");
    return testing::AssertionSuccess();
}
