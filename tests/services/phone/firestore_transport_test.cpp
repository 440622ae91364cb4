#include "services/phone/firestore_transport.h"

#include "core/clock.h"
#include "support/event_loop.h"
#include "support/firestore_fake.h"
#include "support/log_capture.h"

#include <QTcpServer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QString key = QStringLiteral("ABCD2345");

// 10:00:00.250 UTC, held as the local time the program works in.
QDateTime tenOClock()
{
    return QDateTime(QDate(2024, 3, 4), QTime(10, 0, 0, 250), Qt::UTC).toLocalTime();
}

class FirestoreTransportTest : public ::testing::Test {
protected:
    FirestoreTransport transportAt(const QString& endpoint)
    {
        return {endpoint, QString::fromLatin1(FirestoreFake::project), QString::fromLatin1(FirestoreFake::database),
                clock, 300ms};
    }

    bool put(FirestoreTransport& via, qint64 msLeft, const std::optional<QString>& mood, bool running)
    {
        std::optional<bool> written;
        via.put(key, msLeft, mood, 45, running, [&](bool ok) { written = ok; });
        EXPECT_TRUE(waitUntil([&] { return written.has_value(); }));
        return written.value_or(false);
    }

    std::optional<PhoneState> readPhone(FirestoreTransport& via)
    {
        bool answered = false;
        std::optional<PhoneState> read;
        via.readPhone(key, [&](std::optional<PhoneState> state) {
            answered = true;
            read = state;
        });
        EXPECT_TRUE(waitUntil([&] { return answered; }));
        return read;
    }

    bool deleteSession(FirestoreTransport& via)
    {
        std::optional<bool> deleted;
        via.deleteSession(key, [&](bool ok) { deleted = ok; });
        EXPECT_TRUE(waitUntil([&] { return deleted.has_value(); }));
        return deleted.value_or(false);
    }

    ManualClock clock{tenOClock()};
    FirestoreFake fake;
    FirestoreTransport transport = transportAt(fake.endpoint());
};

TEST_F(FirestoreTransportTest, PutWritesTheWholeDocumentWithItsFieldsInOrder)
{
    ASSERT_TRUE(put(transport, 75 * 60 * 1000, QStringLiteral("calm"), false));
    ASSERT_EQ(fake.requests().size(), 1);
    const FirestoreFake::Request& request = fake.requests().front();
    EXPECT_EQ(request.method, "PATCH");
    EXPECT_EQ(request.path,
              QStringLiteral("/v1/projects/test-project/databases/(default)/documents/phoneSessions/ABCD2345"));
    EXPECT_EQ(request.contentType, "application/json; charset=utf-8");
    EXPECT_EQ(request.body.toStdString(),
              R"({"fields":{"left":{"integerValue":"4500000"},"st":{"stringValue":"ready"},)"
              R"("mood":{"stringValue":"calm"},"planned":{"integerValue":"45"},)"
              R"("expireAt":{"timestampValue":"2024-03-05T11:15:00.250Z"}}})");

    // Without a mood there is no "mood" field; a running session is "on".
    ASSERT_TRUE(put(transport, 0, std::nullopt, true));
    EXPECT_EQ(fake.requests().back().body.toStdString(),
              R"({"fields":{"left":{"integerValue":"0"},"st":{"stringValue":"on"},)"
              R"("planned":{"integerValue":"45"},"expireAt":{"timestampValue":"2024-03-05T10:00:00.250Z"}}})");
}

TEST_F(FirestoreTransportTest, AddressesLieUnderTheDocumentRoot)
{
    FirestoreTransport remote(QStringLiteral("https://firestore.example/"), QStringLiteral("proj"),
                              QStringLiteral("(default)"), clock);
    EXPECT_EQ(remote.sessionDocument(key).toString(),
              QStringLiteral("https://firestore.example/v1/projects/proj/databases/(default)/documents/"
                             "phoneSessions/ABCD2345"));
    EXPECT_EQ(remote.phoneStateDocument(key).toString(),
              QStringLiteral("https://firestore.example/v1/projects/proj/databases/(default)/documents/"
                             "phoneSessions/ABCD2345/phone/state"));
    // A stored key is outside text: it stays one segment and cannot climb out of the collection.
    EXPECT_EQ(remote.sessionDocument(QStringLiteral("../x?y")).toString(QUrl::FullyEncoded),
              QStringLiteral("https://firestore.example/v1/projects/proj/databases/(default)/documents/"
                             "phoneSessions/..%2Fx%3Fy"));
}

