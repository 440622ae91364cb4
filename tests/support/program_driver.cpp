#include "support/program_driver.h"

#include "app/single_instance.h"
#include "support/event_loop.h"
#include "support/process_state.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpServer>


ProgramDriver::ProgramDriver(const QString& dataHome, const QString& clock, quint16 extensionPort)
    : _dataHome(dataHome),
      _clock(clock),
      _port(extensionPort),
      _socketPath(_controlChannel(dataHome)),
      _outputPath(QDir(dataHome).filePath(QStringLiteral("program-output.txt")))
{
    _takeDataFolder();
}

// A guardian would start a program ended any other way again.
ProgramDriver::~ProgramDriver()
{
    killAll();
}

quint16 ProgramDriver::freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QString ProgramDriver::fasterClock(double factor)
{
    return QStringLiteral("%1:%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(factor);
}

QString ProgramDriver::clockAhead(qint64 aheadMs)
{
    return QStringLiteral("%1:2").arg(QDateTime::currentMSecsSinceEpoch() - aheadMs);
}

bool ProgramDriver::start()
{
    _control.reset();
    _process = std::make_unique<QProcess>();
    _process->setProgram(QStringLiteral(QUORVEL_PROGRAM));
    _process->setProcessEnvironment(_environment());
    // A file, not a pipe: the guardian and the programs it starts write on
    // after this process has ended.
    _process->setProcessChannelMode(QProcess::MergedChannels);
    _process->setStandardOutputFile(_outputPath, QIODevice::Append);
    _process->start();
    if (!_process->waitForStarted(10000))
        return false;
    _pid = _process->processId();
    _ownChild = true;
    return _connect(20000);
}

qint64 ProgramDriver::lockHolder() const
{
    QLockFile lock(SingleInstance::lockPathFor(dataFolder(), SingleInstance::defaultSocketFolder(dataFolder())));
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock.getLockInfo(&pid, &host, &application) || processEnded(pid))
        return 0;
    return pid;
}

bool ProgramDriver::adoptRestarted(qint64 formerPid, int timeoutMs)
{
    _control.reset();
    qint64 holder = 0;
    if (!waitUntil(
            [&] {
                holder = lockHolder();
                return holder != 0 && holder != formerPid;
            },
            timeoutMs))
        return false;
    _pid = holder;
    _ownChild = false;
    return _connect(timeoutMs);
}

QList<qint64> ProgramDriver::guardians() const
{
    return _processes(true);
}


QList<qint64> ProgramDriver::programs() const
{
    return _processes(false);
}


QProcessEnvironment ProgramDriver::_environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORVEL_TEST"), QStringLiteral("true"));
    environment.insert(QStringLiteral("QUORVEL_CONTROL_SOCKET"), _socketPath);
    environment.insert(QStringLiteral("QUORVEL_TEST_CLOCK"), _clock);
    environment.insert(QStringLiteral("QUORVEL_TEST_EXTENSION_PORT"), QString::number(_port));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), _dataHome);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(_dataHome).filePath(QStringLiteral("config")));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(_extraEnvironment);
    return environment;
}

int ProgramDriver::startAgain(QString* printed)
{
    QProcess second;
    second.setProgram(QStringLiteral(QUORVEL_PROGRAM));
    QProcessEnvironment environment = _environment();
    // The running program owns the control socket.
    environment.remove(QStringLiteral("QUORVEL_CONTROL_SOCKET"));
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start();
    if (!second.waitForFinished(20000)) {
        second.kill();
        second.waitForFinished(3000);
        return -1;
    }
    if (printed)
        *printed = QString::fromUtf8(second.readAll());
    return second.exitCode();
}

bool ProgramDriver::_connect(int timeoutMs)
{
    return waitUntil(
        [&] {
            if (!running())
                return true;
            auto socket = std::make_unique<QLocalSocket>();
            socket->connectToServer(_socketPath);
            if (!socket->waitForConnected(200))
                return false;
#ifdef Q_OS_WIN
            // Under Wine a client that connects while the program's pipe is
            // still being set up is never heard: only one that is answered counts.
            socket->write("{\"do\":\"read\",\"name\":\"\"}\n");
            socket->waitForBytesWritten(1000);
            if (!socket->waitForReadyRead(1000))
                return false;
            while (!socket->canReadLine() && socket->waitForReadyRead(1000)) {
            }
            socket->readLine();
#endif
            _control = std::move(socket);
            return true;
        },
        timeoutMs) &&
           _control != nullptr;
}


