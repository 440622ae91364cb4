#include "services/workspace/workspace.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QDateTime t0(QDate(2026, 3, 2), QTime(9, 0));

WorkItem app(const char* key, std::optional<QString> path = std::nullopt, const char* title = "")
{
    return WorkItem(ItemKind::app, QString::fromUtf8(key), QString::fromUtf8(title), std::move(path));
}

WorkItem site(const char* host)
{
    return WorkItem(ItemKind::site, QString::fromUtf8(host), QString::fromUtf8(host));
}

struct SystemCase {
    const char* key;
    std::optional<const char*> path;
    Verdict verdict;
};

void PrintTo(const SystemCase& c, std::ostream* os)
{
    *os << c.key << " at " << c.path.value_or("(no path)");
}

class SystemApps : public testing::TestWithParam<SystemCase> {};

// An empty workspace: only the system's own programs pass unasked.
TEST_P(SystemApps, AreExemptOnlyWhereTheSystemKeepsThem)
{
    const SystemCase& c = GetParam();
    const std::optional<QString> path = c.path ? std::optional(QString::fromUtf8(*c.path)) : std::nullopt;
    EXPECT_EQ(Workspace().check(app(c.key, path), t0), c.verdict);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SystemApps,
    testing::Values(
        SystemCase{"explorer", std::nullopt, Verdict::inWorkspace},
        SystemCase{"explorer", "C:\\Windows\\explorer.exe", Verdict::inWorkspace},
        SystemCase{"explorer", "c:/windows/explorer.exe", Verdict::inWorkspace},
        SystemCase{"explorer", "C:\\Users\\ana\\Downloads\\explorer.exe", Verdict::needsPermission},
        SystemCase{"explorer", "", Verdict::needsPermission},
        SystemCase{"explorer", "D:\\Windows\\System32\\explorer.exe", Verdict::needsPermission},
        SystemCase{"taskmgr", "D:\\Windows\\System32\\Taskmgr.exe", Verdict::inWorkspace},
        SystemCase{"snippingtool", "C:\\Program Files\\WindowsApps\\Microsoft.ScreenSketch_11.2\\SnippingTool.exe",
                   Verdict::inWorkspace},
        SystemCase{"snippingtool", "D:\\Tools\\SnippingTool.exe", Verdict::needsPermission},
        SystemCase{"finder", "/System/Library/CoreServices/Finder.app/Contents/MacOS/Finder", Verdict::inWorkspace},
        SystemCase{"finder", "/Applications/Finder.app/Contents/MacOS/Finder", Verdict::needsPermission},
        // This program's own name is held to its exact path.
        SystemCase{"quorvel", "C:\\Windows\\quorvel.exe", Verdict::needsPermission},
        SystemCase{"quorvel", "/tmp/quorvel", Verdict::needsPermission},
        SystemCase{"gedit", std::nullopt, Verdict::needsPermission}));

TEST(Workspace, ThisProgramAtItsOwnPathIsExempt)
{
    const QString own = QCoreApplication::applicationFilePath().toUpper();
    EXPECT_EQ(Workspace().check(app("quorvel", own), t0), Verdict::inWorkspace);
}

TEST(Workspace, AllowedAppMustRunFromTheFolderItWasAllowedFrom)
{
    Workspace workspace;
    workspace.add(app("code", QStringLiteral("/Opt/Code/code"), "Editor"));
    workspace.add(site("example.com"));

    EXPECT_EQ(workspace.check(app("code", QStringLiteral("/opt/code/CODE")), t0), Verdict::inWorkspace);
    EXPECT_EQ(workspace.check(app("code"), t0), Verdict::inWorkspace);
    EXPECT_EQ(workspace.check(app("code", QStringLiteral("/home/ana/code")), t0), Verdict::needsPermission);
    EXPECT_EQ(workspace.check(site("example.com"), t0), Verdict::inWorkspace);
    EXPECT_EQ(workspace.check(site("other.com"), t0), Verdict::needsPermission);

    // A pass covers the copy at the other path while it runs.
    const WorkItem elsewhere = app("code", QStringLiteral("/home/ana/code"));
    ASSERT_TRUE(workspace.grant(elsewhere, t0.addSecs(60), 60s));
    EXPECT_EQ(workspace.check(elsewhere, t0), Verdict::onPass);

    // An allowed app that was added without a path runs from anywhere.
    workspace.add(app("gedit"));
    EXPECT_EQ(workspace.check(app("gedit", QStringLiteral("/anywhere/gedit")), t0), Verdict::inWorkspace);
}

