#include "services/workspace/work_item_address.h"

#include <gtest/gtest.h>

namespace {

TEST(PageAddress, SplitsSchemeHostPathAndQuery)
{
    const struct {
        const char* address;
        const char* scheme;
        const char* host;
        const char* path;
        const char* query;
    } cases[] = {
        {"HTTPS://ana:pw@Docs.Example.ORG:8443/a/b?x=1&y#top", "https", "docs.example.org", "/a/b", "x=1&y"},
        {"https://example.com..", "https", "example.com..", "", ""},
        {"https://-a-.example/", "https", "-a-.example", "/", ""},
        {"https://ex%41mple.com/%7Eana", "https", "example.com", "/%7Eana", ""},
        {"https://[::1]:3000/x", "https", "::1", "/x", ""},
        {"https://example.com:/x", "https", "example.com", "/x", ""},
        {"https://", "https", "", "", ""},
        {"file:///C:/Users/ana/a.pdf", "file", "", "/C:/Users/ana/a.pdf", ""},
        {"1ab://example.com", "", "", "1ab://example.com", ""},
    };
    for (const auto& c : cases) {
        const std::optional<PageAddress> page = PageAddress::parse(QString::fromUtf8(c.address));
        ASSERT_TRUE(page) << c.address;
        EXPECT_EQ(page->scheme, QString::fromUtf8(c.scheme)) << c.address;
        EXPECT_EQ(page->host, QString::fromUtf8(c.host)) << c.address;
        EXPECT_EQ(page->path, QString::fromUtf8(c.path)) << c.address;
        EXPECT_EQ(page->query, QString::fromUtf8(c.query)) << c.address;
    }
}

TEST(PageAddress, RefusesWhatNoHostOrPortCanBe)
{
    for (const char* address :
         {"https://host:99999/", "https://host:12ab/", "https://host:1:2/", "https://[::1/", "https://[::1]x/",
          "https://exa mple.com/", "https://a%20b.com/", "https://a<b>.com/", "https://a[b.com/"})
        EXPECT_FALSE(PageAddress::parse(QString::fromUtf8(address))) << address;
}

TEST(PageAddress, DecodesSegmentsAndQueryValues)
{
    const PageAddress page = *PageAddress::parse(u"https://h/a%20b//c/?q=linear+algebra&v=&v=x&t%3D=1");
    EXPECT_EQ(page.pathSegments(), QStringList({"a b", "", "c", ""}));
    EXPECT_EQ(page.queryValue(u"q"), QStringLiteral("linear algebra"));
    EXPECT_EQ(page.queryValue(u"v"), QString());  // the first one, even when empty
    EXPECT_EQ(page.queryValue(u"t="), QStringLiteral("1"));
    EXPECT_FALSE(page.queryValue(u"missing"));
    EXPECT_TRUE(PageAddress::parse(u"https://h")->pathSegments().isEmpty());
    EXPECT_TRUE(PageAddress::parse(u"https://h/")->pathSegments().isEmpty());
}

TEST(LooksLikeHostPort, HostColonDigitsThenSlashOrEnd)
{
    const std::pair<const char*, bool> cases[] = {
        {"localhost:3000", true},  {"localhost:3000/app", true},
        {"127.0.0.1:8000/", true}, {"localhost:3000?x", false},
        {"localhost:", false},     {"mailto:ana@example.com", false},
        {":3000", false},          {"local_host:3000", false},
    };
    for (const auto& [address, hostPort] : cases)
        EXPECT_EQ(looksLikeHostPort(QString::fromUtf8(address)), hostPort) << address;
}

}  // namespace
