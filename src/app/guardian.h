#pragma once

#include "app/restart_backoff.h"

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

class Clock;
class ProcessExitWatch;

// While a session is locked, a second process of the same program file keeps
// the program running: when the program ends without having said that the
// session is over (a kill, a crash, an abort, a freeze), the guardian starts
// it again, and the program resumes the session. It is the program itself in
// another mode, started only by the program with `option`; it reads nothing
// from its command line, and what it starts is always its own file.
//
// The two find each other through a private local socket (one per data
// folder): the guardian listens, the program connects, says "locked", hands
// over the facts that decide the session whenever they change, answers the
// guardian's pings, and says "free" when the session is over. A restarted
// program asks for those facts before it reads its row: the row is a file
// anybody can edit, the guardian is not. Each side asks the system who is at
// the other end and talks only to a process of this same program file.
class Guardian : public QObject {
    Q_OBJECT
public:
    static constexpr auto option = "--guardian";
    static constexpr auto lockedLine = "locked\n";
    static constexpr auto freeLine = "free\n";
    static constexpr auto askLine = "ask\n";
    static constexpr auto noneLine = "none\n";
    static constexpr auto pingLine = "ping\n";
    static constexpr auto pongLine = "pong\n";
    // "facts <one line of JSON>": the session as the program holds it.
    static constexpr auto factsWord = "facts ";
    // "gap <seconds>": the program before this one was ended for not answering.
    static constexpr auto gapWord = "gap ";
    // "desktop NAME=value": where the program runs, for starting it again there.
    static constexpr auto desktopWord = "desktop ";

    struct Setup {
        QString dataFolder;
        QString program;       // this process's own executable file
        QString workingFolder; // where the program was started from
        const Clock& clock;
        // A guardian nobody asks to watch a program within this time leaves.
        int waitForProgramMs = 10000;
        // A program that answers no ping for this long is frozen or hung.
        int answerWithinMs = 5000;
        int pingEveryMs = 1000;
    };

    explicit Guardian(Setup setup, QObject* parent = nullptr);
    ~Guardian() override;

    // Where the program and its guardian meet for a data folder: a socket
    // beside the single-instance one, or, when that path is too long for a
    // socket, a short name in Linux's abstract namespace (no file, so no
    // access rights: the peer checks on both sides are what keeps others out).
    struct Address {
        QString name;
        bool abstract = false;
    };
    static Address address(const QString& dataFolder);
    static void connectTo(QLocalSocket& socket, const QString& dataFolder);
    // The lock file beside the socket (off the data disk, which may be full).
    static QString lockPath(const QString& dataFolder);

    // Takes the folder's guardian lock and listens. False when another
    // guardian already has the folder, or the socket cannot be opened.
    bool start();

signals:
    // The session is over, or there was nothing to watch: the process ends.
    void done();

private:
    void _onConnection();
    void _read(QLocalSocket& socket);
    void _answerAsk(QLocalSocket& socket);
    void _takeDesktop(const QByteArray& assignment);
    void _watch(qint64 pid);
    void _programEnded(qint64 pid);
    void _ping();
    void _scheduleRestart();
    void _restart();

    Setup _setup;
    QLockFile _lock;
    QLocalServer _server;
    RestartBackoff _backoff;
    QTimer _nobodyCame;
    QTimer _pinger;
    QTimer _restartLater;
    std::unique_ptr<ProcessExitWatch> _program;
    // The watched program's own connection, the one pings go to.
    QPointer<QLocalSocket> _programLink;
    qint64 _lastAnswerMs = 0;
    QByteArray _facts;
    // Seconds the last program was silent before it was ended; 0 for none.
    qint64 _silentSeconds = 0;
    // A program said "locked" and has not said "free" since.
    bool _guarding = false;
    // The desktop went away: the next login's start is waited for.
    bool _waitingForLogin = false;
};

// The program in guardian mode: `argv` holds the program's name and `option`.
bool isGuardianCall(int argc, char** argv);
int runGuardian(int argc, char** argv);
