/*
 * Checks rendered widgets against stored PNGs pixel by pixel, and makes the pictures to check.
 * renderAt turns a widget into a picture, around can cut a part out of it, and matchesScreenshot
 * judges the result: first whether a reference exists, then the size, then the share of differing
 * pixels. References lie in the source tree and rejected pictures in the build tree, so a mismatch
 * leaves the reference as it was.
 */
#include "support/screenshot_compare.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <cstdlib>

namespace {

QString referencePath(const QString& name)
{
    return QStringLiteral(QUORVEL_SOURCE_DIR "/docs/screens/") + name + QStringLiteral(".png");
}

QString actualPath(const QString& name)
{
    return QStringLiteral(QUORVEL_BINARY_DIR "/screens/") + name + QStringLiteral(".actual.png");
}

// Alpha counts like the colours, and the bound is inclusive: with a tolerance of 32, channel
// values 100 and 132 match, 100 and 133 do not.
bool close(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

} // namespace

::testing::AssertionResult matchesScreenshot(const QImage& image, const QString& name, int tolerance,
                                             double allowedFraction)
{
    // Both pictures are brought to this 32-bit format, because the loop below reads their scan
    // lines as QRgb.
    const QImage actual = image.convertToFormat(QImage::Format_ARGB32);
    const QString reference = referencePath(name);
    if (!QFileInfo::exists(reference)) {
        QDir().mkpath(QFileInfo(reference).absolutePath());
        actual.save(reference);
        return ::testing::AssertionFailure() << "no reference yet: wrote " << reference.toStdString()
                                             << "; look at it, commit it, and run again";
    }
    const QImage expected = QImage(reference).convertToFormat(QImage::Format_ARGB32);
    // Run only when a check fails. The folder is made first, since saving an image does not create
    // one.
    auto keepActual = [&] {
        QDir().mkpath(QFileInfo(actualPath(name)).absolutePath());
        actual.save(actualPath(name));
        return actualPath(name).toStdString();
    };
    // Must come before the pixel loop, which walks both pictures by the width and height of
    // `actual`.
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << name.toStdString() << ": size " << actual.width() << "x"
                                             << actual.height() << " instead of " << expected.width() << "x"
                                             << expected.height() << "; rendered picture in " << keepActual();
    qint64 differing = 0;
    for (int y = 0; y < actual.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        const auto* e = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        for (int x = 0; x < actual.width(); ++x)
            differing += close(a[x], e[x], tolerance) ? 0 : 1;
    }
    // For 1000x800 pixels and an allowed fraction of 0.002, 1600 differing pixels still pass and
    // 1601 fail.
    const double fraction = double(differing) / (qint64(actual.width()) * actual.height());
    if (fraction > allowedFraction)
        return ::testing::AssertionFailure() << name.toStdString() << ": " << differing << " pixels ("
                                             << fraction * 100 << " %) differ; rendered picture in "
                                             << keepActual();
    return ::testing::AssertionSuccess();
}

QImage renderAt(QWidget& widget, QSize size)
{
    widget.resize(size);
    widget.show();
    // Handling events can post new ones, such as layout requests, so one round may not be enough
    // before the grab.
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
    return widget.grab().toImage();
}

QImage around(const QImage& picture, const QWidget& window, const QWidget& part, int margin)
{
    const QRect shown(part.mapTo(&window, QPoint(0, 0)), part.size());
    // Cut to the picture's own area, because copying beyond the edge would add blank pixels: a
    // part at (5, 5) with margin 16 starts at (0, 0), not (-11, -11).
    return picture.copy(shown.adjusted(-margin, -margin, margin, margin) & picture.rect());
}
