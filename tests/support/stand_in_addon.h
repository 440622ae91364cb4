#pragma once

#include "support/event_loop.h"
#include "support/temp_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

// A local program standing in for the browser add-on: it knows the pairing
// code and speaks the link's protocol (tests/helpers/stand_in_addon), under
// the program name the test chooses (a copy of python3), so the kernel
// names that program as the peer.
class StandInAddon {
public:
    explicit StandInAddon(const QString& programName = QStringLiteral("python3"))
    {
        const QString copy = _folder.file(programName);
        if (QFile::copy(QStringLiteral("/usr/bin/python3"), copy))
            _program = QFileInfo(copy).canonicalFilePath();
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~StandInAddon()
    {
        _process.closeWriteChannel();
        if (!_process.waitForFinished(3000)) {
            _process.kill();
            _process.waitForFinished(3000);
        }
    }
    StandInAddon(const StandInAddon&) = delete;
    StandInAddon& operator=(const StandInAddon&) = delete;

    // Connects as `origin`; the HTTP status the upgrade got (101 when let
    // through), 0 when none came.
    int connect(quint16 port, const QString& code, const QString& origin, const QString& tabsJson = QStringLiteral("[]"))
    {
        _process.start(_program, {QStringLiteral(QUORVEL_SOURCE_DIR "/tests/helpers/stand_in_addon/stand_in_addon.py"),
                                  QString::number(port), code, origin, tabsJson});
        waitUntil([&] { return _process.canReadLine() || _process.state() == QProcess::NotRunning; }, 10000);
        const QStringList words = QString::fromUtf8(_process.readLine()).trimmed().split(u' ');
        return words.size() == 2 && words[0] == QLatin1String("status") ? words[1].toInt() : 0;
    }
    // Waits until both proofs held.
    bool paired()
    {
        waitUntil([&] { return _process.canReadLine() || _process.state() == QProcess::NotRunning; }, 10000);
        return QString::fromUtf8(_process.readLine()).trimmed() == QLatin1String("paired");
    }
    // The program file as the kernel names it.
    const QString& program() const { return _program; }
    qint64 pid() const { return _process.processId(); }

private:
    TempFolder _folder;
    QString _program;
    QProcess _process;
};
