#pragma once

#include "support/event_loop.h"
#include "support/private_bus.h"

#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>


// Programs of a notification desktop started on a private bus that starts
// nothing by itself, with a configuration folder of their own: the server
// under test owns the name before anything is sent to it.
class ServerOnBus {
  public:
    explicit ServerOnBus(PrivateBus& bus) : _bus(bus)
    {
        _environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address);
        _environment.insert(QStringLiteral("XDG_CONFIG_HOME"), _config.path());
        _environment.insert(QStringLiteral("HOME"), _config.path());
    }
    ~ServerOnBus()
    {
        for (QProcess* process : _processes) {
            process->kill();
            process->waitForFinished(5000);
            delete process;
        }
    }
    ServerOnBus(const ServerOnBus&) = delete;
    ServerOnBus& operator=(const ServerOnBus&) = delete;

    // Starts `program` and waits until it owns `name` on the bus.
    bool start(const QString& program, const QStringList& arguments, const QString& name)
    {
        auto* process = new QProcess;
        _processes << process;
        process->setProcessEnvironment(_environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(program, arguments);
        if (!process->waitForStarted(5000))
            return false;
        QDBusConnection watcher = _bus.connect(QStringLiteral("server-watch-") + QString::number(_processes.size()));
        return waitUntil([&] { return watcher.interface()->isServiceRegistered(name).value(); }, 10000);
    }

    QString configFolder() const { return _config.path(); }

    static bool installed(const QString& program)
    {
        return !QStandardPaths::findExecutable(program).isEmpty() || QFile::exists(program);
    }

  private:
    PrivateBus& _bus;
    QTemporaryDir _config;
    QProcessEnvironment _environment = QProcessEnvironment::systemEnvironment();
    QList<QProcess*> _processes;
};
