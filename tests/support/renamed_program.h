#pragma once

#include "support/temp_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>

// A real process whose program file is a copy of sleep under a name the test
// chooses, in a folder of the test's own: the test knows which program the
// kernel must name for it.
class RenamedProgram {
  public:
    explicit RenamedProgram(const QString& name)
    {
        const QString copy = _folder.file(name);
        if (QFile::copy(QStringLiteral("/usr/bin/sleep"), copy))
            _path = QFileInfo(copy).canonicalFilePath();
        _process.start(copy, {QStringLiteral("600")});
        _process.waitForStarted(5000);
        _pid = _process.processId();
    }
    ~RenamedProgram() { end(); }
    RenamedProgram(const RenamedProgram&) = delete;
    RenamedProgram& operator=(const RenamedProgram&) = delete;

    // The program file as the kernel names it (no symbolic links).
    const QString& path() const { return _path; }
    qint64 pid() const { return _pid; }
    bool running() const { return _process.state() == QProcess::Running; }
    // Ends the process and waits until it is gone from /proc.
    void end()
    {
        _process.kill();
        _process.waitForFinished(3000);
    }

  private:
    TempFolder _folder;
    QString _path;
    QProcess _process;
    // Kept for after the process has ended.
    qint64 _pid = 0;
};
