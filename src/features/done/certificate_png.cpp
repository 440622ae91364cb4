/*
 * Turns the card into PNG bytes in memory, makes the folder if needed and writes the bytes through
 * a QSaveFile. Encoding comes first, so a picture that cannot be made leaves the disk untouched.
 */
#include "features/done/certificate_png.h"

#include "core/log.h"
#include "features/done/certificate_card.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

void logFailure(const QString& path, const QString& why)
{
    logLine(QStringLiteral("[Certificate] could not write ") + QDir::toNativeSeparators(path) + QStringLiteral(": ") +
            why);
}

} // namespace

std::optional<QString> saveCertificatePng(const CertificateCard* card, const QString& folder,
                                          const Certificate& certificate)
{
    if (!card)
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!card->toImage().save(&buffer, "PNG") || bytes.isEmpty())
        return std::nullopt;

    const QDir certificates(QDir(folder).filePath(QStringLiteral("certificates")));
    const QString path = certificates.filePath(certificate.slug() + QStringLiteral(".png"));
    if (!QDir().mkpath(certificates.path())) {
        logFailure(path, QStringLiteral("the folder cannot be made"));
        return std::nullopt;
    }
    // Written beside the old picture and renamed over it, so a failure never
    // leaves half a picture under the day's name.
    QSaveFile file(path);
    // The order matters: commit() is reached only after every byte was accepted, and it alone puts
    // the new picture in the old one's place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        // The error text is read before cancelWriting(), while it still describes the step that
        // failed.
        logFailure(path, file.errorString());
        file.cancelWriting();
        return std::nullopt;
    }
    // Made absolute because the folder may have been given as a relative path.
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}
