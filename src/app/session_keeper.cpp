#include "app/session_keeper.h"

#include "app/guardian.h"
#include "app/peer_process.h"
#include "app/process_exit_watch.h"
#include "app/start_at_login.h"
#include "core/clock.h"
#include "core/log.h"
#include "services/session/focus_session.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>

SessionKeeper::SessionKeeper(FocusSession& session, Setup setup, QObject* parent)
    : QObject(parent),
      _session(session),
      _setup(std::move(setup)),
      _budget(_setup.clock)
{
    _lookAgain.setSingleShot(true);
    connect(&_lookAgain, &QTimer::timeout, this, &SessionKeeper::_reachGuardian);
    connect(&_entryCheck, &QTimer::timeout, this, &SessionKeeper::_checkLoginEntry);
    _session.setLockInCheck([this] { return _guardianProblem(); });
    connect(&_session, &FocusSession::changed, this, [this] {
        _follow();
        _sendFacts();
    });
    _follow();
    if (!_keeping) {
        stopStartingAtLogin();
        _sendAwayLeftover();
    }
}

// Ending the process is not ending the session: the guardian is left to
// bring the program back, so nothing is said to it here.
SessionKeeper::~SessionKeeper()
{
    _session.setLockInCheck({});
    if (_link)
        _link->abort();
}

QString SessionKeeper::_guardianProblem() const
{
    if (!QFileInfo(_setup.program).isExecutable())
        return QStringLiteral("Quorvel cannot lock in: its program file %1 is gone, so nothing could bring the "
                              "session back after a crash. Start Quorvel again.")
            .arg(QDir::toNativeSeparators(_setup.program));
    const Guardian::Address where = Guardian::address(_setup.dataFolder);
    if (!where.abstract && !QFileInfo(QFileInfo(where.name).absolutePath()).isWritable())
        return QStringLiteral("Quorvel cannot lock in: it cannot make its guardian's socket in %1.")
            .arg(QDir::toNativeSeparators(QFileInfo(where.name).absolutePath()));
    // Whatever answers there must be a guardian of this program, or the
    // guardian started at lock-in could not listen.
    QLocalSocket probe;
    Guardian::connectTo(probe, _setup.dataFolder);
    if (probe.waitForConnected(200) && !peerRunsThisProgram(probe))
        return QStringLiteral("Quorvel cannot lock in: another program holds its guardian's socket %1.").arg(where.name);
    return {};
}

void SessionKeeper::_follow()
{
    const bool locked = _session.phase() == FocusPhase::locked;
    if (locked == _keeping)
        return;
    _keeping = locked;
    if (locked) {
        startAtLogin(_setup.program);
        _entryCheck.start(_setup.entryCheckMs);
        _reachGuardian();
    } else {
        _entryCheck.stop();
        _letGuardianGo();
        stopStartingAtLogin();
    }
}

void SessionKeeper::_reachGuardian()
{
    if (!_keeping || _linked)
        return;
    if (_link) {
        _link->disconnect(this);
        _link->abort();
        _link->deleteLater();
    }
    _link = new QLocalSocket(this);
    connect(_link, &QLocalSocket::connected, this, &SessionKeeper::_onLinked);
    connect(_link, &QLocalSocket::disconnected, this, &SessionKeeper::_onLinkLost);
    connect(_link, &QLocalSocket::readyRead, this, &SessionKeeper::_onGuardianSaid);
    connect(_link, &QLocalSocket::errorOccurred, this, [this] {
        if (!_linked)
            _onCannotReach();
    });
    Guardian::connectTo(*_link, _setup.dataFolder);
}

void SessionKeeper::_onLinked()
{
    if (!peerRunsThisProgram(*_link)) {
        logLine(QStringLiteral("[Guardian] something else answers on %1; starting a guardian")
                    .arg(Guardian::address(_setup.dataFolder).name));
        _link->abort();
        _startGuardian();
        return;
    }
    _linked = true;
    _guardianStartedMs = -1;
    _starting.reset();
    _link->write(Guardian::lockedLine);
    // Where to start this program again: the desktop may be a new one since
    // the guardian started.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"})
        _link->write(Guardian::desktopWord + QByteArray(name) + '=' + qgetenv(name) + '\n');
    _factsSent.clear();
    _sendFacts();
    _link->flush();
}

