#pragma once

#include "app/restart_budget.h"

#include <QByteArray>
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class Clock;
class ProcessExitWatch;
class QLocalSocket;

// While a session is locked, a second process of the same program file keeps
// the program running: when the program ends without having said that the
// session is over (a kill, a crash, an abort), the guardian starts it again,
// and the program resumes the session from its row. It is the program itself
// in another mode, started only by the program with `option`; it reads
// nothing from its command line, and what it starts is always its own file.
//
// The two find each other through a private local socket beside the
// program's own (one per data folder): the guardian listens, the program
// connects, says "locked", and later "free". Each side asks the system who is
// at the other end and talks only to a process of this same program file.
// The guardian follows the program's process id (from the socket, or from
// its own start of it) to see it end; the program sees the guardian end as
// the socket closing, and starts a new one.
class Guardian : public QObject {
    Q_OBJECT
public:
    static constexpr auto option = "--guardian";
    static constexpr auto lockedLine = "locked\n";
    static constexpr auto freeLine = "free\n";

    struct Setup {
        QString dataFolder;
        QString program;       // this process's own executable file
        QString workingFolder; // where the program was started from
        const Clock& clock;
        // A guardian nobody asks to watch a program within this time leaves.
        int waitForProgramMs = 10000;
    };

    explicit Guardian(Setup setup, QObject* parent = nullptr);
    ~Guardian() override;

    // The socket for a data folder, beside the single-instance one, and its
    // lock file beside it (off the data disk, which may be full).
    static QString socketPath(const QString& dataFolder);
    static QString lockPath(const QString& dataFolder);

    // Takes the folder's guardian lock and listens. False when another
    // guardian already has the folder, or the socket cannot be opened.
    bool start();

signals:
    // The session is over, there was nothing to watch, or the restarts ran
    // out: the process ends.
    void done();

private:
    void _onConnection();
    void _read(QLocalSocket& socket);
    void _watch(qint64 pid);
    void _programEnded(qint64 pid);
    void _restart();

    Setup _setup;
    QLockFile _lock;
    QLocalServer _server;
    RestartBudget _budget;
    QTimer _nobodyCame;
    std::unique_ptr<ProcessExitWatch> _program;
    // A program said "locked" and has not said "free" since.
    bool _guarding = false;
};

// The program in guardian mode: `argv` holds the program's name and `option`.
bool isGuardianCall(int argc, char** argv);
int runGuardian(int argc, char** argv);
