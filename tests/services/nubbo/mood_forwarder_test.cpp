// Nubbo's mood reaches the phone link while a session gets ready or runs.
#include "support/nubbo_world.h"

#include "services/nubbo/mood_forwarder.h"

#include <gtest/gtest.h>

TEST(MoodForwarder, SendsTheMoodOnlyWhileGettingReadyOrLocked)
{
    NubboWorld world;
    QStringList sent;
    auto forwarder =
        std::make_unique<MoodForwarder>(world.session, world.memory, [&](const QString& mood) { sent << mood; });
    world.session.cancel();  // a notification in setup
    EXPECT_TRUE(sent.isEmpty());

    world.begin();
    EXPECT_EQ(sent, QStringList{QStringLiteral("gettingReady")});
    world.session.lockIn();
    world.session.phoneSeen();
    world.session.phoneGone();
    world.memory.sawIntruder(QStringLiteral("YouTube"));
    world.tickSeconds(1);
    world.memory.clearIntruder();
    world.detector("NO_BODY");
    world.tickSeconds(1);
    EXPECT_EQ(sent, (QStringList{QStringLiteral("gettingReady"), QStringLiteral("locked"), QStringLiteral("phone"),
                                 QStringLiteral("locked"), QStringLiteral("suspicious"), QStringLiteral("away")}));

    sent.clear();
    world.session.stop(false, QStringLiteral("done for today"));
    world.session.reset();
    EXPECT_TRUE(sent.isEmpty());

    forwarder.reset();
    world.begin();
    EXPECT_TRUE(sent.isEmpty());
}
