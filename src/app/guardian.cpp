/*
 * Keeps a locked program alive from a second process. `start` takes the folder's lock and then
 * listens; each accepted connection is read line by line, where "locked" begins the watch on the
 * peer's process and "free" ends the guardian. When the watched process ends, `_programEnded`
 * leads to `_restart`, which starts the program again within the budget and watches the new
 * process id.
 */
#include "app/guardian.h"

#include "app/peer_process.h"
#include "app/process_exit_watch.h"
#include "app/single_instance.h"
#include "core/clock.h"
#include "core/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>

#include <cstring>

// `_setup` has to stay declared before `_lock` and `_budget` in the class, since both are built
// from it.
Guardian::Guardian(Setup setup, QObject* parent)
    : QObject(parent),
      _setup(std::move(setup)),
      _lock(lockPath(_setup.dataFolder)),
      _budget(_setup.clock)
{
    // Held for the guardian's whole life: only a dead holder gives it up.
    _lock.setStaleLockTime(0);
    _nobodyCame.setSingleShot(true);
    connect(&_nobodyCame, &QTimer::timeout, this, &Guardian::done);
}

// Defined here because the header only forward-declares ProcessExitWatch, which the unique_ptr
// must see whole to delete.
Guardian::~Guardian() = default;

QString Guardian::socketPath(const QString& dataFolder)
{
    return SingleInstance::socketPathFor(dataFolder, SingleInstance::defaultSocketFolder(dataFolder)) +
           QStringLiteral("-guardian");
}

QString Guardian::lockPath(const QString& dataFolder)
{
    return socketPath(dataFolder) + QStringLiteral(".lock");
}

bool Guardian::start()
{
    QDir().mkpath(_setup.dataFolder);
    // A wait of 0 makes a second guardian give up at once instead of queueing behind the first.
    if (!_lock.tryLock(0))
        return false;
    _server.setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so whatever sits at the path is a dead guardian's.
    const QString path = socketPath(_setup.dataFolder);
    QLocalServer::removeServer(path);
    if (!_server.listen(path)) {
        logLine(QStringLiteral("[Guardian] could not listen on %1: %2").arg(path, _server.errorString()));
        return false;
    }
    connect(&_server, &QLocalServer::newConnection, this, &Guardian::_onConnection);
    _nobodyCame.start(_setup.waitForProgramMs);
    return true;
}

void Guardian::_onConnection()
{
    while (QLocalSocket* socket = _server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Only this same program may tell the guardian what to do.
        if (!peerRunsThisProgram(*socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { _read(*socket); });
        // Lines that arrived before `readyRead` was connected would otherwise wait for the next
        // data.
        _read(*socket);
    }
}

void Guardian::_read(QLocalSocket& socket)
{
    while (socket.canReadLine()) {
        const QByteArray line = socket.readLine();
        if (line == lockedLine) {
            _guarding = true;
            _nobodyCame.stop();
            _watch(peerProcessId(socket));
        } else if (line == freeLine) {
            emit done();
            return;
        } else {
            socket.abort();
            return;
        }
    }
    // What is left here has no line end yet. The longest known line is 7 bytes, so a peer with
    // more than 64 pending is cut off.
    if (socket.bytesAvailable() > 64)
        socket.abort();
}

void Guardian::_watch(qint64 pid)
{
    // A repeated "locked" from the same process, or the first one from a program `_restart`
    // already watches, keeps the present watch.
    if (_program && _program->pid() == pid)
        return;
    _program = std::make_unique<ProcessExitWatch>(pid);
    connect(_program.get(), &ProcessExitWatch::ended, this, [this, pid] { _programEnded(pid); });
}

void Guardian::_programEnded(qint64 pid)
{
    // A program that went while another has taken over is not the one watched.
    if (!_program || _program->pid() != pid)
        return;
    // This runs inside the watch's own `ended` signal, so the sender may not be deleted on the
    // spot. Releasing it also empties `_program` for the next watch.
    _program.release()->deleteLater();
    if (_guarding)
        _restart();
}

void Guardian::_restart()
{
    if (!_budget.take()) {
        logLine(QStringLiteral("[Guardian] Quorvel ended too often within a minute; it is not started again"));
        emit done();
        return;
    }
    QProcess program;
    program.setProgram(_setup.program);
    program.setWorkingDirectory(_setup.workingFolder);
    program.setStandardInputFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!program.startDetached(&pid)) {
        logLine(QStringLiteral("[Guardian] could not start %1: %2").arg(_setup.program, program.errorString()));
        emit done();
        return;
    }
    logLine(QStringLiteral("[Guardian] Quorvel ended during a locked session; started it again"));
    // Watched from its start, not from its first "locked": `_guarding` is still true, so a program
    // that ends before connecting is started again too, as long as the budget lasts.
    _watch(pid);
}

bool isGuardianCall(int argc, char** argv)
{
    // The option must stand alone: with a further argument argc is 3 and the program starts
    // normally.
    return argc == 2 && std::strcmp(argv[1], Guardian::option) == 0;
}

int runGuardian(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    Guardian guardian({dataFolder, QCoreApplication::applicationFilePath(), QDir::currentPath(),
                       SystemClock::instance()});
    // Another guardian already keeps this folder's program.
    if (!guardian.start())
        return 0;
    // Queued, so the slot that emitted `done` returns before the loop is told to quit.
    QObject::connect(&guardian, &Guardian::done, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    return QCoreApplication::exec();
}
