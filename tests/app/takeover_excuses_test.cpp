// A stand-in for the add-on during a locked session is a way out the user
// tried: its refusal goes to the excuses, naming what tried it.
#include "app/takeover_excuses.h"

#include "services/browser/addon_identity.h"
#include "services/browser/extension_link.h"
#include "support/session_fixture.h"
#include "support/stand_in_addon.h"

#include <QFile>

#include <memory>

namespace {

class TakeoverExcusesTest : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        record = std::make_unique<TakeoverExcuses>(link, *session, journal, clock);
        link.start();
    }

    QString excuses() const
    {
        QFile file(folder.file(QString::fromLatin1(Journal::excusesFile)));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // A stand-in with the right code and the add-on's own origin.
    int standInTries()
    {
        StandInAddon standIn;
        who = standIn.program();
        return standIn.connect(link.port(), code, QStringLiteral("chrome-extension://") + AddonIdentity::chromiumId);
    }

    const QString code = QStringLiteral("40817263");
    ExtensionLink link{code, 0, clock};
    std::unique_ptr<TakeoverExcuses> record;
    QString who;
};

TEST_F(TakeoverExcusesTest, AnAttemptWhileLockedIsWrittenToTheExcusesWithWhatTriedIt)
{
    lockIn(50, QStringLiteral("Organic chemistry"));
    clock.advanceSecs(12 * 60);
    ASSERT_EQ(standInTries(), 403);
    const QString written = excuses();
    EXPECT_TRUE(written.contains(QStringLiteral("quit after 12 of 50 min on Organic chemistry"))) << written.toStdString();
    EXPECT_TRUE(written.contains(who)) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("tried to take the browser add-on's place"))) << written.toStdString();
}

TEST_F(TakeoverExcusesTest, AnAttemptOutsideALockedSessionIsOnlyLogged)
{
    ASSERT_EQ(standInTries(), 403);
    session->begin(std::nullopt, 50, {QStringLiteral("Chapter 3")}, QStringLiteral("Chemistry"), QStringLiteral("exam"));
    ASSERT_EQ(standInTries(), 403);
    EXPECT_TRUE(excuses().isEmpty());
}

}  // namespace