TEST_F(FirestoreTransportTest, ReadPhoneMapsThePhonesState)
{
    const struct {
        const char* name;
        std::optional<nlohmann::json> fields;
        PhoneState expected;
    } cases[] = {
        {"locked", nlohmann::json{{"st", {{"stringValue", "locked"}}}}, PhoneState::locked},
        {"break", nlohmann::json{{"st", {{"stringValue", "break"}}}}, PhoneState::onBreak},
        {"left", nlohmann::json{{"st", {{"stringValue", "left"}}}}, PhoneState::left},
        {"unknown word", nlohmann::json{{"st", {{"stringValue", "asleep"}}}}, PhoneState::notYet},
        {"not a string", nlohmann::json{{"st", {{"integerValue", "3"}}}}, PhoneState::notYet},
        {"no st", nlohmann::json{{"other", {{"stringValue", "locked"}}}}, PhoneState::notYet},
        {"no document (404)", std::nullopt, PhoneState::notYet},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fields)
            fake.setDocument(FirestoreFake::phoneStatePath(key), *c.fields);
        else
            fake.removeDocument(FirestoreFake::phoneStatePath(key));
        EXPECT_EQ(readPhone(transport), c.expected);
        EXPECT_EQ(fake.requests().back().method, "GET");
        EXPECT_EQ(fake.requests().back().path, FirestoreFake::phoneStatePath(key));
    }
}

TEST_F(FirestoreTransportTest, DeleteRemovesTheChildThenTheParent)
{
    ASSERT_TRUE(put(transport, 1000, std::nullopt, true));
    fake.setPhoneState(key, QStringLiteral("locked"));
    const int connectionsBefore = fake.connections();

    EXPECT_TRUE(deleteSession(transport));
    const QList<FirestoreFake::Request> deletes = fake.requests("DELETE");
    ASSERT_EQ(deletes.size(), 2);
    EXPECT_EQ(deletes[0].path, FirestoreFake::phoneStatePath(key));
    EXPECT_EQ(deletes[1].path, FirestoreFake::sessionPath(key));
    EXPECT_FALSE(fake.has(FirestoreFake::phoneStatePath(key)));
    EXPECT_FALSE(fake.has(FirestoreFake::sessionPath(key)));
    // Each request had a client, and so a connection, of its own.
    EXPECT_EQ(fake.connections() - connectionsBefore, 2);
}

TEST_F(FirestoreTransportTest, DeleteThatFailsOnTheParentReportsFailure)
{
    ASSERT_TRUE(put(transport, 1000, std::nullopt, true));
    fake.setPhoneState(key, QStringLiteral("locked"));
    fake.failNext("DELETE", 500, 1, FirestoreFake::sessionPath(key));
    LogCapture log;

    EXPECT_FALSE(deleteSession(transport));
    EXPECT_FALSE(fake.has(FirestoreFake::phoneStatePath(key)));
    EXPECT_TRUE(fake.has(FirestoreFake::sessionPath(key)));
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("[PhoneLink] delete: HTTP 500")});
}

// Every call fails softly the same way, whatever went wrong: one log line with
// its own tag and a failed result, never a hang past the step limit.
TEST_F(FirestoreTransportTest, FailuresAreLoggedAndReportedAsFailed)
{
    enum class Fault { serverError, noAnswer, refused };
    const struct {
        const char* name;
        Fault fault;
        const char* logged;
    } faults[] = {
        {"500", Fault::serverError, "HTTP 500"},
        {"no answer", Fault::noAnswer, "no answer within 300 ms"},
        {"refused", Fault::refused, "Connection refused"},
    };
    const struct {
        const char* name;
        QByteArray method;
        QString prefix;
        std::function<bool(FirestoreTransport&)> failed;
    } calls[] = {
        {"put", "PATCH", QStringLiteral("[PhoneLink] put: "),
         [this](FirestoreTransport& tr) { return !put(tr, 1000, std::nullopt, true); }},
        {"readPhone", "GET", QStringLiteral("[PhoneLink] read: "),
         [this](FirestoreTransport& tr) { return !readPhone(tr).has_value(); }},
        {"delete", "DELETE", QStringLiteral("[PhoneLink] delete: "),
         [this](FirestoreTransport& tr) { return !deleteSession(tr); }},
    };

    // A port that was just free and is closed again refuses connections.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    FirestoreTransport unreachable = transportAt(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
    closed.close();

    for (const auto& fault : faults) {
        for (const auto& call : calls) {
            SCOPED_TRACE(std::string(call.name) + " / " + fault.name);
            if (fault.fault == Fault::serverError)
                fake.failNext(call.method, 500);
            else if (fault.fault == Fault::noAnswer)
                fake.failNext(call.method, 0);
            LogCapture log;
            EXPECT_TRUE(call.failed(fault.fault == Fault::refused ? unreachable : transport));
            ASSERT_FALSE(log.lines().isEmpty());
            EXPECT_EQ(log.lines().front(), call.prefix + QString::fromLatin1(fault.logged));
        }
    }
}

}  // namespace