void SessionKeeper::_sendFacts()
{
    if (!_linked || !_link)
        return;
    const std::optional<SessionFacts> facts = _session.facts();
    if (!facts)
        return;
    const QByteArray json = facts->toJson();
    if (json == _factsSent)
        return;
    _factsSent = json;
    _link->write(Guardian::factsWord + json + '\n');
    _link->flush();
}

void SessionKeeper::_onGuardianSaid()
{
    QLocalSocket* link = _link.data();
    if (!link)
        return;
    while (link->canReadLine()) {
        if (link->readLine(64) == Guardian::pingLine) {
            link->write(Guardian::pongLine);
            link->flush();
        }
    }
}

void SessionKeeper::_checkLoginEntry()
{
    if (!_keeping || startsAtLogin())
        return;
    logLine(QStringLiteral("[Autostart] the login entry was gone during a locked session; it is written again"));
    startAtLogin(_setup.program);
}

void SessionKeeper::_onCannotReach()
{
    if (!_keeping)
        return;
    // A guardian just started gets time to begin listening. With guardianStartMs at, say, 3000, a
    // failure 500 ms after the start only looks again later; one at 3000 ms, or with no start
    // noted (-1), starts a guardian.
    const bool starting =
        _guardianStartedMs >= 0 && _setup.clock.nowMs() - _guardianStartedMs < _setup.guardianStartMs;
    if (starting)
        _lookAgain.start(_setup.lookAgainMs);
    else
        _startGuardian();
}

void SessionKeeper::_onLinkLost()
{
    if (!_linked)
        return;
    _linked = false;
    // The guardian was killed: another one takes its place.
    if (_keeping)
        _startGuardian();
}

void SessionKeeper::_startGuardian()
{
    // Counted before the launch, so failed launches use up the budget too. With the default of
    // five a minute the sixth is refused, and after the pause the link is tried before another
    // start.
    if (!_budget.take()) {
        logLine(QStringLiteral("[Guardian] the guardian ended too often within a minute; trying again in a minute"));
        _guardianStartedMs = -1;
        _lookAgain.start(_setup.budgetPauseMs);
        return;
    }
    QProcess guardian;
    guardian.setProgram(_setup.program);
    guardian.setArguments({QString::fromLatin1(Guardian::option)});
    guardian.setWorkingDirectory(QDir::currentPath());
    guardian.setStandardInputFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!guardian.startDetached(&pid)) {
        logLine(QStringLiteral("[Guardian] could not start the guardian: %1").arg(guardian.errorString()));
        _lookAgain.start(_setup.budgetPauseMs);
        return;
    }
    _guardianStartedMs = _setup.clock.nowMs();
    _starting = std::make_unique<ProcessExitWatch>(pid);
    // It may have been killed, or found another guardian in its place: look
    // again at once, and start one only if nobody answers.
    connect(_starting.get(), &ProcessExitWatch::ended, this, [this] {
        // The watch is the sender of this signal, so it is released and deleted later, not
        // destroyed in the middle of its own emission. The -1 lets a failed look start a new
        // guardian without waiting.
        _starting.release()->deleteLater();
        _guardianStartedMs = -1;
        _lookAgain.stop();
        _reachGuardian();
    });
    _lookAgain.start(_setup.lookAgainMs);
}

void SessionKeeper::_letGuardianGo()
{
    _lookAgain.stop();
    _guardianStartedMs = -1;
    _starting.reset();
    if (_link && _linked) {
        _linked = false;
        // The free line has to go out before the link closes: a link that breaks without it is
        // what the guardian sees when the program ends during a session.
        _link->write(Guardian::freeLine);
        _link->flush();
        _link->disconnectFromServer();
    }
}

void SessionKeeper::_sendAwayLeftover()
{
    // A guardian may have started this program for a session that has run
    // out since; it waits for word, and goes on this one.
    auto* leftover = new QLocalSocket(this);
    connect(leftover, &QLocalSocket::connected, this, [leftover] {
        if (peerRunsThisProgram(*leftover)) {
            leftover->write(Guardian::freeLine);
            leftover->flush();
        }
        leftover->disconnectFromServer();
    });
    connect(leftover, &QLocalSocket::disconnected, leftover, &QObject::deleteLater);
    connect(leftover, &QLocalSocket::errorOccurred, leftover, &QObject::deleteLater);
    Guardian::connectTo(*leftover, _setup.dataFolder);
}
