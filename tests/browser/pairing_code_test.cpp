#include "services/browser/pairing_code.h"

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
    // Among 100,000,000 possible codes, 2,000 draws give about 0.02 repeated pairs on average. Up
    // to four repeats still pass.
    EXPECT_GT(distinct.size(), codes - 5) << "codes repeat";
    // 16,000 digits: each expected 1,600 times, with a spread of about 38.
    for (int digit = 0; digit < 10; ++digit) {
        // The bounds lie 200 from the mean, over five times the spread, so chance alone hardly
        // ever fails this.
        EXPECT_GT(seen[digit], 1400) << digit;
        EXPECT_LT(seen[digit], 1800) << digit;
    }
}

struct CodeCase {
    std::optional<QString> given;
    QString expected;
    bool same;
};

TEST(PairingCode, SameCodeNeedsEveryUnitEqual)
{
    const CodeCase cases[] = {
        {QStringLiteral("12345678"), QStringLiteral("12345678"), true},
        {std::nullopt, QStringLiteral("12345678"), false},
        {QString(), QStringLiteral("12345678"), false},
        {QStringLiteral("1234567"), QStringLiteral("12345678"), false},
        {QStringLiteral("123456789"), QStringLiteral("12345678"), false},
        {QStringLiteral("02345678"), QStringLiteral("12345678"), false},
        {QStringLiteral("12345670"), QStringLiteral("12345678"), false},
        // U+0031 and U+0131 differ only in the high byte.
        {QStringLiteral("\u0131""2345678"), QStringLiteral("12345678"), false},
    };
    for (const CodeCase& c : cases)
        EXPECT_EQ(sameCode(c.given, c.expected), c.same) << c.given.value_or(QStringLiteral("(none)")).toStdString();
}

}  // namespace
