// The list a desktop that reports its windows sent last: which program each
// window is, read from real processes, and the give-up when the watch is gone.
#include "services/monitor/window_tracker_reported_linux.h"

#include "support/log_capture.h"
#include "support/qt_print.h"
#include "support/renamed_program.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

ReportedWindows::Entry entry(WindowHandle handle, qint64 pid, bool active = false)
{
    ReportedWindows::Entry reported;
    reported.window.handle = handle;
    reported.window.title = QStringLiteral("Window %1").arg(handle);
    reported.pid = pid;
    reported.active = active;
    reported.width = 1280;
    reported.height = 800;
    return reported;
}

QStringList paths(ReportedWindows& reported)
{
    QStringList found;
    for (const WindowInfo& window : reported.windows())
        found.append(window.path);
    return found;
}

TEST(ReportedWindows, WindowsKeepTheOrderGivenAndNameTheirPrograms)
{
    RenamedProgram editor(QStringLiteral("Editor"));
    RenamedProgram player(QStringLiteral("player"));
    ASSERT_TRUE(editor.running() && player.running());
    ReportedWindows reported;

    reported.take({entry(7, player.pid()), entry(3, editor.pid(), true), entry(5, player.pid())});

    ASSERT_EQ(reported.windows().size(), 3);
    EXPECT_EQ(reported.windows()[0].handle, 7u);
    EXPECT_EQ(reported.windows()[1].handle, 3u);
    EXPECT_EQ(reported.windows()[2].handle, 5u);
    EXPECT_EQ(paths(reported), QStringList({player.path(), editor.path(), player.path()}));
    EXPECT_EQ(reported.windows()[1].process, QStringLiteral("editor"));
    EXPECT_EQ(reported.windows()[1].title, QStringLiteral("Window 3"));
    ASSERT_TRUE(reported.active().has_value());
    EXPECT_EQ(*reported.active(), reported.windows()[1]) << "the window in front comes with its program";

    reported.take({entry(7, player.pid())});
    EXPECT_EQ(reported.active(), std::nullopt);
}

// Whether the program is read again shows once the process has ended: a
// program read before stays, one read now is unknown.
TEST(ReportedWindows, ProgramIsReadAgainOnlyForAWindowNewToTheListOrANewProcess)
{
    RenamedProgram first(QStringLiteral("first"));
    RenamedProgram second(QStringLiteral("second"));
    ASSERT_TRUE(first.running() && second.running());
    ReportedWindows reported;
    reported.take({entry(1, first.pid()), entry(2, first.pid())});
    first.end();

    reported.take({entry(1, first.pid()), entry(2, first.pid()), entry(3, first.pid())});
    EXPECT_EQ(paths(reported), QStringList({first.path(), first.path(), QString()}));

    // Window 2 is left off a list, so it is new again on the next one.
    reported.take({entry(1, first.pid())});
    reported.take({entry(1, first.pid()), entry(2, first.pid())});
    EXPECT_EQ(paths(reported), QStringList({first.path(), QString()}));

    reported.take({entry(1, second.pid())});
    EXPECT_EQ(paths(reported), QStringList({second.path()}));
    EXPECT_EQ(reported.windows()[0].process, QStringLiteral("second"));
}

TEST(ReportedWindows, LosingTheWatchEmptiesTheListAndSaysWhyOnceUntilAListComes)
{
    RenamedProgram program(QStringLiteral("program"));
    ASSERT_TRUE(program.running());
    LogCapture log;
    ReportedWindows reported;
    reported.take({entry(1, program.pid(), true)});

    reported.lose(QStringLiteral("the desktop left"));
    EXPECT_TRUE(reported.windows().isEmpty());
    EXPECT_EQ(reported.active(), std::nullopt);
    reported.lose(QStringLiteral("the desktop is still gone"));
    EXPECT_EQ(log.lines(), QStringList({QStringLiteral("[WindowTracker] the desktop left; no windows are watched")}));

    reported.take({entry(1, program.pid())});
    EXPECT_EQ(paths(reported), QStringList({program.path()}));
    reported.lose(QStringLiteral("the desktop left again"));
    EXPECT_EQ(log.lines(),
              QStringList({QStringLiteral("[WindowTracker] the desktop left; no windows are watched"),
                           QStringLiteral("[WindowTracker] the desktop left again; no windows are watched")}));
}

} // namespace
