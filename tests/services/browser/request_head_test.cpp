#include "services/browser/request_head.h"

#include <gtest/gtest.h>

namespace {

struct HeadCase {
    const char* name;
    QByteArray head;
    bool wellFormed;
};

class RequestHeadForm : public testing::TestWithParam<HeadCase> {};

TEST_P(RequestHeadForm, IsReadOnlyWhenWellFormed)
{
    EXPECT_EQ(parseRequestHead(GetParam().head).has_value(), GetParam().wellFormed);
}

INSTANTIATE_TEST_SUITE_P(
    Heads, RequestHeadForm,
    testing::Values(
        HeadCase{"plain", "GET /?code=1 HTTP/1.1\r\nHost: a\r\n\r\n", true},
        HeadCase{"http10", "GET / HTTP/1.0\r\n\r\n", true},
        HeadCase{"anyMethod", "POST /x HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\n\r\n", true},
        HeadCase{"emptyValue", "GET / HTTP/1.1\r\nX-Empty:\r\n\r\n", true},
        HeadCase{"nothing", "\r\n\r\n", false},
        HeadCase{"noVersion", "GET /\r\n\r\n", false},
        HeadCase{"http2", "GET / HTTP/2\r\n\r\n", false},
        HeadCase{"extraSpace", "GET  / HTTP/1.1\r\n\r\n", false},
        HeadCase{"bareLineFeed", "GET / HTTP/1.1\nHost: a\r\n\r\n", false},
        HeadCase{"bareReturn", "GET / HTTP/1.1\r\nHost: a\rOrigin: b\r\n\r\n", false},
        HeadCase{"foldedLine", "GET / HTTP/1.1\r\nHost: a\r\n b\r\n\r\n", false},
        HeadCase{"spaceBeforeColon", "GET / HTTP/1.1\r\nHost : a\r\n\r\n", false},
        HeadCase{"noColon", "GET / HTTP/1.1\r\nHost a\r\n\r\n", false},
        HeadCase{"controlInValue", QByteArray("GET / HTTP/1.1\r\nHost: a\0b\r\n\r\n", 29), false},
        HeadCase{"twoHosts", "GET / HTTP/1.1\r\nHost: 127.0.0.1:1\r\nHost: evil:1\r\n\r\n", false},
        HeadCase{"twoOrigins", "GET / HTTP/1.1\r\nOrigin: a\r\nOrigin: b\r\n\r\n", false},
        HeadCase{"twoFetchSites", "GET / HTTP/1.1\r\nSec-Fetch-Site: none\r\nSec-Fetch-Site: cross-site\r\n\r\n",
                 false},
        HeadCase{"notEnded", "GET / HTTP/1.1\r\nHost: a\r\n", false},
        HeadCase{"tooLong", "GET / HTTP/1.1\r\nX: " + QByteArray(maxRequestHeadBytes, 'a') + "\r\n\r\n", false}),
    [](const testing::TestParamInfo<HeadCase>& param) { return std::string(param.param.name); });

TEST(RequestHead, ReadsHostOriginFetchMarksAndUpgrade)
{
    const auto head = parseRequestHead("GET /any/path?x=1&code=12%2034&code=9 HTTP/1.1\r\n"
                                       "HOST:   LocalHost:8756  \r\n"
                                       "origin: chrome-extension://id\r\n"
                                       "sec-fetch-site: none\r\n"
                                       "Sec-Fetch-Mode: websocket\r\n"
                                       "Connection: keep-alive, Upgrade\r\n"
                                       "upgrade: WebSocket\r\n\r\n");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->host, QStringLiteral("LocalHost:8756"));
    EXPECT_EQ(head->origin, QStringLiteral("chrome-extension://id"));
    EXPECT_EQ(head->fetchSite, QStringLiteral("none"));
    EXPECT_EQ(head->fetchMode, QStringLiteral("websocket"));
    EXPECT_TRUE(head->upgrade);
}

TEST(RequestHead, AbsentPartsStayAbsent)
{
    const auto head = parseRequestHead("GET /?other=1 HTTP/1.1\r\nUpgrade: websocket\r\n\r\n");
    ASSERT_TRUE(head);
    EXPECT_FALSE(head->host);
    EXPECT_FALSE(head->origin);
    EXPECT_FALSE(head->fetchSite);
    EXPECT_FALSE(head->fetchMode);
    EXPECT_FALSE(head->upgrade) << "an upgrade needs both Upgrade and Connection";
}

TEST(RequestHead, LengthCoversTheBlankLine)
{
    EXPECT_FALSE(requestHeadLength("GET / HTTP/1.1\r\nHost: a\r\n"));
    EXPECT_EQ(requestHeadLength("GET / HTTP/1.1\r\n\r\nbody"), 18);
}

}  // namespace
