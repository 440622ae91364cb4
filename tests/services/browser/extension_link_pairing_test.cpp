// Pairing over real loopback sockets: the challenge and the proofs both ways,
// the remembered add-on, and wrong answers that slow only whoever sent them.
#include "link_fixture.h"

#include "services/browser/pairing_proof.h"
#include "support/event_loop.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

namespace {

using Pairing = LinkFixture;

QString wrongCode(const QString& code)
{
    return code.left(7) + (code.endsWith(u'0') ? u'1' : u'0');
}

TEST_F(Pairing, BothSidesProveTheCodeAndTheFirstAddOnIsRemembered)
{
    QSignalSpy remembered(link.get(), &ExtensionLink::pairedOriginChanged);
    AddonPeer addon(firefoxOrigin);
    ASSERT_TRUE(addon.open(link->port(), code)) << "the link's proof held";
    EXPECT_TRUE(link->connected());
    EXPECT_EQ(link->pairedOrigin(), firefoxOrigin);
    ASSERT_EQ(remembered.size(), 1);
    EXPECT_EQ(remembered.first().first().toString(), firefoxOrigin);
}

TEST_F(Pairing, EveryWrongAnswerIsTurnedAwayWithoutTheLinksProof)
{
    struct AnswerCase {
        const char* what;
        std::function<QString(const QString& challenge)> answer;
    };
    const QString addonChallenge = newChallenge();
    const auto answerOf = [&](const QString& proof, const QString& ownChallenge) {
        return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("answer")},
                                                           {QStringLiteral("challenge"), ownChallenge},
                                                           {QStringLiteral("proof"), proof}})
                                     .toJson(QJsonDocument::Compact));
    };
    const AnswerCase cases[] = {
        {"a wrong code", [&](const QString& c) { return answerOf(addonProof(wrongCode(code), c, addonChallenge), addonChallenge); }},
        {"the right code over another challenge",
         [&](const QString&) { return answerOf(addonProof(code, newChallenge(), addonChallenge), addonChallenge); }},
        {"the link's own proof sent back",
         [&](const QString& c) { return answerOf(programProof(code, c, addonChallenge), addonChallenge); }},
        {"a challenge that is not one",
         [&](const QString& c) { return answerOf(addonProof(code, c, QStringLiteral("ab")), QStringLiteral("ab")); }},
        {"the code itself", [&](const QString&) { return answerOf(code, addonChallenge); }},
        {"not JSON", [](const QString&) { return QStringLiteral("{answer"); }},
        {"tabs before pairing", [](const QString&) { return QStringLiteral(R"({"type":"tabs","tabs":[{"id":1}]})"); }},
    };
    for (const AnswerCase& c : cases) {
        AddonPeer peer;
        const std::optional<QString> challenge = peer.openForChallenge(link->port());
        ASSERT_TRUE(challenge && isChallenge(*challenge)) << c.what;
        peer.send(c.answer(*challenge));
        ASSERT_TRUE(peer.waitClosed()) << c.what;
        EXPECT_EQ(peer.closeCode(), ExtensionLink::closeWrongCode) << c.what;
        EXPECT_TRUE(peer.received().isEmpty()) << c.what << ": " << peer.received().join(' ').toStdString();
        EXPECT_FALSE(link->connected()) << c.what;
        EXPECT_TRUE(link->tabs().isEmpty()) << c.what;
    }
}

TEST_F(Pairing, EachConnectionGetsAFreshChallenge)
{
    QSet<QString> seen;
    for (int i = 0; i < 5; ++i) {
        AddonPeer peer;
        const std::optional<QString> challenge = peer.openForChallenge(link->port());
        ASSERT_TRUE(challenge);
        seen.insert(*challenge);
    }
    EXPECT_EQ(seen.size(), 5);
}

// What any local program can do: claim the paired add-on's origin, or any
// other, and send wrong answers. The real add-on stays connected, and when it
// drops it comes back at once.
TEST_F(Pairing, TenWrongAnswersFromALocalClientNeverLockThePairedAddOnOut)
{
    AddonPeer addon(extensionOrigin);
    ASSERT_TRUE(addon.open(link->port(), code));
    for (const QString& claimed : {extensionOrigin, firefoxOrigin}) {
        for (int i = 0; i < ExtensionLink::wrongCodesBeforeLockout + 2; ++i) {
            AddonPeer local(claimed);
            EXPECT_FALSE(local.open(link->port(), wrongCode(code)));
        }
    }
    EXPECT_TRUE(addon.isOpen());
    EXPECT_TRUE(link->connected());

    addon.socket().close();
    ASSERT_TRUE(waitUntil([&] { return !link->connected(); }));
    AddonPeer again(extensionOrigin);
    EXPECT_TRUE(again.open(link->port(), code));
    EXPECT_TRUE(link->connected());
}

