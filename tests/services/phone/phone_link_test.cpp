#include "services/phone/phone_link.h"

#include "core/clock.h"
#include "services/phone/firestore_transport.h"
#include "support/event_loop.h"
#include "support/firestore_fake.h"
#include "support/log_capture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

nlohmann::json sent(const FirestoreFake::Request& request)
{
    return nlohmann::json::parse(request.body.toStdString())["fields"];
}

std::string integerField(const FirestoreFake::Request& request, const char* name)
{
    return sent(request)[name]["integerValue"].get<std::string>();
}

std::string stringField(const FirestoreFake::Request& request, const char* name)
{
    return sent(request)[name]["stringValue"].get<std::string>();
}

class PhoneLinkTest : public ::testing::Test {
protected:
    void TearDown() override { link.reset(); }

    void makeLink(std::chrono::milliseconds pollPeriod = 20s, std::chrono::milliseconds keyLimit = 30s)
    {
        auto transport = std::make_unique<FirestoreTransport>(fake.endpoint(), QString::fromLatin1(FirestoreFake::project),
                                                              QString::fromLatin1(FirestoreFake::database), clock, 300ms);
        link = std::make_unique<PhoneLink>(
            std::move(transport), [this] { return storedKey; }, [this](const QString& k) { storedKey = k; }, clock,
            pollPeriod, keyLimit);
        QObject::connect(link.get(), &PhoneLink::changed, [this] { ++notified; });
    }

    // Waits until the server has seen `count` requests of `method` and the link has taken the answer in.
    void waitFor(const QByteArray& method, int count)
    {
        ASSERT_TRUE(waitUntil([&] { return fake.count(method) >= count && fake.waiting() == 0; }))
            << method.constData() << " " << count;
        settle();
    }

    // Lets answers that are already on their way arrive.
    static void settle() { waitUntil([] { return false; }, 100); }

    void openAndWaitPublished(std::chrono::minutes planned = 45min)
    {
        link->open(planned);
        ASSERT_TRUE(waitUntil([&] { return link->published(); }));
        waitFor("GET", 1);
    }

    ManualClock clock{QDateTime(QDate(2024, 3, 4), QTime(10, 0))};
    FirestoreFake fake;
    QString storedKey;
    int notified = 0;
    std::unique_ptr<PhoneLink> link;
};

TEST_F(PhoneLinkTest, OpenPublishesReadyAndLockInPublishesOn)
{
    makeLink();
    link->open(45min);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-HJ-NP-Z2-9]{8}$")).match(link->key()).hasMatch());
    EXPECT_EQ(storedKey, link->key());
    EXPECT_FALSE(link->published());
    EXPECT_EQ(notified, 1);

    ASSERT_TRUE(waitUntil([&] { return link->published(); }));
    EXPECT_EQ(notified, 2);
    const FirestoreFake::Request opened = fake.requests("PATCH").front();
    EXPECT_EQ(opened.path, FirestoreFake::sessionPath(link->key()));
    // 45 minutes plus 30 to get ready.
    EXPECT_EQ(integerField(opened, "left"), "4500000");
    EXPECT_EQ(stringField(opened, "st"), "ready");
    EXPECT_EQ(integerField(opened, "planned"), "45");
    EXPECT_FALSE(sent(opened).contains("mood"));

    // Once published, the phone's state is read at once; no document yet is `notYet`.
    waitFor("GET", 1);
    EXPECT_EQ(fake.requests("GET").front().path, FirestoreFake::phoneStatePath(link->key()));
    EXPECT_EQ(link->state(), PhoneState::notYet);

    clock.advanceSecs(5 * 60);
    link->publish(45min);
    waitFor("PATCH", 2);
    const FirestoreFake::Request locked = fake.requests("PATCH").back();
    EXPECT_EQ(integerField(locked, "left"), "2700000");
    EXPECT_EQ(stringField(locked, "st"), "on");
    EXPECT_EQ(integerField(locked, "planned"), "45");
}

