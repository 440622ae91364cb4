// The session's list travels through its row: saved at lock-in and with the
// heartbeat, counted at stop, and handed back to the guard after a restart.
#include "support/session_fixture.h"

namespace {

TextMap map(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    TextMap out;
    for (const auto& [key, value] : entries)
        out.emplace_back(QString::fromUtf8(key), QString::fromUtf8(value));
    return out;
}

}  // namespace

TEST_F(SessionFixture, TheGuardsListIsStoredInTheRowAndItsPassesCountedAtStop)
{
    session->begin(std::nullopt, 50, {}, QStringLiteral("Chemistry"), QStringLiteral("exam"));
    ASSERT_TRUE(guard.list);
    guard.list->add(WorkItem(ItemKind::app, QStringLiteral("code"), QStringLiteral("Code — notes.md"),
                             QStringLiteral("/usr/bin/Code")));
    // No title: stored under the part of the id after its last ":".
    guard.list->add(WorkItem(ItemKind::video, QStringLiteral("abc123"), QStringLiteral("  ")));
    guard.list->add(WorkItem(ItemKind::site, QStringLiteral("mailto:"), QString()));
    guard.keptReasons = map({{"site:mailto:", "I write to my tutor about the lab report due today"}});
    session->lockIn();

    EXPECT_EQ(column(QStringLiteral("allowed_json")).toString(),
              QStringLiteral(R"({"app:code":"Code — notes.md","video:abc123":"abc123","site:mailto:":""})"));
    EXPECT_EQ(column(QStringLiteral("kept_json")).toString(),
              QStringLiteral(R"({"site:mailto:":"I write to my tutor about the lab report due today"})"));
    EXPECT_EQ(column(QStringLiteral("paths_json")).toString(), QStringLiteral(R"({"app:code":"/usr/bin/code"})"));
    EXPECT_EQ(column(QStringLiteral("unlocks_used")).toInt(), 0);
    EXPECT_EQ(session->unlocksLeft(), 2);

    // A pass granted mid-session reaches the row with the next heartbeat.
    guard.list->grant(WorkItem(ItemKind::site, QStringLiteral("news.example"), QStringLiteral("News")),
                      clock.now().addSecs(600), std::chrono::minutes(10));
    EXPECT_EQ(session->unlocksLeft(), 1);
    tickSeconds(10);
    EXPECT_EQ(column(QStringLiteral("unlocks_used")).toInt(), 1);

    session->stop(false, QStringLiteral("done for today"));
    EXPECT_FALSE(guard.list);
    EXPECT_EQ(column(QStringLiteral("unlocks_used")).toInt(), 1);
    EXPECT_EQ(session->unlocksUsed(), 1);
    EXPECT_EQ(session->unlocksLeft(), 2);
}

TEST_F(SessionFixture, ResumeHandsTheStoredListBackToTheGuard)
{
    struct Case {
        const char* name;
        QString allowedJson, keptJson, pathsJson;
        int unlocksUsed;
        QStringList allowed;
        TextMap titles, paths, kept;
        int expectedUsed;
    } cases[] = {
        {"as stored",
         R"({"app:code":"Code","site:mailto:":"","video:abc123":"Lecture 4"})",
         R"({"site:mailto:":"I write to my tutor about the lab report due today"})",
         R"({"app:code":"/usr/bin/code"})",
         1,
         {"app:code", "site:mailto:", "video:abc123"},
         map({{"app:code", "Code"}, {"site:mailto:", ""}, {"video:abc123", "Lecture 4"}}),
         map({{"app:code", "/usr/bin/code"}}),
         map({{"site:mailto:", "I write to my tutor about the lab report due today"}}),
         1},
        {"damaged",
         R"({"video:abc123": 5, "site:wiki.example": null})",
         "{not json",
         "   ",
         7,
         {"video:abc123", "site:wiki.example"},
         map({{"video:abc123", "5"}, {"site:wiki.example", "null"}}),
         {},
         {},
         2},
        {"empty", "", "[1,2]", R"(["app:code"])", -1, {}, {}, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lockIn(50);
        store.saveWorkspace(*session->sessionId(), c.allowedJson, c.keptJson, c.pathsJson, c.unlocksUsed);
        session->dispose();
        const auto row = store.liveSession();
        ASSERT_TRUE(row);
        session = makeSession();
        session->resume(*row);

        EXPECT_EQ(guard.calls.last(), QStringLiteral("resumeLocked:Chemistry"));
        ASSERT_TRUE(guard.list);
        EXPECT_EQ(guard.list->allowed(), c.allowed);
        EXPECT_EQ(guard.list->allowedTitles(), c.titles);
        EXPECT_EQ(guard.list->paths(), c.paths);
        EXPECT_EQ(guard.list->unlocksUsed(), c.expectedUsed);
        EXPECT_EQ(guard.keptReasons, c.kept);
        session->stop(false);
        session->reset();
    }
}
