// The window tracker on a GNOME session: native Wayland and XWayland windows
// of real programs under a real headless GNOME Shell, through the program's
// own shell extension, checked against what the shell itself lists.
#include "services/monitor/window_tracker.h"
#include "services/monitor/window_tracker_gnome.h"
#include "support/desktop/gnome_session.h"
#include "support/event_loop.h"
#include "support/log_capture.h"
#include "support/unique_title.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>

namespace {

// One shell for the suite: starting one takes seconds.
class GnomeTracker : public testing::Test {
  protected:
    static void SetUpTestSuite() { gnome = new GnomeSession(GnomeSession::Extension::enabled); }
    static void TearDownTestSuite()
    {
        delete gnome;
        gnome = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(gnome->failure().isEmpty()) << gnome->failure().toStdString();
        tracker = createWindowTracker();
    }

    std::optional<WindowInfo> listedFor(qint64 pid)
    {
        for (const QJsonValue& window : gnome->shellWindows())
            if (window[QLatin1String("pid")].toInteger() == pid)
                for (const WindowInfo& known : tracker->allWindows())
                    if (known.handle == static_cast<WindowHandle>(window[QLatin1String("id")].toInteger()))
                        return known;
        return std::nullopt;
    }

    std::optional<QJsonObject> shellWindow(WindowHandle handle)
    {
        for (const QJsonValue& window : gnome->shellWindows())
            if (static_cast<WindowHandle>(window[QLatin1String("id")].toInteger()) == handle)
                return window.toObject();
        return std::nullopt;
    }

    bool waitForListed(qint64 pid, bool minimized = false)
    {
        return waitUntil([&] {
            const std::optional<WindowInfo> window = listedFor(pid);
            return window && !window->title.isEmpty() && window->minimized == minimized;
        }, 20000);
    }

    bool focusedInShell(WindowHandle handle)
    {
        const std::optional<QJsonObject> shell = shellWindow(handle);
        return shell && shell->value(QLatin1String("focused")).toBool();
    }

    // Brings a window to the front through the tracker until `inFront` says it
    // is there. A window takes the focus as its first frame shows (the shell's
    // focus on map), which can come well after the shell listed it, even after
    // it was brought to the front once: whatever took the focus, the window is
    // brought forward again, as the guard does at its next look.
    bool bringToFront(WindowHandle handle, const std::function<bool()>& inFront)
    {
        return waitUntil([&] {
            tracker->restore(handle);
            return waitUntil(inFront, 2000);
        }, 30000);
    }

    std::string shellSays() { return QJsonDocument(gnome->shellWindows()).toJson().toStdString(); }