TEST_F(PhoneLinkTest, LeftIsNeverBelowZero)
{
    makeLink();
    openAndWaitPublished();
    clock.advanceSecs(3 * 60 * 60);
    link->setMood(QStringLiteral("sleepy"));
    waitFor("PATCH", 2);
    EXPECT_EQ(integerField(fake.requests("PATCH").back(), "left"), "0");
    EXPECT_EQ(stringField(fake.requests("PATCH").back(), "mood"), "sleepy");
}

TEST_F(PhoneLinkTest, AnUnchangedMoodWritesNothing)
{
    makeLink();
    openAndWaitPublished();
    link->setMood(QStringLiteral("calm"));
    waitFor("GET", 2);
    ASSERT_EQ(fake.count("PATCH"), 2);

    link->setMood(QStringLiteral("calm"));
    link->sync();
    waitFor("GET", 3);
    EXPECT_EQ(fake.count("PATCH"), 2);
}

TEST_F(PhoneLinkTest, ThePhonesStateIsReadBackAndAFailedReadChangesNothing)
{
    makeLink();
    openAndWaitPublished();
    const QString key = link->key();

    fake.setPhoneState(key, QStringLiteral("locked"));
    const int before = notified;
    link->sync();
    ASSERT_TRUE(waitUntil([&] { return link->state() == PhoneState::locked; }));
    EXPECT_EQ(notified, before + 1);

    LogCapture log;
    fake.failNext("GET", 500);
    link->sync();
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("[PhoneLink] read: HTTP 500")); }));
    settle();
    EXPECT_EQ(link->state(), PhoneState::locked);
    EXPECT_EQ(notified, before + 1);

    fake.removeDocument(FirestoreFake::phoneStatePath(key));
    link->sync();
    ASSERT_TRUE(waitUntil([&] { return link->state() == PhoneState::notYet; }));
    EXPECT_EQ(notified, before + 2);
}

TEST_F(PhoneLinkTest, CloseDeletesBothDocumentsAndClearsTheStoredKeyOnlyWhenBothWent)
{
    const struct {
        const char* name;
        bool parentFails;
    } cases[] = {{"both deleted", false}, {"parent refused", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeLink();
        openAndWaitPublished();
        const QString key = link->key();
        fake.setPhoneState(key, QStringLiteral("locked"));
        link->sync();
        ASSERT_TRUE(waitUntil([&] { return link->state() == PhoneState::locked; }));
        if (c.parentFails)
            fake.failNext("DELETE", 500, 1, FirestoreFake::sessionPath(key));
        const int deletesBefore = fake.count("DELETE");
        const int before = notified;
        LogCapture log;

        link->close();
        EXPECT_TRUE(link->key().isEmpty());
        EXPECT_FALSE(link->published());
        EXPECT_EQ(link->state(), PhoneState::notYet);
        EXPECT_EQ(notified, before + 1);

        waitFor("DELETE", deletesBefore + 2);
        EXPECT_FALSE(fake.has(FirestoreFake::phoneStatePath(key)));
        EXPECT_EQ(fake.has(FirestoreFake::sessionPath(key)), c.parentFails);
        // A key whose documents may still be there stays stored for the next start.
        EXPECT_EQ(storedKey, c.parentFails ? key : QString());
        EXPECT_EQ(log.contains(QStringLiteral("[PhoneLink] delete: HTTP 500")), c.parentFails);
        storedKey.clear();
    }
}

TEST_F(PhoneLinkTest, ACloseDuringAWriteDropsTheLateAnswer)
{
    makeLink();
    fake.hold("PATCH");
    link->open(45min);
    ASSERT_TRUE(waitUntil([&] { return fake.waiting() == 1; }));
    const QString key = link->key();

    link->close();
    const int afterClose = notified;
    // The delete waits for the write under way.
    settle();
    EXPECT_EQ(fake.count("DELETE"), 0);

    fake.release("PATCH");
    waitFor("DELETE", 2);
    EXPECT_FALSE(link->published());
    EXPECT_TRUE(link->key().isEmpty());
    EXPECT_EQ(notified, afterClose);
    EXPECT_EQ(fake.count("GET"), 0);
    EXPECT_FALSE(fake.has(FirestoreFake::sessionPath(key)));
    EXPECT_TRUE(storedKey.isEmpty());
}

TEST_F(PhoneLinkTest, SyncsNeverOverlapAndWhatChangedMeanwhileIsWrittenAfter)
{
    makeLink();
    fake.hold("PATCH");
    link->open(45min);
    ASSERT_TRUE(waitUntil([&] { return fake.waiting() == 1; }));

    link->publish(45min);
    link->setMood(QStringLiteral("calm"));
    link->sync();
    settle();
    EXPECT_EQ(fake.requests().size(), 1);

    fake.release("PATCH");
    waitFor("PATCH", 2);
    waitFor("GET", 2);
    // The waiting syncs ran as one, with everything that changed meanwhile.
    EXPECT_EQ(fake.count("PATCH"), 2);
    const FirestoreFake::Request latest = fake.requests("PATCH").back();
    EXPECT_EQ(stringField(latest, "st"), "on");
    EXPECT_EQ(stringField(latest, "mood"), "calm");
    EXPECT_EQ(integerField(latest, "left"), "2700000");
}

TEST_F(PhoneLinkTest, AFailedWriteIsRetriedOnTheNextTick)
{
    const struct {
        const char* name;
        int status;
    } cases[] = {{"500", 500}, {"no answer", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeLink(400ms);
        const int patchesBefore = fake.count("PATCH");
        fake.failNext("PATCH", c.status);
        LogCapture log;
        link->open(45min);
        ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("[PhoneLink] put: ")); }));
        EXPECT_FALSE(link->published());

        ASSERT_TRUE(waitUntil([&] { return link->published(); }));
        EXPECT_EQ(fake.count("PATCH"), patchesBefore + 2);
        link->close();
        waitFor("DELETE", fake.count("DELETE") + 2);
    }
}