// The exit code is known only for the process this driver started.
int ProgramDriver::waitForExit(int timeoutMs)
{
    if (!_process || !_ownChild)
        return -1;
    waitUntil([&] { return !running(); }, timeoutMs);
    _process->waitForFinished(1000);
    return running() ? -1 : _process->exitCode();
}

bool ProgramDriver::running() const
{
    return _pid != 0 && !processEnded(_pid);
}

QString ProgramDriver::output() const
{
    QFile printed(_outputPath);
    return printed.open(QIODevice::ReadOnly) ? QString::fromUtf8(printed.readAll()) : QString();
}

ProgramDriver::Json ProgramDriver::send(const Json& request)
{
    if (!_control || _control->state() != QLocalSocket::ConnectedState)
        return Json{{"ok", false}, {"error", "not connected"}};
    _control->write(QByteArray::fromStdString(request.dump()) + '\n');
    _control->flush();
#ifdef Q_OS_WIN
    // Nor does it send before it is waited on.
    _control->waitForBytesWritten(5000);
#endif
    QByteArray line;
    waitUntil(
        [&] {
#ifdef Q_OS_WIN
            // A pipe on Windows (Wine's, at least) hands over what arrived
            // only when waited on, not through the event loop.
            if (!_control->canReadLine())
                _control->waitForReadyRead(20);
#endif
            if (_control->canReadLine()) {
                line = _control->readLine();
                return true;
            }
            return _control->state() != QLocalSocket::ConnectedState;
        },
        10000);
    const Json reply = Json::parse(line.toStdString(), nullptr, false);
    return reply.is_object() ? reply : Json{{"ok", false}, {"error", "no answer"}};
}

bool ProgramDriver::click(const QString& name)
{
    return send({{"do", "click"}, {"name", name.toStdString()}}).value("ok", false);
}

bool ProgramDriver::clickAt(const QString& name, double shareOfWidth)
{
    return send({{"do", "click"}, {"name", name.toStdString()}, {"at", shareOfWidth}}).value("ok", false);
}

bool ProgramDriver::type(const QString& name, const QString& text)
{
    return send({{"do", "type"}, {"name", name.toStdString()}, {"text", text.toStdString()}}).value("ok", false);
}

bool ProgramDriver::key(const QString& sequence)
{
    return send({{"do", "key"}, {"key", sequence.toStdString()}}).value("ok", false);
}

QString ProgramDriver::text(const QString& name)
{
    return QString::fromStdString(send({{"do", "read"}, {"name", name.toStdString()}}).value("text", ""));
}

QStringList ProgramDriver::texts(const QString& name)
{
    QStringList out;
    for (const auto& text : send({{"do", "texts"}, {"name", name.toStdString()}}).value("texts", Json::array()))
        out.append(QString::fromStdString(text.get<std::string>()));
    return out;
}

bool ProgramDriver::visible(const QString& name)
{
    return send({{"do", "read"}, {"name", name.toStdString()}}).value("visible", false);
}

bool ProgramDriver::enabled(const QString& name)
{
    return send({{"do", "read"}, {"name", name.toStdString()}}).value("enabled", false);
}

ProgramDriver::Json ProgramDriver::windows()
{
    return send({{"do", "windows"}}).value("windows", Json::array());
}

bool ProgramDriver::grab(const QString& path)
{
    return send({{"do", "grab"}, {"path", path.toStdString()}}).value("ok", false);
}

bool ProgramDriver::keepScreenshot(const QString& name)
{
    const QString folder = QDir(QStringLiteral(QUORVEL_BINARY_DIR)).filePath(QStringLiteral("e2e"));
    QDir().mkpath(folder);
    return grab(QDir(folder).filePath(name + QStringLiteral(".png")));
}

bool ProgramDriver::waitFor(const std::function<bool()>& predicate, int timeoutMs)
{
    return waitUntil([&] { return predicate() || !running(); }, timeoutMs) && running() && predicate();
}

bool ProgramDriver::waitForVisible(const QString& name, int timeoutMs)
{
    return waitFor([&] { return visible(name); }, timeoutMs);
}

