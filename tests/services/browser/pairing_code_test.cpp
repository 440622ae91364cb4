#include "services/browser/pairing_code.h"
#include "services/browser/pairing_proof.h"

#include <QSet>

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(PairingCode, IsEightDigitsDrawnEvenly)
{
    constexpr int codes = 2000;
    std::array<int, 10> seen{};
    QSet<QString> distinct;
    for (int i = 0; i < codes; ++i) {
        const QString code = newPairingCode();
        ASSERT_EQ(code.size(), 8);
        for (QChar c : code) {
            ASSERT_TRUE(c >= u'0' && c <= u'9') << code.toStdString();
            ++seen[c.unicode() - u'0'];
        }
        distinct.insert(code);
    }
    EXPECT_GT(distinct.size(), codes - 5) << "codes repeat";
    // 16,000 digits: each expected 1,600 times, with a spread of about 38.
    for (int digit = 0; digit < 10; ++digit) {
        EXPECT_GT(seen[digit], 1400) << digit;
        EXPECT_LT(seen[digit], 1800) << digit;
    }
}

struct ProofCase {
    QString given;
    bool same;
};

TEST(PairingProof, TheTwoProofsDifferAndOnlyTheExactOneMatches)
{
    const QString code = QStringLiteral("12345678");
    const QString program = newChallenge();
    const QString addon = newChallenge();
    ASSERT_TRUE(isChallenge(program));
    EXPECT_NE(program, addon);
    const QString expected = addonProof(code, program, addon);
    EXPECT_EQ(expected.size(), 64);
    EXPECT_NE(expected, programProof(code, program, addon)) << "one side's proof is never the other's";
    EXPECT_NE(expected, addonProof(code, addon, program));
    EXPECT_NE(expected, addonProof(QStringLiteral("12345679"), program, addon));

    QString lastChanged = expected;
    lastChanged.back() = expected.back() == u'0' ? u'1' : u'0';
    const ProofCase cases[] = {
        {expected, true},
        {QString(), false},
        {expected.left(63), false},
        {expected + u'0', false},
        {lastChanged, false},
        {expected.toUpper() == expected ? QStringLiteral("x") : expected.toUpper(), false},
    };
    for (const ProofCase& c : cases)
        EXPECT_EQ(sameProof(c.given, expected), c.same) << c.given.toStdString();
}

// A known answer, so the add-on's WebCrypto and the program agree byte for
// byte: HMAC-SHA256 keyed by "12345678" over "quorvel-addon <a> <b>".
TEST(PairingProof, MatchesTheStandardHmac)
{
    const QString a = QString(64, u'a');
    const QString b = QString(64, u'b');
    EXPECT_EQ(addonProof(QStringLiteral("12345678"), a, b), QStringLiteral("6786943aec563cd5e1d151018c5d188e8935b37b3ccd770cbe104a62e34d1bd5"));
}

TEST(PairingProof, ChallengesAre64LowercaseHexCharacters)
{
    EXPECT_TRUE(isChallenge(QString(64, u'f')));
    EXPECT_FALSE(isChallenge(QString(64, u'F')));
    EXPECT_FALSE(isChallenge(QString(63, u'0')));
    EXPECT_FALSE(isChallenge(QString(65, u'0')));
    EXPECT_FALSE(isChallenge(QString(64, u'g')));
}

}  // namespace
