// The guard turns every open tab into a work item and checks it once a
// second; a thousand typical addresses must take well under 2 ms in all.

#include "services/workspace/workspace.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <array>

namespace {

// The i-th address takes pattern i modulo 20 and carries i as its number, so a thousand addresses
// go through the whole mix 50 times. Address 21, for example, is the Wikipedia pattern ending in
// "#Section_21".
QStringList typicalAddresses(int count)
{
    // Web pages, browser pages, a local server, a file and a mail link are mixed on purpose, so
    // one pass meets many shapes of address. The two patterns without %1 come out the same in
    // every round; in the others the number changes.
    static const std::array<const char*, 20> patterns{
        "https://www.google.com/search?q=linear+algebra+eigenvalues+%1&sourceid=chrome&ie=UTF-8",
        "https://en.wikipedia.org/wiki/Eigenvalues_and_eigenvectors#Section_%1",
        "https://www.youtube.com/watch?v=dQw4w9WgX%1&list=PLZHQObOWTQDPD3MizzM2xVFitgF8hE_ab&index=%1",
        "https://youtu.be/aircAruvnK%1?si=abcdef",
        "https://www.youtube.com/@3blue1brown/videos?page=%1",
        "https://github.com/quorvel/notes/pull/%1/files",
        "https://docs.python.org/3/library/itertools.html#itertools.product%1",
        "https://stackoverflow.com/questions/%1/how-to-iterate-over-rows-in-a-dataframe",
        "https://mail.google.com/mail/u/0/#inbox/FMfcgzGxSR%1",
        "https://chat.openai.example/c/%1",
        "https://old.reddit.com/r/learnmath/comments/%1/",
        "https://m.facebook.com/groups/%1",
        "chrome://newtab/",
        "chrome-extension://abcdefghijklmnopabcdefghijklmnop/options.html?tab=%1",
        "localhost:3000/app/%1",
        "file:///home/ana/courses/algebra/chapter%1.pdf",
        "about:blank",
        "mailto:tutor%1@example.edu",
        "https://www.khanacademy.org/math/linear-algebra/unit-%1",
        "https://docs.google.com/document/d/1AbCdEf%1/edit",
    };
    QStringList addresses;
    addresses.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString pattern = QString::fromUtf8(patterns[i % patterns.size()]);
        // One arg() call fills every %1 in a pattern, as in the video address that has two.
        // Patterns without a marker skip it, because Qt prints a warning when arg() finds nothing
        // to replace.
        addresses.append(pattern.contains(QLatin1String("%1")) ? pattern.arg(i) : pattern);
    }
    return addresses;
}

Workspace typicalWorkspace(const QDateTime& now)
{
    Workspace workspace;
    for (const char* host : {"en.wikipedia.org", "docs.python.org", "github.com", "stackoverflow.com",
                             "khanacademy.org", "docs.google.com", "localhost", "file:chapter3.pdf"})
        workspace.add(WorkItem(ItemKind::site, QString::fromUtf8(host), QString::fromUtf8(host)));
    workspace.add(WorkItem(ItemKind::video, QStringLiteral("dqw4w9wgx2"), QStringLiteral("Eigenvectors")));
    workspace.add(
        WorkItem(ItemKind::app, QStringLiteral("code"), QStringLiteral("Code"), QStringLiteral("/usr/bin/code")));
    // The same ten minutes given twice, as an end (now plus 600 seconds) and as a length; change
    // both together.
    workspace.grant(WorkItem(ItemKind::site, QStringLiteral("mail.google.com"), QStringLiteral("Mail")),
                    now.addSecs(600), std::chrono::minutes(10));
    return workspace;
}

// The addresses, the workspace and the clock reading are made before the loop, so only itemForPage
// and check are timed. Every check gets the same now, the one the grant was counted from, so a
// long run sees the same state throughout.
void BM_ItemForPageAndCheck(benchmark::State& state)
{
    const QStringList addresses = typicalAddresses(static_cast<int>(state.range(0)));
    const QString title = QStringLiteral("A page title - Browser");
    const QDateTime now = QDateTime::currentDateTime();
    const Workspace workspace = typicalWorkspace(now);
    for (auto _ : state) {
        int needPermission = 0;
        for (const QString& address : addresses)
            if (const std::optional<WorkItem> item = itemForPage(address, title))
                needPermission += workspace.check(*item, now) == Verdict::needsPermission;
        // Without a use of the count the compiler could drop the checks being measured.
        benchmark::DoNotOptimize(needPermission);
    }
    // One iteration handles the whole list, so this makes the reported rate one per address.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ItemForPageAndCheck)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

