// What an interpreter runs, read from command lines as people and launchers
// write them; and from a real interpreter's process.
#include "services/monitor/window_tracker_script.h"
#include "services/monitor/window_tracker_process_linux.h"

#include "support/event_loop.h"
#include "support/qt_print.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(InterpretedScript, NamesWhatTheCommandLineRuns)
{
    const struct {
        const char* program;
        QStringList arguments;
        const char* script;
    } cases[] = {
        {"python3", {"game/main.py"}, "/home/ana/game/main.py"},
        {"python3.11", {"-u", "-W", "ignore", "../tools/notes.py", "--big"}, "/home/tools/notes.py"},
        {"pythonw", {"/opt/app.py"}, "/opt/app.py"},
        {"python3", {"-m", "http.server", "8000"}, "-m http.server"},
        {"python3", {"-c", "import tkinter"}, "-c"},
        {"python3", {}, ""},
        {"python3", {"-"}, ""},
        {"java", {"-Xmx1g", "-jar", "x.jar"}, "/home/ana/x.jar"},
        {"java", {"-cp", "lib/a.jar:b", "org.game.Main"}, "/home/ana/lib/a.jar:/home/ana/b:org.game.Main"},
        {"java", {"--module", "app/org.Main"}, "--module app/org.Main"},
        {"node", {"--inspect", "-r", "dotenv/config", "app.js"}, "/home/ana/app.js"},
        {"node", {"-e", "require('x')"}, "-e"},
        {"nodejs", {"--", "-weird.js"}, "/home/ana/-weird.js"},
        {"perl", {"-w", "chat.pl"}, "/home/ana/chat.pl"},
        {"firefox", {"notes.html"}, ""},
        {"bash", {"game.sh"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program + (u' ' + c.arguments.join(u' ')).toStdString());
        EXPECT_EQ(interpretedScript(QString::fromLatin1(c.program), c.arguments, QStringLiteral("/home/ana")),
                  QString::fromLatin1(c.script));
    }
}

TEST(InterpretedScript, ARunningInterpreterIsKnownByItsScriptsFullPath)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFile::exists(python))
        GTEST_SKIP() << "needs " << python.toStdString();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile script(folder.filePath(QStringLiteral("wait.py")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("import sys\nsys.stdin.read()\n");
    script.close();
    QProcess running;
    running.setWorkingDirectory(folder.path());
    running.start(python, {QStringLiteral("wait.py")});
    ASSERT_TRUE(running.waitForStarted());
    // A process just started may not show its command line yet; a window
    // comes long after.
    ProcessProgram program;
    waitUntil([&] { return !(program = processProgram(running.processId())).script.isEmpty(); });
    EXPECT_EQ(program.script, QDir(folder.path()).canonicalPath() + QStringLiteral("/wait.py"));
    running.closeWriteChannel();
    running.waitForFinished();
}

} // namespace
