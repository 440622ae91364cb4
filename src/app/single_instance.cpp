#include "app/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

namespace {

const QByteArray showMessage = QByteArrayLiteral("show\n");

} // namespace

// Socket paths are limited to about a hundred bytes, so the folder's identity
// goes in as a short digest.
QString SingleInstance::socketPathFor(const QString& dataFolder, const QString& socketFolder)
{
    const QString canonical = QFileInfo(dataFolder).absoluteFilePath();
    const QByteArray digest =
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QDir(socketFolder).filePath(QStringLiteral("quorvel-") + QString::fromLatin1(digest));
}

QString SingleInstance::lockPathFor(const QString& dataFolder, const QString& socketFolder)
{
    return socketPathFor(dataFolder, socketFolder) + QStringLiteral(".lock");
}

SingleInstance::SingleInstance(const QString& dataFolder, const QString& socketFolder, QObject* parent)
    : QObject(parent),
      _dataFolder(dataFolder),
      _socketPath(socketPathFor(dataFolder, socketFolder)),
      _lock(lockPathFor(dataFolder, socketFolder))
{
    // The lock is held for the program's whole life, so an old lock file is
    // not a stale one: only a dead holder (recognised by its pid) gives it up.
    _lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    if (_server)
        _server->close();
}

QString SingleInstance::defaultSocketFolder(const QString& dataFolder)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        const QFileInfo info(runtime);
        const auto othersCanEnter = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                    QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        if (info.isDir() && info.isWritable() && !(info.permissions() & othersCanEnter))
            return runtime;
    }
    return dataFolder;
}

SingleInstance::Claim SingleInstance::claim(int answerWaitMs)
{
    QDir().mkpath(_dataFolder);
    if (_lock.tryLock(0))
        return _listen() ? Claim::first : Claim::failed;
    if (_lock.error() != QLockFile::LockFailedError) {
        const QString why = _lock.error() == QLockFile::PermissionError
                                ? QStringLiteral("there is no permission to write in the folder")
                                : QStringLiteral("it could not be written; the disk may be full");
        _problem = QStringLiteral("could not take the lock file %1: %2").arg(_lock.fileName(), why);
        return Claim::failed;
    }
    if (_askRunningToShow(answerWaitMs))
        return Claim::another;
    // The holder is alive but not answering (still starting, or hung): it
    // still owns the database, so this start must not go on either.
    _problem = QStringLiteral("another Quorvel holds %1 but does not answer").arg(_dataFolder);
    return Claim::failed;
}

bool SingleInstance::_listen()
{
    _server = std::make_unique<QLocalServer>();
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket file left at the path is a dead run's.
    QLocalServer::removeServer(_socketPath);
    if (!_server->listen(_socketPath)) {
        // Without the socket the program still runs alone on its database; a
        // later start then cannot bring it forward, and says so.
        _problem = QStringLiteral("could not listen on %1: %2").arg(_socketPath, _server->errorString());
        _server.reset();
        return true;
    }
    connect(_server.get(), &QLocalServer::newConnection, this, &SingleInstance::_onConnection);
    return true;
}

void SingleInstance::_onConnection()
{
    while (QLocalSocket* socket = _server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Only the one fixed request is understood; anything else is dropped.
            if (socket->bytesAvailable() > showMessage.size()) {
                socket->abort();
                return;
            }
            if (!socket->canReadLine())
                return;
            const QByteArray line = socket->readLine();
            if (line == showMessage) {
                socket->write("ok\n");
                socket->flush();
                emit showRequested();
            }
            socket->disconnectFromServer();
        });
    }
}

bool SingleInstance::_askRunningToShow(int answerWaitMs)
{
    // A short blocking exchange is fine here: it happens before the program
    // has an event loop or a window, and only on a second start.
    QLocalSocket socket;
    socket.connectToServer(_socketPath);
    if (!socket.waitForConnected(answerWaitMs))
        return false;
    socket.write(showMessage);
    if (!socket.waitForBytesWritten(answerWaitMs))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(answerWaitMs))
            return false;
    }
    return socket.readLine() == QByteArrayLiteral("ok\n");
}