bool ProgramDriver::_step(bool done, const char* what)
{
    if (!done)
        _problem = QString::fromLatin1(what) + QStringLiteral("; the program said: ") + output();
    return done;
}

bool ProgramDriver::fillInSetup(int minutes, const std::function<void(const QString&)>& shot)
{
    if (!_step(waitForVisible(QStringLiteral("oneTaskChoice")), "no start screen"))
        return false;
    if (shot)
        shot(QStringLiteral("01_start"));
    if (!_step(click(QStringLiteral("oneTaskChoice")) && waitForVisible(QStringLiteral("whatField")), "no setup screen") ||
        !_step(type(QStringLiteral("whatField"), QStringLiteral("Linear algebra")) &&
                   type(QStringLiteral("finishField"), QStringLiteral("Chapter 3 exercises done")) &&
                   type(QStringLiteral("whyField"), QStringLiteral("The exam is on Friday")),
               "could not type into the fields"))
        return false;
    // The dial runs from 5 to 180 minutes across its width.
    if (!_step(clickAt(QStringLiteral("durationDial"), double(minutes - 5) / 175.0) &&
                   waitFor([&] { return text(QStringLiteral("minutesLabel")).contains(QString::number(minutes)); }),
               "the dial did not take the minutes"))
        return false;
    if (!_step(click(QStringLiteral("extrasButton")) && waitForVisible(QStringLiteral("pairingCodeChip")),
               "no add-on card"))
        return false;
    _pairingCode = text(QStringLiteral("pairingCodeChip")).remove(QRegularExpression(QStringLiteral("\\D")));
    if (shot)
        shot(QStringLiteral("02_setup"));
    return true;
}

bool ProgramDriver::continueToReady(int anchorSteps, const std::function<void(const QString&)>& shot)
{
    if (!_step(click(QStringLiteral("nextButton")) && waitForVisible(QStringLiteral("anchorCard")), "no anchor step"))
        return false;
    for (int half = 0; half < anchorSteps; ++half) {
        if (!_step(click(QStringLiteral("anchorLess")), "the anchor would not go down"))
            return false;
    }
    if (shot)
        shot(QStringLiteral("03_anchor"));
    return _step(click(QStringLiteral("nextButton")) && waitForVisible(QStringLiteral("lockIn")), "no ready screen");
}

bool ProgramDriver::setUpSession(int minutes, int anchorSteps, const std::function<void(const QString&)>& shot)
{
    return fillInSetup(minutes, shot) && continueToReady(anchorSteps, shot);
}

bool ProgramDriver::lockIn(int minutes)
{
    if (!setUpSession(minutes, 0))
        return false;
    if (!click(QStringLiteral("lockIn")) || !waitFor([&] { return cardShowing(); })) {
        _problem = QStringLiteral("the card did not show after \"Lock it in\"; the program said: ") + output();
        return false;
    }
    return true;
}

bool ProgramDriver::leaveThroughQuitGate(const QString& excuse, const std::function<void(const QString&)>& shot)
{
    // From the card, the window opens first.
    const bool open = visible(QStringLiteral("endSessionEarly")) || click(QStringLiteral("openQuorvel"));
    return _step(open && waitForVisible(QStringLiteral("endSessionEarly")), "no session screen") &&
           _step(click(QStringLiteral("endSessionEarly")) && waitForVisible(QStringLiteral("quitGate")), "no quit gate") &&
           _step(type(QStringLiteral("explanation"), excuse) &&
                     waitFor([&] { return enabled(QStringLiteral("thatsTheReason")); }),
                 "the explanation was not taken") &&
           _step(click(QStringLiteral("thatsTheReason")) && waitForVisible(QStringLiteral("imDone")), "no offer screen") &&
           (!shot || (shot(QStringLiteral("11_quit_gate")), true)) &&
           _step(click(QStringLiteral("imDone")) && waitForVisible(QStringLiteral("newSessionButton")),
                 "the session did not end");
}

bool ProgramDriver::cardShowing()
{
    for (const auto& window : windows()) {
        if (window.value("width", 0) == 230 && window.value("height", 0) == 270 && window.value("onTop", false) &&
            window.value("frameless", false))
            return true;
    }
    return false;
}
