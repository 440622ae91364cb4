#include "data/session_facts.h"

#include <gtest/gtest.h>

// What the guardian is handed comes back whole, and nothing else is taken
// for it: a guardian holds only what a program of this file sent.
TEST(SessionFacts, TheJsonComesBackWholeAndAnythingElseIsRefused)
{
    SessionFacts facts;
    facts.id = 7;
    facts.startedMs = 1'800'000'000'000;
    facts.deadlineMs = facts.startedMs + 3'000'000;
    facts.plannedMinutes = 50;
    facts.clockMinutes = 25;
    facts.pausedSeconds = 61;
    facts.pauseStartedMs = facts.startedMs + 60'000;
    facts.pauseReason = QStringLiteral("Tea \"now\"\nand then");
    facts.allowedJson = QStringLiteral("{\"app:okular\":\"Okular\"}");
    facts.unlocksUsed = 2;
    facts.context = QStringLiteral("Lineare Algebra – Übung");
    facts.why = QStringLiteral("Friday");
    facts.objectivesJson = QStringLiteral("[\"one\"]");
    const QByteArray json = facts.toJson();
    EXPECT_FALSE(json.contains('\n'));
    EXPECT_EQ(SessionFacts::fromJson(json), facts);

    for (const char* refused : {"", "[]", "{\"id\":7}", "{not json", "null"})
        EXPECT_FALSE(SessionFacts::fromJson(refused)) << refused;
    QByteArray noId = json;
    noId.replace("\"id\":7", "\"id\":0");
    EXPECT_FALSE(SessionFacts::fromJson(noId));
}
