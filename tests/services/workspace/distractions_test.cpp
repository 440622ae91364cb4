#include "services/workspace/distractions.h"

#include <gtest/gtest.h>

namespace {

TEST(DistractionSets, HaveTheirFixedSizes)
{
    EXPECT_EQ(distractingHosts().size(), 43);
    EXPECT_EQ(QSet<QString>(distractingHosts().cbegin(), distractingHosts().cend()).size(), 43);
    EXPECT_EQ(distractingApps().size(), 80);
    EXPECT_EQ(titleDistractions().size(), 18u);
    EXPECT_EQ(privateMarkers().size(), 5);
    EXPECT_EQ(stopWords().size(), 23);
    // Everything is stored in the form it is compared in.
    for (const QString& host : distractingHosts())
        EXPECT_EQ(host, host.toLower());
    for (const QString& name : distractingApps())
        EXPECT_EQ(name, name.toLower());
}

TEST(IsDistractingHost, ListedHostsAndTheirSubdomainsButNotGluedNames)
{
    const std::pair<const char*, bool> cases[] = {
        {"youtube.com", true},
        {"YouTube.COM", true},
        {"gaming.youtube.com", true},
        {"old.reddit.com", true},
        {"x.com", true},
        {"web.whatsapp.com", true},
        {"chess.com", true},
        {"lichess.org", true},
        {"notyoutube.com", false},
        {"myreddit.com", false},
        {"box.com", false},  // ends with "x.com", glued
        {"unpoki.com", false},
        {"youtube.com.evil.example", false},
        {"www-youtube-com.translate.goog", true},
        {"old-reddit-com.proxy.example", true},
        {"en.wikipedia.org", false},
        {"", false},
    };
    for (const auto& [host, distracting] : cases)
        EXPECT_EQ(isDistractingHost(QString::fromUtf8(host)), distracting) << host;
}

TEST(IsDistractingApp, ExactNamesOnly)
{
    const std::pair<const char*, bool> cases[] = {
        {"discord", true},      {"Discord", true}, {"battle.net", true}, {"gog galaxy", true},
        {"discord~abc", false}, {"steamy", false}, {"code", false},      {"", false},
    };
    for (const auto& [name, distracting] : cases)
        EXPECT_EQ(isDistractingApp(QString::fromUtf8(name)), distracting) << name;
}

TEST(DistractionInTitle, FirstOccurrenceMustStandAlone)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Redditors explain", nullptr},
        {"Reddit - Dive into anything", "Reddit"},
        {"r/redditdev on Reddit", nullptr},            // only the first, glued occurrence counts
        {"Lofi beats - Spotify | YouTube", "YouTube"},  // table order, not position
        {"YouTube", "YouTube"},
        {"Play Chess Online - Chess.com", "Chess.com"},
        {"chess.community forum", nullptr},
        {"Watching Disney+ tonight", "Disney+"},
        {"Amazon PRIME VIDEO: Films", "Prime Video"},
        {"my_twitch_clips", "Twitch"},  // "_" is neither letter nor digit
        {"twitch2 stream", nullptr},
        {"Über·Instagram", "Instagram"},
        {"", nullptr},
    };
    for (const auto& [title, name] : cases) {
        const std::optional<QString> found = distractionInTitle(QString::fromUtf8(title));
        if (name)
            EXPECT_EQ(found, QString::fromUtf8(name)) << title;
        else
            EXPECT_FALSE(found) << title << " -> " << found->toStdString();
    }
}

TEST(IsPrivateWindow, AnyMarkerAnywhere)
{
    const std::pair<const char*, bool> cases[] = {
        {"Meeting notes (Private)", true},
        {"Notes - Mozilla Firefox Private Browsing", true},
        {"New Incognito Tab - Chromium", true},
        {"Start - InPrivate - Microsoft Edge", true},
        {"Tab (2 private)", true},
        {"My private notes", false},
        {"Notes (privately)", false},
        {"", false},
    };
    for (const auto& [title, isPrivate] : cases)
        EXPECT_EQ(isPrivateWindow(QString::fromUtf8(title)), isPrivate) << title;
}

TEST(MeaningfulWords, LongAsciiWordsWithoutStopWords)
{
    const std::pair<const char*, QSet<QString>> cases[] = {
        {"Learning Linear Algebra: Chapter 4 notes", {"linear", "algebra"}},
        {"Rust ownership, RUST ownership!", {"rust", "ownership"}},
        {"Über-Mathe 2024 e-mail", {"mathe", "2024", "mail"}},
        {"the a an of", {}},
        {"", {}},
    };
    for (const auto& [text, words] : cases)
        EXPECT_EQ(meaningfulWords(QString::fromUtf8(text)), words) << text;
}

TEST(ReasonIsGoodEnough, EightRealWordsSixDifferent)
{
    const std::pair<const char*, bool> cases[] = {
        {"I need this site for my project research today", true},
        {"  I need this site\tfor my\nproject research today  ", true},
        {"site site site site site site site site", false},
        {"a b c d e f g h i", false},
        {"page 12 of 30", false},
        {"need site for my project research today", false},    // seven
        {"need site for my project need site for", false},     // five different
        {"need site for my project research need site", true},  // six different
        {"NEED Site for MY project RESEARCH today, x2 ok", true},
        {"", false},
        {"     ", false},
    };
    for (const auto& [reason, good] : cases)
        EXPECT_EQ(reasonIsGoodEnough(QString::fromUtf8(reason)), good) << reason;
}

}  // namespace
