#include "services/phone/phone_link.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

TEST(ShowSessionKey, SplitsOnlyAnEightCharacterKey)
{
    const struct {
        const char* key;
        const char* shown;
    } cases[] = {
        {"ABCD2345", "ABCD-2345"},
        {"", ""},
        {"ABC", "ABC"},
        {"ABCD23456", "ABCD23456"},
        {"ABCD-2345", "ABCD-2345"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(showSessionKey(QString::fromLatin1(c.key)), QString::fromLatin1(c.shown)) << c.key;
}

TEST(MakeSessionKey, DrawsEightCharactersFromTheWholeAlphabet)
{
    const QRegularExpression shape(QStringLiteral("^[ABCDEFGHJKLMNPQRSTUVWXYZ23456789]{8}$"));
    QSet<QString> keys;
    QSet<QChar> seen;
    for (int i = 0; i < 2000; ++i) {
        const QString key = makeSessionKey();
        ASSERT_TRUE(shape.match(key).hasMatch()) << key.toStdString();
        keys.insert(key);
        for (QChar c : key)
            seen.insert(c);
    }
    // 16,000 draws leave no letter of 32 unused unless the draw is broken.
    EXPECT_EQ(seen.size(), 32);
    EXPECT_EQ(keys.size(), 2000);
}
