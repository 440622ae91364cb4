#include "services/browser/addon_identity.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

QJsonObject manifest() {
    QFile file(QStringLiteral(QUORVEL_SOURCE_DIR "/extension/manifest.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Chromium's own derivation: SHA-256 of the DER public key, the first 16
// bytes written as hex with 0–f spelled a–p.
QString chromiumIdOf(const QByteArray& publicKey) {
    const QByteArray hex = QCryptographicHash::hash(publicKey, QCryptographicHash::Sha256).toHex().left(32);
    QString id;
    for (const char digit : hex) {
        id += QChar('a' + QByteArray(1, digit).toInt(nullptr, 16));
    }
    return id;
}

} // namespace

TEST(AddonIdentity, ChromiumIdIsTheOneTheManifestKeyGives) {
    const QByteArray key = QByteArray::fromBase64(manifest().value(QStringLiteral("key")).toString().toLatin1());
    ASSERT_FALSE(key.isEmpty());
    EXPECT_EQ(chromiumIdOf(key), QString(AddonIdentity::chromiumId));
}

TEST(AddonIdentity, GeckoIdIsTheOneTheManifestNames) {
    const QJsonObject gecko = manifest()
                                  .value(QStringLiteral("browser_specific_settings"))
                                  .toObject()
                                  .value(QStringLiteral("gecko"))
                                  .toObject();
    EXPECT_EQ(gecko.value(QStringLiteral("id")).toString(), QString(AddonIdentity::geckoId));
}
