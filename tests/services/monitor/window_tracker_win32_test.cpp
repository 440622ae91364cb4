// The Win32 tracker on real windows of the system it runs on (under Wine on
// this machine): Notepad, a program of its own process, and a Qt window of
// the test's own, listed with their programs' full paths, minimised and
// brought back.
#include "services/monitor/window_tracker.h"

#include "support/event_loop.h"
#include "support/unique_title.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

class Win32Tracker : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("windows"))
            GTEST_SKIP() << "needs the Windows desktop, not " << QGuiApplication::platformName().toStdString();
        _tracker = createWindowTracker();
    }
    void TearDown() override
    {
        if (_notepad.state() != QProcess::NotRunning) {
            _notepad.kill();
            _notepad.waitForFinished(5000);
        }
    }

    // The window on the list that `match` picks, once the rule lists it.
    std::optional<WindowInfo> waitForWindow(const std::function<bool(const WindowInfo&)>& match,
                                            int timeoutMs = 20000)
    {
        std::optional<WindowInfo> found;
        waitUntil(
            [&] {
                found.reset();
                for (const WindowInfo& window : _tracker->allWindows()) {
                    if (match(window))
                        found = window;
                }
                return found.has_value();
            },
            timeoutMs);
        return found;
    }

    std::optional<WindowInfo> notepadWindow()
    {
        _notepad.start(QStringLiteral("notepad.exe"), {});
        if (!_notepad.waitForStarted(20000))
            return std::nullopt;
        return waitForWindow([&](const WindowInfo& w) { return w.process == QStringLiteral("notepad.exe"); });
    }

    std::unique_ptr<WindowTracker> _tracker;
    QProcess _notepad;
};

} // namespace

TEST_F(Win32Tracker, ListsAnotherProgramsWindowWithItsFullPath)
{
    const std::optional<WindowInfo> notepad = notepadWindow();
    ASSERT_TRUE(notepad) << "Notepad's window was never listed";
    EXPECT_TRUE(notepad->path.endsWith(QStringLiteral("\\notepad.exe"), Qt::CaseInsensitive)) << notepad->path.toStdString();
    EXPECT_TRUE(notepad->path.contains(QStringLiteral(":\\"))) << "not a full path: " << notepad->path.toStdString();
    EXPECT_FALSE(notepad->title.isEmpty());
    EXPECT_FALSE(notepad->minimized);
}

TEST_F(Win32Tracker, ListsAQtWindowUnderItsTitleAndThisProgramsPath)
{
    const QString title = uniqueTitle("Tracker test window");
    QWidget window;
    window.setWindowTitle(title);
    window.resize(400, 300);
    window.show();
    const std::optional<WindowInfo> listed = waitForWindow([&](const WindowInfo& w) { return w.title == title; });
    ASSERT_TRUE(listed) << "the Qt window was never listed";
    EXPECT_EQ(listed->path.compare(QDir::toNativeSeparators(QApplication::applicationFilePath()), Qt::CaseInsensitive), 0)
        << listed->path.toStdString();
    EXPECT_EQ(listed->handle, WindowHandle(window.winId()));

    // Too small to show anything worth watching: off the list.
    window.resize(120, 80);
    EXPECT_TRUE(waitUntil([&] {
        for (const WindowInfo& w : _tracker->allWindows()) {
            if (w.title == title)
                return false;
        }
        return true;
    }));
}

TEST_F(Win32Tracker, MinimisesAnotherProgramsWindowAndBringsItBackToTheFront)
{
    const std::optional<WindowInfo> notepad = notepadWindow();
    ASSERT_TRUE(notepad) << "Notepad's window was never listed";
    const WindowHandle handle = notepad->handle;
    auto isNotepad = [&](const WindowInfo& w) { return w.handle == handle; };

    _tracker->minimize(handle);
    const std::optional<WindowInfo> minimised =
        waitForWindow([&](const WindowInfo& w) { return isNotepad(w) && w.minimized; }, 10000);
    ASSERT_TRUE(minimised) << "Notepad was not minimised";

    _tracker->restore(handle);
    EXPECT_TRUE(waitForWindow([&](const WindowInfo& w) { return isNotepad(w) && !w.minimized; }, 10000))
        << "Notepad did not come back";
    EXPECT_TRUE(waitUntil([&] {
        const std::optional<WindowInfo> active = _tracker->getActiveWindow();
        return active && active->handle == handle;
    })) << "Notepad is not in front";
}