// Before any add-on has paired, and for add-ons other than the paired one,
// ten wrong answers in a row make the next ones wait a minute; a right answer
// in between starts the count again.
TEST_F(Pairing, OthersWaitAMinuteAfterTenWrongAnswersInARow)
{
    for (int i = 0; i < ExtensionLink::wrongCodesBeforeLockout - 1; ++i) {
        AddonPeer local;
        local.open(link->port(), wrongCode(code));
    }
    {
        AddonPeer right(firefoxOrigin);
        ASSERT_TRUE(right.open(link->port(), code));
    }
    ASSERT_TRUE(waitUntil([&] { return !link->connected(); }));
    for (int i = 0; i < ExtensionLink::wrongCodesBeforeLockout - 1; ++i) {
        AddonPeer local;
        local.open(link->port(), wrongCode(code));
        EXPECT_EQ(local.closeCode(), ExtensionLink::closeWrongCode) << "nine after a right one do not lock";
    }
    AddonPeer tenth;
    tenth.open(link->port(), wrongCode(code));

    AddonPeer waiting(extensionOrigin);
    EXPECT_FALSE(waiting.open(link->port(), code, true));
    EXPECT_EQ(waiting.closeCode(), ExtensionLink::closeLockedOut);
    AddonPeer paired(firefoxOrigin);
    EXPECT_TRUE(paired.open(link->port(), code)) << "the paired add-on never waits";
    paired.socket().close();
    ASSERT_TRUE(waitUntil([&] { return !link->connected(); }));

    clock.advanceSecs(ExtensionLink::lockoutSeconds);
    AddonPeer later(extensionOrigin);
    EXPECT_TRUE(later.open(link->port(), code, true));
}

TEST_F(Pairing, AnotherAddOnNeedsTheCodePastedAndThenTakesTheLinkOver)
{
    AddonPeer chromium(extensionOrigin);
    ASSERT_TRUE(chromium.open(link->port(), code));
    QSignalSpy remembered(link.get(), &ExtensionLink::pairedOriginChanged);

    // Knowing the code is not enough for another add-on to reconnect by itself.
    AddonPeer firefox(firefoxOrigin);
    EXPECT_FALSE(firefox.open(link->port(), code));
    EXPECT_EQ(firefox.closeCode(), ExtensionLink::closePairedElsewhere);
    EXPECT_TRUE(chromium.isOpen());
    EXPECT_EQ(link->pairedOrigin(), extensionOrigin);

    // The user pastes the code into it: it takes over, and the one it
    // replaces is told so rather than to come back.
    AddonPeer pasted(firefoxOrigin);
    ASSERT_TRUE(pasted.open(link->port(), code, true));
    ASSERT_TRUE(chromium.waitClosed());
    EXPECT_EQ(chromium.closeCode(), ExtensionLink::closePairedElsewhere);
    EXPECT_EQ(link->pairedOrigin(), firefoxOrigin);
    EXPECT_EQ(remembered.size(), 1);

    AddonPeer back(extensionOrigin);
    EXPECT_FALSE(back.open(link->port(), code));
    EXPECT_EQ(back.closeCode(), ExtensionLink::closePairedElsewhere);
    EXPECT_TRUE(pasted.isOpen());
}

TEST(ExtensionLinkRemembered, TheAddOnPairedInAnEarlierRunKeepsItsPlace)
{
    const QString code = QStringLiteral("55501234");
    ExtensionLink link(code, 0, SystemClock::instance(), firefoxOrigin);
    link.setPeerCheck(letThisProgramIn);
    link.start();
    AddonPeer other(extensionOrigin);
    EXPECT_FALSE(other.open(link.port(), code));
    EXPECT_EQ(other.closeCode(), ExtensionLink::closePairedElsewhere);
    AddonPeer paired(firefoxOrigin);
    EXPECT_TRUE(paired.open(link.port(), code));
}

}  // namespace

namespace {

// A new code: the add-on linked with the old one is sent away as with a wrong
// code (so it asks its user, with no change on its side), the old code no
// longer pairs, and the new one pairs the same add-on without a lockout.
TEST_F(Pairing, ANewCodeSendsTheLinkedAddOnAwayAndOnlyTheNewCodePairs)
{
    AddonPeer addon(firefoxOrigin);
    ASSERT_TRUE(addon.open(link->port(), code));
    QSignalSpy kept(link.get(), &ExtensionLink::codeChanged);
    link->renewCode();
    const QString renewed = link->code();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().first().toString(), renewed);
    EXPECT_NE(renewed, code);
    EXPECT_EQ(renewed.size(), 8);
    EXPECT_FALSE(link->connected());
    EXPECT_TRUE(link->tabs().isEmpty());
    ASSERT_TRUE(addon.waitClosed());
    EXPECT_EQ(addon.closeCode(), ExtensionLink::closeWrongCode);
    EXPECT_EQ(addon.socket().closeReason(), QStringLiteral("new code"));

    AddonPeer old(firefoxOrigin);
    EXPECT_FALSE(old.open(link->port(), code));
    EXPECT_EQ(old.closeCode(), ExtensionLink::closeWrongCode);
    AddonPeer again(firefoxOrigin);
    EXPECT_TRUE(again.open(link->port(), renewed, true));
    EXPECT_TRUE(link->connected());
    EXPECT_EQ(link->pairedOrigin(), firefoxOrigin);
}

}  // namespace
