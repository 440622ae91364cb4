#include "services/workspace/work_item.h"

#include <gtest/gtest.h>

namespace {

struct PageCase {
    const char* address;
    const char* pageTitle;
    const char* id;  // nullptr: no item
    const char* title;
};

void PrintTo(const PageCase& c, std::ostream* os)
{
    *os << '"' << c.address << '"';
}

class ItemForPage : public testing::TestWithParam<PageCase> {};

TEST_P(ItemForPage, GivesTheExpectedItem)
{
    const PageCase& c = GetParam();
    const std::optional<WorkItem> item = itemForPage(QString::fromUtf8(c.address), QString::fromUtf8(c.pageTitle));
    if (!c.id) {
        EXPECT_FALSE(item) << item->text().toStdString();
        return;
    }
    ASSERT_TRUE(item);
    EXPECT_EQ(item->id(), QString::fromUtf8(c.id));
    EXPECT_EQ(item->title(), QString::fromUtf8(c.title));
    EXPECT_FALSE(item->path());
}

INSTANTIATE_TEST_SUITE_P(
    Empty, ItemForPage,
    testing::Values(PageCase{"", "Tab", nullptr, nullptr}, PageCase{"   ", "Tab", nullptr, nullptr},
                    // The emptiness test comes before the prefixes go.
                    PageCase{"view-source:", "Source", "site:unreadable", "Source"},
                    PageCase{"view-source:  ", "", "site:unreadable", "A page"},
                    PageCase{"view-source: VIEW-SOURCE:https://Example.com/a", "", "site:example.com", "example.com"}));

INSTANTIATE_TEST_SUITE_P(
    OneItemPerScheme, ItemForPage,
    testing::Values(PageCase{"about:blank", "", nullptr, nullptr}, PageCase{"About:NewTab", "", nullptr, nullptr},
                    PageCase{"about:config", "Advanced", "site:about:", "about: page"},
                    PageCase{"about:settings", "", "site:about:", "about: page"},
                    PageCase{"mailto:ana@example.com", "", "site:mailto:", "mailto: page"},
                    PageCase{"MAILTO:bob@example.com?subject=hi", "", "site:mailto:", "mailto: page"},
                    PageCase{"javascript:void(0)", "", "site:javascript:", "javascript: page"}));

INSTANTIATE_TEST_SUITE_P(
    Hosts, ItemForPage,
    testing::Values(PageCase{"localhost:3000/app", "Dev", "site:localhost", "localhost"},
                    PageCase{"localhost:3000", "", "site:localhost", "localhost"},
                    PageCase{"127.0.0.1:8000/admin", "", "site:127.0.0.1", "127.0.0.1"},
                    PageCase{"en.wikipedia.org/wiki/Matrix", "", "site:en.wikipedia.org", "en.wikipedia.org"},
                    PageCase{"https://WWW.Example.COM./path?q=1", "", "site:example.com", "example.com"},
                    PageCase{"https://www.m.example.com..", "", "site:example.com", "example.com"},
                    // Only the prefixes in that order go.
                    PageCase{"https://m.www.example.com", "", "site:www.example.com", "www.example.com"},
                    PageCase{"http://user:pw@docs.example.org:8443/x#y", "", "site:docs.example.org",
                             "docs.example.org"},
                    PageCase{"https://", "Odd", "site:unreadable", "Odd"},
                    PageCase{"https://.", "", "site:unreadable", "A page"},
                    PageCase{"https://[::1", "Broken", "site:unreadable", "Broken"},
                    PageCase{"blob:https://example.com/1234", "Blob", "site:unreadable", "Blob"}));

INSTANTIATE_TEST_SUITE_P(BrowserPages, ItemForPage,
                         testing::Values(PageCase{"chrome://newtab/", "New Tab", nullptr, nullptr},
                                         PageCase{"chrome://new-tab-page", "", nullptr, nullptr},
                                         PageCase{"chrome://settings/privacy", "", nullptr, nullptr},
                                         PageCase{"edge://extensions", "", nullptr, nullptr},
                                         PageCase{"brave://history", "", nullptr, nullptr},
                                         PageCase{"vivaldi://downloads", "", nullptr, nullptr},
                                         PageCase{"opera://bookmarks", "", nullptr, nullptr},
                                         PageCase{"about://blank", "", nullptr, nullptr},
                                         PageCase{"chrome://flags", "", "site:chrome://flags", "chrome://flags"},
                                         PageCase{"chrome-extension://AbCdEf/options.html", "Options",
                                                  "site:chrome-extension://abcdef", "chrome-extension://abcdef"},
                                         PageCase{"devtools://devtools/bundled/inspector.html", "",
                                                  "site:devtools://devtools", "devtools://devtools"}));

// A file is known by its full path, so a file of the same name in another
// folder is another item; Windows' drive paths ignore case as Windows does.
INSTANTIATE_TEST_SUITE_P(Files, ItemForPage,
                         testing::Values(PageCase{"file:///home/ana/Notes/Linear%20Algebra.PDF", "",
                                                  "site:file:/home/ana/Notes/Linear Algebra.PDF", "Linear Algebra.PDF"},
                                         PageCase{"file:///home/ana/Other/Linear%20Algebra.PDF", "",
                                                  "site:file:/home/ana/Other/Linear Algebra.PDF", "Linear Algebra.PDF"},
                                         PageCase{"file:///C:/Users/ana/essay.docx", "",
                                                  "site:file:/c:/users/ana/essay.docx", "essay.docx"},
                                         PageCase{"file://server/share/notes.html", "",
                                                  "site:file://server/share/notes.html", "notes.html"},
                                         PageCase{"file:///home/ana/course/", "", "site:file:/home/ana/course", "course"},
                                         PageCase{"file:///", "", "site:file:/", "file"}));

INSTANTIATE_TEST_SUITE_P(
    YouTube, ItemForPage,
    testing::Values(PageCase{"https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=42", "Eigenvectors - YouTube",
                             "video:dqw4w9wgxcq", "Eigenvectors - YouTube"},
                    PageCase{"https://www.youtube.com/watch?v=AbC123", "  ", "video:abc123", "YouTube video"},
                    PageCase{"https://youtu.be/XyZ789?si=share", "", "video:xyz789", "YouTube video"},
                    PageCase{"https://m.youtube.com/shorts/Short1", "", "video:short1", "YouTube video"},
                    PageCase{"https://www.youtube-nocookie.com/embed/Emb1?start=3", "", "video:emb1", "YouTube video"},
                    PageCase{"https://www.youtube.com/live/Live1", "", "video:live1", "YouTube video"},
                    PageCase{"https://www.youtube.com/v/Old1", "", "video:old1", "YouTube video"},
                    PageCase{"https://music.youtube.com/watch?v=Song1", "", "video:song1", "YouTube video"},
                    PageCase{"youtube.com/watch?v=NoScheme", "", "video:noscheme", "YouTube video"},
                    // No video id: the site of the cleaned host.
                    PageCase{"https://www.youtube.com/", "YouTube", "site:youtube.com", "youtube.com"},
                    PageCase{"https://www.youtube.com/@3blue1brown/videos", "", "site:youtube.com", "youtube.com"},
                    PageCase{"https://www.youtube.com/watch?v=", "", "site:youtube.com", "youtube.com"},
                    PageCase{"https://www.youtube.com/shorts/", "", "site:youtube.com", "youtube.com"},
                    PageCase{"https://www.youtube.com/shorts", "", "site:youtube.com", "youtube.com"},
                    PageCase{"https://youtu.be/", "", "site:youtu.be", "youtu.be"},
                    PageCase{"https://studio.youtube.com/video/Abc/edit?v=Abc", "", "site:studio.youtube.com",
                             "studio.youtube.com"},
                    PageCase{"https://notyoutube.com/watch?v=Abc", "", "site:notyoutube.com", "notyoutube.com"}));

TEST(ItemForApp, KeyIsTheLowercasedNameWithoutExe)
{
    const WorkItem item = itemForApp(QStringLiteral("Code.EXE"), QStringLiteral("main.cpp - Code"),
                                     QStringLiteral("C:\\Program Files\\Code\\Code.exe"));
    EXPECT_EQ(item.id(), QStringLiteral("app:code"));
    EXPECT_EQ(item.title(), QStringLiteral("main.cpp - Code"));
    EXPECT_EQ(item.path(), QStringLiteral("C:\\Program Files\\Code\\Code.exe"));
    EXPECT_EQ(itemForApp(QStringLiteral("my.exe.tool.exe"), QString()).key(), QStringLiteral("my.tool"));
    EXPECT_FALSE(itemForApp(QStringLiteral("gedit"), QString()).path());
}

TEST(WorkItem, EqualAndHashedByIdOnly)
{
    const WorkItem a(ItemKind::app, QStringLiteral("code"), QStringLiteral("One"), QStringLiteral("/a/code"));
    const WorkItem b(ItemKind::app, QStringLiteral("code"), QStringLiteral("Two"));
    const WorkItem site(ItemKind::site, QStringLiteral("code"), QStringLiteral("One"));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, site);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(std::hash<WorkItem>{}(a), std::hash<WorkItem>{}(b));
    EXPECT_EQ(QSet<WorkItem>({a, b, site}).size(), 2);
    EXPECT_EQ(a.text(), QStringLiteral("app:code (One)"));
}

TEST(KindOfId, FirstKindWhoseNameAndColonBeginTheId)
{
    const std::pair<const char*, ItemKind> cases[] = {
        {"app:code", ItemKind::app},
        {"video:abc", ItemKind::video},
        {"site:example.com", ItemKind::site},
        {"site:mailto:", ItemKind::site},
        {"application:x", ItemKind::site},
        {"app", ItemKind::site},
        {"", ItemKind::site},
        {"app:", ItemKind::app},
    };
    for (const auto& [id, kind] : cases)
        EXPECT_EQ(kindOfId(QString::fromUtf8(id)), kind) << id;
}

TEST(SelfPath, IsTheProgramPathLowercasedWithBackslashes)
{
    const QString path = selfPath();
    EXPECT_FALSE(path.isEmpty());
    EXPECT_FALSE(path.contains(u'/'));
    EXPECT_EQ(path, path.toLower());
#ifdef Q_OS_WIN
    EXPECT_TRUE(path.endsWith(QStringLiteral("\\workspace_test.exe"))) << path.toStdString();
#else
    EXPECT_TRUE(path.endsWith(QStringLiteral("\\workspace_test"))) << path.toStdString();
#endif
}

}  // namespace
