#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

// One program per data folder: the first start holds a lock beside the
// database and listens on a private local socket; a later start finds the
// lock taken, asks the running program to show its window, and stays out.
// Keyed on the data folder, not the user, because what must never happen is
// two programs running one session on one database.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        first,   // this process holds the folder; listen() has been called
        another, // a running program holds it and was asked to show itself
        failed,  // the lock could not be taken nor the holder reached
    };

    // `socketFolder` holds the socket: the user's private runtime folder when
    // there is one, so no other account can take or spoof the name.
    SingleInstance(const QString& dataFolder, const QString& socketFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the folder or hands over to the program that has it. Never waits
    // for more than the given time on a running program's answer.
    Claim claim(int answerWaitMs = 2000);

    // Why `failed` (or the last problem with the socket), for the console.
    const QString& problem() const { return _problem; }
    QString socketPath() const { return _socketPath; }

    // The socket folder to use on this machine: $XDG_RUNTIME_DIR when set and
    // private, otherwise the data folder.
    static QString defaultSocketFolder(const QString& dataFolder);
    // The socket the holder listens on, and its lock file beside it: in the
    // runtime folder when there is one, so a full disk cannot keep the
    // program from starting again.
    static QString socketPathFor(const QString& dataFolder, const QString& socketFolder);
    static QString lockPathFor(const QString& dataFolder, const QString& socketFolder);

signals:
    // A later start asked this program to bring its window forward.
    void showRequested();

private:
    bool _listen();
    bool _askRunningToShow(int answerWaitMs);
    void _onConnection();

    QString _dataFolder;
    QString _socketPath;
    QLockFile _lock;
    std::unique_ptr<QLocalServer> _server;
    QString _problem;
};
