#pragma once

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A session bus of the test's own with no activatable services, so that no
// installed daemon is started behind the test's back. Ended with the test.
class PrivateBus {
public:
    PrivateBus()
    {
        // The system's session bus set-up, less the folders of activatable
        // services: the standard ones always include the installed daemons.
        QFile standard(QStringLiteral("/usr/share/dbus-1/session.conf"));
        standard.open(QIODevice::ReadOnly);
        QByteArray setup = standard.readAll();
        setup.replace("<standard_session_servicedirs />", "");
        setup.replace("<listen>unix:tmpdir=/tmp</listen>", "<listen>unix:dir=" + _folder.path().toUtf8() + "</listen>");
        QFile config(_folder.filePath(QStringLiteral("bus.conf")));
        config.open(QIODevice::WriteOnly);
        config.write(setup);
        config.close();
        _daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                      QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (_daemon.waitForStarted(5000) && _daemon.waitForReadyRead(5000))
            address = QString::fromUtf8(_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        for (const QString& name : _connections)
            QDBusConnection::disconnectFromBus(name);
        _daemon.kill();
        _daemon.waitForFinished();
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // A connection of the test's own under `name`, closed with the bus.
    QDBusConnection connect(const QString& name)
    {
        _connections << name;
        return QDBusConnection::connectToBus(address, name);
    }

    QString address;

private:
    QTemporaryDir _folder;
    QProcess _daemon;
    QStringList _connections;
};