TEST(Workspace, PassEndsExactlyAtItsExpiry)
{
    Workspace workspace;
    const WorkItem game = site("poki.com");
    ASSERT_TRUE(workspace.grant(game, t0.addSecs(600), 10min));

    EXPECT_EQ(workspace.check(game, t0.addMSecs(599'999)), Verdict::onPass);
    EXPECT_TRUE(workspace.expiredGrants(t0.addMSecs(599'999)).isEmpty());

    EXPECT_EQ(workspace.check(game, t0.addSecs(600)), Verdict::needsPermission);
    EXPECT_EQ(workspace.expiredGrants(t0.addSecs(600)), QStringList{game.id()});
    EXPECT_TRUE(workspace.remaining(t0.addSecs(600)).empty());

    // Expired passes stay until revoked.
    EXPECT_EQ(workspace.expiredGrants(t0.addSecs(900)), QStringList{game.id()});
    workspace.revoke(game);
    EXPECT_TRUE(workspace.expiredGrants(t0.addSecs(900)).isEmpty());
    EXPECT_EQ(workspace.unlocksUsed(), 1);
}

TEST(Workspace, TwoPassesAndNoMore)
{
    Workspace workspace;
    const WorkItem chat = site("discord.com");
    EXPECT_EQ(workspace.passesLeft(), 2);
    ASSERT_TRUE(workspace.grant(chat, t0.addSecs(60), 1min));
    // The same item again costs a pass of its own, and keeps its first title.
    ASSERT_TRUE(
        workspace.grant(WorkItem(ItemKind::site, chat.key(), QStringLiteral("Renamed")), t0.addSecs(120), 2min));
    EXPECT_EQ(workspace.unlocksUsed(), 2);
    EXPECT_EQ(workspace.passesLeft(), 0);
    EXPECT_FALSE(workspace.canPass());
    EXPECT_EQ(workspace.labelFor(chat.id()), QStringLiteral("discord.com"));

    const WorkItem late = app("steam", std::nullopt, "Steam");
    EXPECT_FALSE(workspace.grant(late, t0.addSecs(600), 10min));
    EXPECT_EQ(workspace.unlocksUsed(), 2);
    EXPECT_FALSE(workspace.labelFor(late.id()));
    EXPECT_EQ(workspace.check(late, t0), Verdict::needsPermission);
    EXPECT_TRUE(workspace.expiredGrants(t0.addSecs(3600)) == QStringList{chat.id()});
}

TEST(Workspace, RemainingListsRunningPassesInGrantOrder)
{
    Workspace workspace;
    ASSERT_TRUE(workspace.grant(site("b.com"), t0.addSecs(300), 5min));
    ASSERT_TRUE(workspace.grant(site("a.com"), t0.addSecs(30), 30s));
    const auto left = workspace.remaining(t0.addSecs(10));
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0], std::pair(QStringLiteral("site:b.com"), std::chrono::milliseconds(290s)));
    EXPECT_EQ(left[1], std::pair(QStringLiteral("site:a.com"), std::chrono::milliseconds(20s)));
    EXPECT_EQ(workspace.remaining(t0.addSecs(30)).size(), 1u);
}

TEST(Workspace, PassFractionCountsWholeSeconds)
{
    Workspace workspace;
    ASSERT_TRUE(workspace.grant(site("one.com"), t0.addSecs(1), 1s));
    ASSERT_TRUE(workspace.grant(site("ten.com"), t0.addSecs(600), 10min));
    const struct {
        const char* id;
        QDateTime now;
        double fraction;
    } cases[] = {
        {"site:one.com", t0.addMSecs(500), 0.0},  // half a second left is no whole second
        {"site:one.com", t0, 1.0},
        {"site:ten.com", t0, 1.0},
        {"site:ten.com", t0.addSecs(300), 0.5},
        {"site:ten.com", t0.addMSecs(300'500), 299.0 / 600.0},
        {"site:ten.com", t0.addSecs(-60), 1.0},  // clamped
        {"site:ten.com", t0.addSecs(700), 0.0},
        {"site:none.com", t0, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(workspace.passFraction(QString::fromUtf8(c.id), c.now), c.fraction)
            << c.id << " at " << c.now.toString().toStdString();
}

TEST(Workspace, PassFractionOfAZeroLengthPassIsZero)
{
    Workspace workspace;
    ASSERT_TRUE(workspace.grant(site("zero.com"), t0.addSecs(60), 999ms));
    EXPECT_EQ(workspace.passFraction(QStringLiteral("site:zero.com"), t0), 0.0);
}

TEST(Workspace, AddKeepsOrderTitlesAndLowercasedPaths)
{
    Workspace workspace({QStringLiteral("site:first.com"), QStringLiteral("site:first.com")});
    workspace.add(app("code", QStringLiteral("/Opt/Code/code"), "  Editor "));
    workspace.add(app("notes", std::nullopt, "   "));
    workspace.add(app("blank", QString(), "Blank"));
    workspace.add(app("code", QStringLiteral("/Opt/Code/code"), "Editor again"));

    EXPECT_EQ(workspace.allowed(), QStringList({"site:first.com", "app:code", "app:notes", "app:blank"}));
    EXPECT_EQ(workspace.labelFor(QStringLiteral("app:code")), QStringLiteral("Editor again"));
    EXPECT_FALSE(workspace.labelFor(QStringLiteral("app:notes")));
    EXPECT_EQ(workspace.paths(), TextMap({{"app:code", "/opt/code/code"}}));

    workspace.remove(app("code"));
    EXPECT_EQ(workspace.allowed(), QStringList({"site:first.com", "app:notes", "app:blank"}));
    EXPECT_FALSE(workspace.labelFor(QStringLiteral("app:code")));
    EXPECT_TRUE(workspace.paths().empty());
}

TEST(Workspace, StoredFormsKeepInsertionOrder)
{
    Workspace workspace;
    workspace.add(site("zeta.com"));
    workspace.add(app("alpha", QStringLiteral("C:\\Apps\\Alpha.exe"), "Alpha \"α\""));
    workspace.add(WorkItem(ItemKind::site, QStringLiteral("mailto:"), QString()));
    workspace.add(app("notes"));

    EXPECT_EQ(workspace.allowedJson(),
              QStringLiteral(
                  R"({"site:zeta.com":"zeta.com","app:alpha":"Alpha \"α\"","site:mailto:":"","app:notes":"notes"})"));
    EXPECT_EQ(workspace.pathsJson(), QStringLiteral(R"({"app:alpha":"c:\\apps\\alpha.exe"})"));
    EXPECT_EQ(encodeTextMap({}), QStringLiteral("{}"));
}

TEST(Workspace, RestoreRebuildsWhatWasStored)
{
    Workspace before;
    before.add(site("zeta.com"));
    before.add(app("code", QStringLiteral("/opt/code/code"), "Editor"));
    before.add(app("notes"));
    ASSERT_TRUE(before.grant(site("poki.com"), t0.addSecs(600), 10min));

    const Workspace after = Workspace::restore(decodeTextMap(before.allowedJson()), before.unlocksUsed(),
                                               decodeTextMap(before.pathsJson()));
    EXPECT_EQ(after.allowed(), before.allowed());
    EXPECT_EQ(after.allowedJson(), before.allowedJson());
    EXPECT_EQ(after.pathsJson(), before.pathsJson());
    EXPECT_EQ(after.labelFor(QStringLiteral("app:notes")), QStringLiteral("notes"));
    EXPECT_EQ(after.check(app("code", QStringLiteral("/home/ana/code")), t0), Verdict::needsPermission);
    // The running pass is gone but still counted.
    EXPECT_EQ(after.check(site("poki.com"), t0), Verdict::needsPermission);
    EXPECT_EQ(after.unlocksUsed(), 1);
    EXPECT_EQ(after.passesLeft(), 1);
}

TEST(Workspace, RestoreClampsTheUsedCount)
{
    const struct {
        int stored;
        int used;
        int left;
    } cases[] = {{5, 2, 0}, {2, 2, 0}, {1, 1, 1}, {0, 0, 2}, {-1, 0, 2}};
    for (const auto& c : cases) {
        const Workspace workspace = Workspace::restore({}, c.stored, {});
        EXPECT_EQ(workspace.unlocksUsed(), c.used) << c.stored;
        EXPECT_EQ(workspace.passesLeft(), c.left) << c.stored;
        EXPECT_EQ(workspace.canPass(), c.left > 0) << c.stored;
    }
}

TEST(TextMapJson, DecodesObjectsOnlyAndKeepsTheirOrder)
{
    const struct {
        const char* json;
        TextMap map;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"not json", {}},
        {"[\"a\",\"b\"]", {}},
        {"\"text\"", {}},
        {"{\"a\":", {}},
        {"{}", {}},
        {R"({"z":"last","a":"first"})", {{"z", "last"}, {"a", "first"}}},
        {R"({"n":5,"b":true,"x":null,"o":{"k":[1,2]},"s":"α"})",
         {{"n", "5"}, {"b", "true"}, {"x", "null"}, {"o", R"({"k":[1,2]})"}, {"s", "α"}}},
        {R"({"k":"one","k":"two"})", {{"k", "two"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeTextMap(QString::fromUtf8(c.json)), c.map) << c.json;
}

}  // namespace
