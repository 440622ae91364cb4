#include "app/guardian.h"

#include "app/desktop_presence.h"
#include "app/peer_process.h"
#include "app/process_exit_watch.h"
#include "app/single_instance.h"
#include "core/clock.h"
#include "core/log.h"
#include "data/session_facts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cstring>

namespace {

// A socket's path, with its final NUL, must fit sockaddr_un's 108 bytes.
constexpr qsizetype longestSocketPath = 100;
// The longest line either side sends: the facts, with a long allowed list.
constexpr qint64 longestLine = 1 << 20;

QString socketFilePath(const QString& dataFolder)
{
    return SingleInstance::socketPathFor(dataFolder, SingleInstance::defaultSocketFolder(dataFolder)) +
           QStringLiteral("-guardian");
}

// What a restarted program needs to reach the desktop its session runs on.
bool isDesktopVariable(const QByteArray& name)
{
    return name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "XAUTHORITY";
}

} // namespace

Guardian::Guardian(Setup setup, QObject* parent)
    : QObject(parent),
      _setup(std::move(setup)),
      _lock(lockPath(_setup.dataFolder)),
      _backoff(_setup.clock)
{
    // Held for the guardian's whole life: only a dead holder gives it up.
    _lock.setStaleLockTime(0);
    _nobodyCame.setSingleShot(true);
    QObject::connect(&_nobodyCame, &QTimer::timeout, this, &Guardian::done);
    QObject::connect(&_pinger, &QTimer::timeout, this, &Guardian::_ping);
    _restartLater.setSingleShot(true);
    QObject::connect(&_restartLater, &QTimer::timeout, this, &Guardian::_restart);
}

// Defined here because the header only forward-declares ProcessExitWatch, which the unique_ptr
// must see whole to delete.
Guardian::~Guardian() = default;

Guardian::Address Guardian::address(const QString& dataFolder)
{
    const QString path = socketFilePath(dataFolder);
    if (path.toLocal8Bit().size() <= longestSocketPath)
        return {path, false};
    return {QFileInfo(path).fileName(), true};
}

void Guardian::connectTo(QLocalSocket& socket, const QString& dataFolder)
{
    const Address where = address(dataFolder);
    socket.setSocketOptions(where.abstract ? QLocalSocket::AbstractNamespaceOption : QLocalSocket::NoOptions);
    socket.connectToServer(where.name);
}

QString Guardian::lockPath(const QString& dataFolder)
{
    return socketFilePath(dataFolder) + QStringLiteral(".lock");
}

bool Guardian::start()
{
    QDir().mkpath(_setup.dataFolder);
    if (!_lock.tryLock(0))
        return false;
    const Address where = address(_setup.dataFolder);
    _server.setSocketOptions(where.abstract ? QLocalServer::AbstractNamespaceOption : QLocalServer::UserAccessOption);
    // We hold the lock, so whatever sits at the path is a dead guardian's.
    if (!where.abstract)
        QLocalServer::removeServer(where.name);
    if (!_server.listen(where.name)) {
        logLine(QStringLiteral("[Guardian] could not listen on %1: %2").arg(where.name, _server.errorString()));
        return false;
    }
    QObject::connect(&_server, &QLocalServer::newConnection, this, &Guardian::_onConnection);
    _nobodyCame.start(_setup.waitForProgramMs);
    return true;
}

void Guardian::_onConnection()
{
    while (QLocalSocket* socket = _server.nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Only this same program may tell the guardian what to do.
        if (!peerRunsThisProgram(*socket)) {
            socket->abort();
            continue;
        }
        QObject::connect(socket, &QLocalSocket::readyRead, this, [this, socket] { _read(*socket); });
        _read(*socket);
    }
}

