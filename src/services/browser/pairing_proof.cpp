/*
 * Makes the challenges and proofs of the pairing handshake and checks them. Both proofs hash the
 * same two challenges in the same order under the code as key, and differ only in the label.
 * Nothing is kept between calls, so the caller holds its challenge until the answer comes.
 */
#include "services/browser/pairing_proof.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <array>

namespace {

constexpr int challengeBytes = 32;

QString proof(const char* label, const QString& code, const QString& programChallenge, const QString& addonChallenge)
{
    // Hex challenges hold no space, so the joined text can be split in only one way.
    const QByteArray message = QByteArray(label) + ' ' + programChallenge.toLatin1() + ' ' + addonChallenge.toLatin1();
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(message, code.toUtf8(), QCryptographicHash::Sha256).toHex());
}

}  // namespace

QString newChallenge()
{
    // 32 bytes make 8 words of 4 bytes, and 64 hex characters.
    std::array<quint32, challengeBytes / sizeof(quint32)> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(words.data()), challengeBytes).toHex());
}

bool isChallenge(const QString& text)
{
    if (text.size() != challengeBytes * 2)
        return false;
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

QString addonProof(const QString& code, const QString& programChallenge, const QString& addonChallenge)
{
    return proof("quorvel-addon", code, programChallenge, addonChallenge);
}

QString programProof(const QString& code, const QString& programChallenge, const QString& addonChallenge)
{
    return proof("quorvel-program", code, programChallenge, addonChallenge);
}

bool sameProof(const QString& given, const QString& expected)
{
    if (given.size() != expected.size())
        return false;
    // Differences gather by OR: 'a' against 'c' leaves 2, which no later match clears.
    char16_t difference = 0;
    for (qsizetype i = 0; i < expected.size(); ++i)
        difference |= given.at(i).unicode() ^ expected.at(i).unicode();
    return difference == 0;
}
