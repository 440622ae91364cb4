#pragma once

#include "core/step_chain.h"
#include "services/session/session_quiet.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QuietSwitch;
class Settings;
struct QuietRecord;

// Keeps other programs' notifications quiet while a session is locked,
// through the switch of whichever server runs, and puts the user's own value
// back afterwards: before changing anything it writes what it found to the
// store, so the end, a quit and the next start after a crash all restore it,
// unless the user changed the switch by hand meanwhile. Every change runs
// through one chain, in the order it was asked. Emits changed() when what
// it knows of the server, or whether it holds it quiet, changes.
class NotificationQuiet : public QObject, public SessionQuiet {
    Q_OBJECT
  public:
    enum class Reach { asking, quietable, notQuietable };

    struct Options {
        // How long the server, the settings daemon or a command may take to answer.
        std::chrono::milliseconds timeout = std::chrono::seconds(3);
        // mako's configuration file; empty is the user's own.
        QString makoConfiguration = {};
    };

    NotificationQuiet(Settings& settings, QDBusConnection bus, Options options, QObject* parent = nullptr);
    ~NotificationQuiet() override;

    // Puts back what a former run left quieted, then asks which server runs.
    void start();
    void quiet() override;
    void letThrough() override;
    // Runs `then` once everything asked before it is done.
    void whenSettled(std::function<void()> then);

    Reach reach() const { return _reach; }
    // The running server's own name; empty before it answered or without one.
    const QString& serverName() const { return _serverName; }
    // Quorvel's own notices go out as critical while it holds a server quiet
    // that still shows critical ones.
    bool noticesCritical();

  Q_SIGNALS:
    void changed();

  private:
    void _find(StepChain::Done done);
    void _quiet(StepChain::Done done);
    void _putBack(StepChain::Done done);
    void _writeBack(QuietSwitch& quietSwitch, const QuietRecord& record, StepChain::Done done);
    // The running server's switch for its kind, else one made for the record.
    QuietSwitch* _switchFor(const QString& kind);

    Settings& _settings;
    QDBusConnection _bus;
    Options _options;
    StepChain _steps;
    Reach _reach = Reach::asking;
    QString _serverName;
    std::unique_ptr<QuietSwitch> _switch;
    std::unique_ptr<QuietSwitch> _leftover;
};