void Guardian::_read(QLocalSocket& socket)
{
    while (socket.canReadLine()) {
        const QByteArray line = socket.readLine(longestLine);
        if (line == lockedLine) {
            _guarding = true;
            _waitingForLogin = false;
            _nobodyCame.stop();
            _restartLater.stop();
            _programLink = &socket;
            _lastAnswerMs = _setup.clock.sinceBootMs();
            _watch(peerProcessId(socket));
            _pinger.start(_setup.pingEveryMs);
        } else if (line == pongLine) {
            if (&socket == _programLink)
                _lastAnswerMs = _setup.clock.sinceBootMs();
        } else if (line.startsWith(factsWord) && SessionFacts::fromJson(line.mid(qsizetype(std::strlen(factsWord))))) {
            _facts = line.mid(qsizetype(std::strlen(factsWord))).trimmed();
        } else if (line.startsWith(desktopWord)) {
            _takeDesktop(line.mid(qsizetype(std::strlen(desktopWord))).trimmed());
        } else if (line == askLine) {
            _answerAsk(socket);
        } else if (line == freeLine) {
            _facts.clear();
            emit done();
            return;
        } else {
            socket.abort();
            return;
        }
    }
    if (socket.bytesAvailable() > longestLine)
        socket.abort();
}

void Guardian::_answerAsk(QLocalSocket& socket)
{
    if (_silentSeconds > 0)
        socket.write(gapWord + QByteArray::number(_silentSeconds) + '\n');
    _silentSeconds = 0;
    socket.write(_facts.isEmpty() ? QByteArray(noneLine) : factsWord + _facts + '\n');
    socket.flush();
}

void Guardian::_takeDesktop(const QByteArray& assignment)
{
    const qsizetype equals = assignment.indexOf('=');
    const QByteArray name = assignment.left(equals);
    if (equals < 0 || !isDesktopVariable(name))
        return;
    const QByteArray value = assignment.mid(equals + 1);
    if (value.isEmpty())
        qunsetenv(name.constData());
    else
        qputenv(name.constData(), value);
}

void Guardian::_watch(qint64 pid)
{
    if (_program && _program->pid() == pid)
        return;
    _program = std::make_unique<ProcessExitWatch>(pid);
    QObject::connect(_program.get(), &ProcessExitWatch::ended, this, [this, pid] { _programEnded(pid); });
}

void Guardian::_programEnded(qint64 pid)
{
    // A program that went while another has taken over is not the one watched.
    if (!_program || _program->pid() != pid)
        return;
    _program.release()->deleteLater();
    _programLink = nullptr;
    _pinger.stop();
    if (_guarding)
        _scheduleRestart();
}

void Guardian::_ping()
{
    if (!_program || !_programLink)
        return;
    const qint64 silentMs = _setup.clock.sinceBootMs() - _lastAnswerMs;
    if (silentMs < _setup.answerWithinMs) {
        _programLink->write(pingLine);
        _programLink->flush();
        return;
    }
    // Stopped or hung: a process that keeps the session on screen but does
    // not run is no session. It is ended like a killed one, and comes back.
    _silentSeconds = (silentMs + 500) / 1000;
    logLine(QStringLiteral("[Guardian] Quorvel did not answer for %1 s; it is ended and started again")
                .arg(_silentSeconds));
    _pinger.stop();
    _programLink->abort();
    _program->end();
}

void Guardian::_scheduleRestart()
{
    // After a logout a program started now would find no desktop and end
    // again; the login entry starts the next one, which finds this guardian.
    if (!desktopReachable()) {
        if (!_waitingForLogin)
            logLine(QStringLiteral("[Guardian] the desktop has gone; Quorvel comes back at the next login"));
        _waitingForLogin = true;
        return;
    }
    const RestartBackoff::Delay delay = _backoff.next();
    if (delay.count() > 0)
        logLine(QStringLiteral("[Guardian] Quorvel keeps ending; it is started again in %1 s").arg(delay.count() / 1000.0));
    _restartLater.start(int(delay.count()));
}

void Guardian::_restart()
{
    // A program that came back on its own (the login entry) is kept instead.
    if (_program)
        return;
    QProcess program;
    program.setProgram(_setup.program);
    program.setWorkingDirectory(_setup.workingFolder);
    program.setStandardInputFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!program.startDetached(&pid)) {
        logLine(QStringLiteral("[Guardian] could not start %1: %2").arg(_setup.program, program.errorString()));
        _scheduleRestart();
        return;
    }
    logLine(QStringLiteral("[Guardian] Quorvel ended during a locked session; started it again"));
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
