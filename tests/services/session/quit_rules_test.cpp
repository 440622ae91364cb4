#include "services/session/quit_rules.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace std::chrono;

TEST(QuitRules, HalfOfTheTimeLeft)
{
    const std::pair<int, int> cases[] = {
        {30 * 60, 15 * 60}, {100, 60}, {89, 60}, {61, 60}, {60, 60}, {45, 45}, {121, 61}, {0, 0},
    };
    for (auto [leftSeconds, halfSeconds] : cases)
        EXPECT_EQ(halfOf(seconds(leftSeconds)), seconds(halfSeconds)) << leftSeconds;
}

TEST(QuitRules, WordsAreRunsBetweenWhiteSpace)
{
    QString twentyFive;
    for (int i = 0; i < 25; ++i)
        twentyFive += QStringLiteral("word") + (i % 3 == 0 ? QStringLiteral("  \n\t ") : QStringLiteral(" "));
    const std::pair<QString, int> cases[] = {
        {QString(), 0}, {QStringLiteral("   "), 0}, {QStringLiteral(" tired "), 1},
        {QStringLiteral("I lost\nthe thread"), 4}, {twentyFive, 25},
    };
    for (const auto& [text, count] : cases)
        EXPECT_EQ(wordsIn(text), count) << text.toStdString();
}

TEST(QuitRules, WordsAreSeparatedByAnyUnicodeSpace)
{
    // No-break, ideographic, em and narrow no-break spaces, as some keyboards
    // and pasted text give them; 25 such words reach the gate's count.
    const QString spaces[] = {QStringLiteral("\u00A0"), QStringLiteral("\u3000"), QStringLiteral("\u2003"),
                              QStringLiteral("\u202F")};
    for (const QString& space : spaces) {
        QStringList words;
        for (int i = 0; i < 25; ++i)
            words << QStringLiteral("word");
        EXPECT_EQ(wordsIn(space + words.join(space) + space), 25) << int(space.at(0).unicode());
        EXPECT_EQ(wordsIn(QStringLiteral("lost") + space + space + QStringLiteral("the\u00A0thread")), 3)
            << int(space.at(0).unicode());
    }
    EXPECT_EQ(wordsIn(QStringLiteral("\u3000\u00A0")), 0);
}
