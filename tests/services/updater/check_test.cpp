#include "support/release_site_fixture.h"

#include "support/event_loop.h"

#include <gtest/gtest.h>

namespace {

const QString couldNotReach = QStringLiteral("Could not reach the site.");
const QString lookedWrong = QStringLiteral("That did not look right.");

// "{site}" in a body or an expectation stands for the test server's https://127.0.0.1:port.
struct ManifestCase {
    const char* name;
    QByteArray body;
    UpdateCheck expected;
};

QString withSite(QString text, const QString& site)
{
    return text.replace(QStringLiteral("{site}"), site);
}

QByteArray withSite(QByteArray text, const QString& site)
{
    return text.replace("{site}", site.toUtf8());
}

const QString digest = QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");

const ManifestCase manifestCases[] = {
    {"up to date", R"({"version":"0.3.11","url":"{site}/q.exe"})", {}},
    {"up to date with a build suffix", R"({"version":"0.3.11+2"})", {}},
    {"up to date looks at no other key", R"({"version":"0.3.9","url":"http://elsewhere.test/q.exe"})", {}},
    {"newer with everything",
     R"({"version":"0.4.0","url":"{site}/files/q.exe","notes":"Faster.","sha256":"  9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08 ","other":1})",
     {.version = "0.4.0", .url = "{site}/files/q.exe", .notes = "Faster.", .sha256 = digest}},
    {"newer without url or checksum: the root page", R"({"version":"0.4.0"})",
     {.version = "0.4.0", .url = "{site}/"}},
    {"newer with an empty url: the root page", R"({"version":"0.4.0","url":""})",
     {.version = "0.4.0", .url = "{site}/"}},
    {"notes and checksum that are not strings are ignored", R"({"version":"0.4.0","notes":7,"sha256":null})",
     {.version = "0.4.0", .url = "{site}/"}},
    {"another release host, in capitals",
     R"({"version":"1","url":"https://DOWNLOADS.quorvel.test/q.exe"})",
     {.version = "1", .url = "https://DOWNLOADS.quorvel.test/q.exe"}},
    {"plain http refused", R"({"version":"0.4.0","url":"http://127.0.0.1/q.exe"})", {.message = lookedWrong}},
    {"foreign host refused", R"({"version":"0.4.0","url":"https://elsewhere.test/q.exe"})", {.message = lookedWrong}},
    {"release host as user name of a foreign host refused",
     R"({"version":"0.4.0","url":"https://127.0.0.1@elsewhere.test/q.exe"})", {.message = lookedWrong}},
    {"address that cannot be parsed", R"({"version":"0.4.0","url":"https://127.0.0.1:99999/q.exe"})",
     {.message = lookedWrong}},
    {"not JSON", "version: 0.4.0", {.message = lookedWrong}},
    {"not an object", R"(["0.4.0"])", {.message = lookedWrong}},
    {"no version", R"({"url":"{site}/q.exe"})", {.message = lookedWrong}},
    {"empty version", R"({"version":""})", {.message = lookedWrong}},
    {"version not a string", R"({"version":4})", {.message = lookedWrong}},
    {"invalid UTF-8", "{\"version\":\"0.4.0\",\"notes\":\"caf\xe9\"}", {.message = couldNotReach}},
    {"UTF-8 cut off at the end", "{\"version\":\"0.4.0\"} \xe2\x82", {.message = couldNotReach}},
    {"UTF-8 notes arrive whole", "{\"version\":\"0.4.0\",\"notes\":\"Caf\xc3\xa9 \xe2\x82\xac\"}",
     {.version = "0.4.0", .url = "{site}/", .notes = QStringLiteral("Caf\u00e9 \u20ac")}},
    {"deeply nested arrays", QByteArray(400000, '[') + QByteArray(400000, ']'), {.message = lookedWrong}},
};

void PrintTo(const ManifestCase& manifestCase, std::ostream* out)
{
    *out << manifestCase.name;
}

class ManifestTest : public ReleaseSiteTest, public ::testing::WithParamInterface<ManifestCase> {};

TEST_P(ManifestTest, ReadsTheManifestByItsRules)
{
    const QString site = server.address({});
    server.serve(QStringLiteral("/version.json"), {.body = withSite(GetParam().body, site), .pieces = 3});
    UpdateCheck expected = GetParam().expected;
    expected.url = withSite(expected.url, site);
    EXPECT_EQ(checkNow(updater()), expected);
}

INSTANTIATE_TEST_SUITE_P(Manifests, ManifestTest, ::testing::ValuesIn(manifestCases),
                         [](const ::testing::TestParamInfo<ManifestCase>& param) {
                             QString name = QString::fromUtf8(param.param.name);
                             for (QChar& c : name)
                                 if (!c.isLetterOrNumber())
                                     c = QLatin1Char('_');
                             return name.toStdString();
                         });

TEST_F(ReleaseSiteTest, StatusOtherThan200IsReportedWithItsNumber)
{
    // No script for /version.json: the server answers 404.
    EXPECT_EQ(checkNow(updater()), UpdateCheck{.message = QStringLiteral("The site answered 404.")});
    server.serve(QStringLiteral("/version.json"), {.status = 500, .body = "{\"version\":\"9\"}"});
    EXPECT_EQ(checkNow(updater()), UpdateCheck{.message = QStringLiteral("The site answered 500.")});
}

TEST_F(ReleaseSiteTest, RedirectsAreFollowed)
{
    server.serve(QStringLiteral("/version.json"),
                 {.status = 302, .body = "moved", .headers = {{"Location", "/releases/current.json"}}});
    server.serve(QStringLiteral("/releases/current.json"), {.body = R"({"version":"0.3.12"})"});
    const UpdateCheck check = checkNow(updater());
    EXPECT_EQ(check.version, QStringLiteral("0.3.12"));
    EXPECT_EQ(server.requested(), QStringList({"/version.json", "/releases/current.json"}));
}

TEST_F(ReleaseSiteTest, ManifestOfExactlyTheLimitIsReadAndOneByteMoreIsRefused)
{
    const QByteArray head = R"({"version":"0.4.0","notes":")";
    const QByteArray tail = R"("})";
    const QByteArray atLimit = head + QByteArray(Updater::largestManifest - head.size() - tail.size(), 'n') + tail;
    ASSERT_EQ(atLimit.size(), 1048576);

    server.serve(QStringLiteral("/version.json"), {.body = atLimit, .pieces = 16});
    const UpdateCheck check = checkNow(updater());
    EXPECT_EQ(check.version, QStringLiteral("0.4.0"));
    EXPECT_EQ(check.notes.size(), atLimit.size() - head.size() - tail.size());

    const QByteArray overLimit = head + QByteArray(Updater::largestManifest - head.size() - tail.size() + 1, 'n') + tail;
    for (const bool announced : {true, false}) {
        server.serve(QStringLiteral("/version.json"), {.body = overLimit, .announceLength = announced, .pieces = 16});
        EXPECT_EQ(checkNow(updater()), UpdateCheck{.message = lookedWrong}) << "length announced: " << announced;
    }
}

TEST_F(ReleaseSiteTest, SilenceLongerThanTheStepLimitIsAFailure)
{
    // The server keeps both connections open: only the client can close them.
    const std::chrono::milliseconds limit(300);
    server.serve(QStringLiteral("/version.json"), {.silent = true});
    EXPECT_EQ(checkNow(updater({.step = limit})), UpdateCheck{.message = couldNotReach});
    EXPECT_TRUE(waitUntil([&] { return server.openConnections() == 0; }));

    // Head and half the body arrive, then nothing.
    server.serve(QStringLiteral("/version.json"), {.body = R"({"version":"0.4.0"})", .silentAfter = 8});
    EXPECT_EQ(checkNow(updater({.step = limit})), UpdateCheck{.message = couldNotReach});
    EXPECT_TRUE(waitUntil([&] { return server.openConnections() == 0; }));

    // Steady pieces, each well within the limit, take longer than it in all.
    server.serve(QStringLiteral("/version.json"), {.body = R"({"version":"0.4.0","notes":"slow but steady"})",
                                                   .pieces = 60});
    EXPECT_EQ(checkNow(updater({.step = limit})).version, QStringLiteral("0.4.0"));
}

TEST_F(ReleaseSiteTest, ConnectionThatBreaksOffIsAFailure)
{
    server.serve(QStringLiteral("/version.json"), {.body = R"({"version":"0.4.0","notes":"cut"})", .cutAfter = 10});
    EXPECT_EQ(checkNow(updater()), UpdateCheck{.message = couldNotReach});
}

TEST_F(ReleaseSiteTest, NothingListeningIsAFailure)
{
    ReleaseServer closed(certificates().trusted);
    ASSERT_TRUE(closed.start());
    const QString address = closed.address(QStringLiteral("/version.json"));
    closed.close();
    EXPECT_EQ(checkNow(updaterFor(address)), UpdateCheck{.message = couldNotReach});
}

TEST_F(ReleaseSiteTest, SiteWithAnUntrustedCertificateIsNotReached)
{
    ReleaseServer impostor(certificates().untrusted);
    ASSERT_TRUE(impostor.start());
    impostor.serve(QStringLiteral("/version.json"), {.body = R"({"version":"0.4.0"})"});
    EXPECT_EQ(checkNow(updaterFor(impostor.address(QStringLiteral("/version.json")))),
              UpdateCheck{.message = couldNotReach});
    EXPECT_TRUE(impostor.requested().isEmpty());
}

TEST(UpdateCheckShape, InstallsItselfOnlyWithAnAddressAndA64CharacterChecksum)
{
    const QString url = QStringLiteral("https://quorvel.app/q.exe");
    EXPECT_TRUE((UpdateCheck{.url = url, .sha256 = digest}).canInstallItself());
    EXPECT_FALSE((UpdateCheck{.url = url, .sha256 = digest.left(63)}).canInstallItself());
    EXPECT_FALSE((UpdateCheck{.url = url, .sha256 = digest + QLatin1Char('0')}).canInstallItself());
    EXPECT_FALSE((UpdateCheck{.url = url}).canInstallItself());
    EXPECT_FALSE((UpdateCheck{.sha256 = digest}).canInstallItself());
    // Only the length counts; such a value simply never matches a digest.
    EXPECT_TRUE((UpdateCheck{.url = url, .sha256 = QString(64, QLatin1Char('z'))}).canInstallItself());
}

}  // namespace