TEST_F(PhoneLinkTest, AKeyTheCloudDoesNotTakeInTimeIsGivenUpAndNothingKeepsTrying)
{
    const struct {
        const char* name;
        std::function<void(FirestoreFake&)> server;
    } cases[] = {
        {"never answers", [](FirestoreFake& fake) { fake.hold("PATCH"); }},
        {"answers 500 every time", [](FirestoreFake& fake) { fake.failNext("PATCH", 500, 1000); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FirestoreFake server;
        c.server(server);
        auto transport = std::make_unique<FirestoreTransport>(
            server.endpoint(), QString::fromLatin1(FirestoreFake::project),
            QString::fromLatin1(FirestoreFake::database), clock, 300ms);
        PhoneLink phone(std::move(transport), [this] { return storedKey; },
                        [this](const QString& k) { storedKey = k; }, clock, 100ms, 700ms);
        LogCapture log;
        phone.open(45min);
        EXPECT_FALSE(phone.failed());
        ASSERT_TRUE(waitUntil([&] { return phone.failed(); }, 5000));
        EXPECT_TRUE(phone.key().isEmpty());
        EXPECT_TRUE(storedKey.isEmpty()) << "a key given up is not kept";
        EXPECT_TRUE(log.contains(QStringLiteral("[PhoneLink] no key: the cloud did not take it within 700 ms")));
        // Poll periods later nothing more has gone out, and locking in
        // sends nothing either.
        settle();
        const int sent = static_cast<int>(server.requests().size());
        phone.publish(45min);
        phone.sync();
        waitUntil([] { return false; }, 400);
        EXPECT_EQ(server.requests().size(), sent);
        EXPECT_EQ(server.count("DELETE"), 0) << "nothing was written, so nothing is deleted";
        server.release("PATCH");
    }
}

TEST_F(PhoneLinkTest, AnOpenAfterAGiveUpStartsAfresh)
{
    fake.hold("PATCH");
    makeLink(100ms, 300ms);
    link->open(45min);
    ASSERT_TRUE(waitUntil([&] { return link->failed(); }, 5000));
    fake.release("PATCH");
    settle();
    link->open(45min);
    EXPECT_FALSE(link->failed());
    ASSERT_TRUE(waitUntil([&] { return link->published(); }));
    EXPECT_EQ(storedKey, link->key());
}

TEST_F(PhoneLinkTest, ForgettingStopsTheWaitOrDeletesWhatWasWritten)
{
    // While the key is on its way: it goes, and nothing more is sent.
    fake.hold("PATCH");
    makeLink(100ms);
    link->open(45min);
    ASSERT_TRUE(waitUntil([&] { return fake.waiting() == 1; }));
    link->forget();
    EXPECT_TRUE(link->key().isEmpty());
    EXPECT_TRUE(storedKey.isEmpty());
    EXPECT_FALSE(link->failed());
    fake.release("PATCH");
    settle();
    const int sent = static_cast<int>(fake.requests().size());
    link->publish(20min);
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(fake.requests().size(), sent);

    // Once the key is written: both documents are deleted.
    openAndWaitPublished();
    const QString written = link->key();
    link->forget();
    EXPECT_TRUE(storedKey.isEmpty());
    waitFor("DELETE", 2);
    EXPECT_FALSE(fake.has(FirestoreFake::sessionPath(written)));
}

TEST_F(PhoneLinkTest, ClearLeftoverRemovesTheStoredKeysDocuments)
{
    const QString leftover = QStringLiteral("LEFTQVR7");
    storedKey = leftover;
    fake.setDocument(FirestoreFake::sessionPath(leftover), {{"st", {{"stringValue", "on"}}}});
    fake.setPhoneState(leftover, QStringLiteral("locked"));
    makeLink();

    link->clearLeftover();
    waitFor("DELETE", 2);
    EXPECT_FALSE(fake.has(FirestoreFake::sessionPath(leftover)));
    EXPECT_FALSE(fake.has(FirestoreFake::phoneStatePath(leftover)));
    EXPECT_TRUE(storedKey.isEmpty());
    EXPECT_TRUE(link->key().isEmpty());
}

TEST_F(PhoneLinkTest, OpenClearsALeftoverFirst)
{
    const QString leftover = QStringLiteral("LEFTQVR7");
    storedKey = leftover;
    makeLink();
    openAndWaitPublished();
    const QList<FirestoreFake::Request> deletes = fake.requests("DELETE");
    ASSERT_EQ(deletes.size(), 2);
    EXPECT_EQ(deletes[1].path, FirestoreFake::sessionPath(leftover));
    EXPECT_EQ(storedKey, link->key());
}

TEST_F(PhoneLinkTest, AResumedSessionTakesItsStoredKeyBack)
{
    const QString resumed = QStringLiteral("RESUMEK2");
    storedKey = resumed;
    makeLink();

    link->publish(20min, storedKey);
    EXPECT_EQ(link->key(), resumed);
    EXPECT_EQ(notified, 1);
    ASSERT_TRUE(waitUntil([&] { return link->published(); }));
    const FirestoreFake::Request request = fake.requests("PATCH").front();
    EXPECT_EQ(request.path, FirestoreFake::sessionPath(resumed));
    EXPECT_EQ(stringField(request, "st"), "on");
    EXPECT_EQ(integerField(request, "left"), "1200000");

    // The resumed key is the live one, not a leftover.
    link->clearLeftover();
    settle();
    EXPECT_EQ(fake.count("DELETE"), 0);
    EXPECT_EQ(storedKey, resumed);
}

TEST_F(PhoneLinkTest, WithoutATransportNothingHappens)
{
    int reads = 0;
    int saves = 0;
    PhoneLink offline(
        nullptr,
        [&] {
            ++reads;
            return QStringLiteral("LEFTQVR7");
        },
        [&](const QString&) { ++saves; }, clock);
    QObject::connect(&offline, &PhoneLink::changed, [this] { ++notified; });

    EXPECT_FALSE(offline.hasTransport());
    offline.open(45min);
    offline.publish(45min, QStringLiteral("RESUMEK2"));
    offline.setMood(QStringLiteral("calm"));
    offline.sync();
    offline.clearLeftover();
    offline.close();
    settle();
    EXPECT_TRUE(offline.key().isEmpty());
    EXPECT_FALSE(offline.published());
    EXPECT_EQ(reads + saves + notified, 0);
    EXPECT_TRUE(fake.requests().isEmpty());
}

}  // namespace