    static inline GnomeSession* gnome = nullptr;
    std::unique_ptr<WindowTracker> tracker;
};

QString programPath(const QString& program)
{
    return QFileInfo(QStandardPaths::findExecutable(program)).canonicalFilePath();
}

TEST_F(GnomeTracker, ListsEveryWindowWithItsProgramAndTheOneInFront)
{
    const QString notes = uniqueTitle("Notes");
    const QString chat = uniqueTitle("Chat");
    struct Opened {
        const char* kind;
        qint64 pid;
        QString path;
        QString title;
    } opened[] = {
        {"Qt on Wayland", gnome->openQtWindow(notes), QFileInfo(QStringLiteral(TEST_WINDOW)).canonicalFilePath(), notes},
        {"GTK on Wayland", gnome->openGtkWindow(), programPath(QStringLiteral("gtk3-demo")), {}},
        {"X11 through XWayland", gnome->openXWindow(chat), programPath(QStringLiteral("xmessage")), chat},
    };
    for (const Opened& window : opened) {
        SCOPED_TRACE(window.kind);
        ASSERT_TRUE(waitForListed(window.pid));
        const WindowInfo listed = *listedFor(window.pid);
        EXPECT_EQ(listed.path, window.path);
        EXPECT_EQ(listed.process, QFileInfo(window.path).fileName().toLower());
        if (!window.title.isEmpty()) {
            EXPECT_EQ(listed.title, window.title);
        }
    }

    // Brought to the front through the tracker, each is the one in front for
    // the tracker and for the shell alike. The guard takes the window in front
    // first by itself, whatever the order of the list.
    for (const Opened& window : opened) {
        SCOPED_TRACE(window.kind);
        const WindowHandle handle = listedFor(window.pid)->handle;
        ASSERT_TRUE(bringToFront(handle, [&] {
            return tracker->getActiveWindow() && tracker->getActiveWindow()->handle == handle && focusedInShell(handle);
        })) << shellSays();
    }

    // The shell reports every window it has; the tracker lists those the
    // rule lets through (the three opened here among them), in the shell's
    // order and as the shell says they are.
    const QJsonArray shell = gnome->shellWindows();
    const QList<WindowInfo> tracked = tracker->allWindows();
    ASSERT_GE(tracked.size(), qsizetype(std::size(opened)));
    qsizetype next = 0;
    for (const WindowInfo& window : tracked) {
        while (next < shell.size() && static_cast<WindowHandle>(shell[next][QLatin1String("id")].toInteger()) != window.handle)
            ++next;
        ASSERT_LT(next, shell.size()) << window.toString().toStdString() << " is not in the shell's order";
        EXPECT_EQ(window.title, shell[next][QLatin1String("title")].toString());
        EXPECT_EQ(window.minimized, shell[next][QLatin1String("minimized")].toBool());
    }
}

TEST_F(GnomeTracker, MinimisesAWindowAndBringsItBack)
{
    const qint64 pid = gnome->openQtWindow(uniqueTitle("Paper"));
    ASSERT_TRUE(waitForListed(pid));
    const WindowHandle handle = listedFor(pid)->handle;
    ASSERT_TRUE(bringToFront(handle, [&] { return focusedInShell(handle); })) << shellSays();

    tracker->minimize(handle);
    ASSERT_TRUE(waitForListed(pid, true));
    EXPECT_TRUE(shellWindow(handle)->value(QLatin1String("minimized")).toBool());
    EXPECT_FALSE(tracker->getActiveWindow() && tracker->getActiveWindow()->handle == handle);

    tracker->restore(handle);
    ASSERT_TRUE(waitForListed(pid, false));
    EXPECT_FALSE(shellWindow(handle)->value(QLatin1String("minimized")).toBool());
    ASSERT_TRUE(waitUntil([&] { return tracker->getActiveWindow() && tracker->getActiveWindow()->handle == handle; }, 10000))
        << shellSays();
}

TEST_F(GnomeTracker, AWindowThatClosesLeavesTheList)
{
    const QString title = uniqueTitle("Short");
    QProcess closing;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    closing.setProcessEnvironment(environment);
    closing.start(QStringLiteral(TEST_WINDOW), {title});
    ASSERT_TRUE(waitForListed(closing.processId()));
    closing.kill();
    closing.waitForFinished(5000);
    ASSERT_TRUE(waitUntil([&] {
        const QList<WindowInfo> all = tracker->allWindows();
        return std::ranges::none_of(all, [&](const WindowInfo& window) { return window.title == title; });
    }, 10000));
}

// A new login (or the shell crashing) takes the extension away for a moment:
// the tracker says so once, answers nothing meanwhile, and reads the windows
// again when the extension is back.
TEST_F(GnomeTracker, TheShellRestartingEmptiesTheListUntilItIsBack)
{
    ASSERT_TRUE(waitForListed(gnome->openQtWindow(uniqueTitle("Before"))));
    LogCapture log;
    gnome->restartShell();
    ASSERT_TRUE(gnome->failure().isEmpty()) << gnome->failure().toStdString();
    ASSERT_EQ(log.lines().size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("[WindowTracker] ")));
    tracker->minimize(1);
    tracker->restore(1);

    const qint64 after = gnome->openXWindow(uniqueTitle("After"));
    ASSERT_TRUE(waitForListed(after));
    EXPECT_EQ(log.lines().size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
}

// What the user would see in the shell's own extension list.
TEST_F(GnomeTracker, TheShellHoldsTheExtensionValidAndEnabled)
{
    EXPECT_EQ(gnome->extensionInfo().value(QStringLiteral("state")).toInt(), 1);
    QProcess info;
    info.start(QStringLiteral("gnome-extensions"), {QStringLiteral("info"), QLatin1String(gnome_window_watch::uuid)});
    ASSERT_TRUE(info.waitForFinished(10000));
    const QString printed = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("State: ENABLED"))) << printed.toStdString();
}

} // namespace
