#include "e2e/program_driver.h"

#include "support/event_loop.h"

#include <QDateTime>
#include <QDir>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpServer>

#include <csignal>

ProgramDriver::ProgramDriver(const QString& dataHome, const QString& clock, quint16 extensionPort)
    : _dataHome(dataHome),
      _clock(clock),
      _port(extensionPort),
      _socketPath(QDir(dataHome).filePath(QStringLiteral("control.sock")))
{
}

ProgramDriver::~ProgramDriver()
{
    if (running()) {
        _process->terminate();
        if (!_process->waitForFinished(3000))
            kill();
    }
}

quint16 ProgramDriver::freePort()
{
    // Listening on port 0 has the system pick an unused port. The probe closes when it goes out of
    // scope, which frees the number for the program to bind.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QString ProgramDriver::fasterClock(double factor)
{
    // The form is "anchor:factor", with the anchor in milliseconds since the epoch. At 1000000 ms,
    // a factor of 1.5 gives "1000000:1.5".
    return QStringLiteral("%1:%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(factor);
}

QString ProgramDriver::dataFolder() const
{
    return QDir(_dataHome).filePath(QStringLiteral("Quorvel"));
}

bool ProgramDriver::start()
{
    _control.reset();
    _process = std::make_unique<QProcess>();
    _process->setProgram(QStringLiteral(QUORVEL_PROGRAM));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORVEL_TEST"), QStringLiteral("true"));
    environment.insert(QStringLiteral("QUORVEL_CONTROL_SOCKET"), _socketPath);
    environment.insert(QStringLiteral("QUORVEL_TEST_CLOCK"), _clock);
    environment.insert(QStringLiteral("QUORVEL_TEST_EXTENSION_PORT"), QString::number(_port));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), _dataHome);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(_dataHome).filePath(QStringLiteral("config")));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(_extraEnvironment);
    _process->setProcessEnvironment(environment);
    _process->setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(_process.get(), &QProcess::readyRead, [this] { _printed += _process->readAll(); });
    _process->start();
    if (!_process->waitForStarted(10000))
        return false;
    return _connect(20000);
}

bool ProgramDriver::_connect(int timeoutMs)
{
    return waitUntil(
        [&] {
            // A program that has ended will not open its socket, so the wait stops early; _control
            // is still null then, and the check after the wait turns that into false.
            if (!running())
                return true;
            // Each try uses a new socket, which becomes _control once it is connected.
            auto socket = std::make_unique<QLocalSocket>();
            socket->connectToServer(_socketPath);
            if (!socket->waitForConnected(200))
                return false;
            _control = std::move(socket);
            return true;
        },
        timeoutMs) &&
           _control != nullptr;
}

void ProgramDriver::kill()
{
    if (_process && _process->state() != QProcess::NotRunning) {
        ::kill(pid_t(_process->processId()), SIGKILL);
        _process->waitForFinished(5000);
    }
    _control.reset();
}

int ProgramDriver::waitForExit(int timeoutMs)
{
    if (!_process)
        return -1;
    waitUntil([&] { return !running(); }, timeoutMs);
    return running() ? -1 : _process->exitCode();
}

bool ProgramDriver::running() const
{
    return _process && _process->state() != QProcess::NotRunning;
}

QString ProgramDriver::output() const
{
    return QString::fromUtf8(_printed);
}

ProgramDriver::Json ProgramDriver::send(const Json& request)
{
    if (!_control || _control->state() != QLocalSocket::ConnectedState)
        return Json{{"ok", false}, {"error", "not connected"}};
    _control->write(QByteArray::fromStdString(request.dump()) + '\n');
    _control->flush();
    QByteArray line;
    waitUntil(
        [&] {
            // Checked before the connection state, so an answer that arrived just before the
            // program hung up is still read.
            if (_control->canReadLine()) {
                line = _control->readLine();
                return true;
            }
            return _control->state() != QLocalSocket::ConnectedState;
        },
        10000);
    // Parsing without exceptions turns an empty or broken line into a value that is no object.
    // Callers therefore get an object in every case and can read it with a default, so a lost
    // connection looks like false, an empty text or an empty list.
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
    // Pictures go under the build folder, not the data home, so they remain after a temporary data
    // home is removed.
    const QString folder = QDir(QStringLiteral(QUORVEL_BINARY_DIR)).filePath(QStringLiteral("e2e"));
    QDir().mkpath(folder);
    return grab(QDir(folder).filePath(name + QStringLiteral(".png")));
}

bool ProgramDriver::waitFor(const std::function<bool()>& predicate, int timeoutMs)
{
    // The wait also ends when the program does, which spares a crashed run the full timeout. The
    // predicate is asked once more afterwards, so it has to bear repeated calls and must still
    // hold at that moment.
    return waitUntil([&] { return predicate() || !running(); }, timeoutMs) && running() && predicate();
}

bool ProgramDriver::waitForVisible(const QString& name, int timeoutMs)
{
    return waitFor([&] { return visible(name); }, timeoutMs);
}

bool ProgramDriver::setUpSession(int minutes, int anchorSteps, const std::function<void(const QString&)>& shot)
{
    const auto step = [this](bool done, const char* what) {
        if (!done)
            _problem = QString::fromLatin1(what) + QStringLiteral("; the program said: ") + output();
        return done;
    };
    const auto picture = [&](const QString& name) {
        if (shot)
            shot(name);
    };
    if (!step(waitForVisible(QStringLiteral("oneTaskChoice")), "no start screen"))
        return false;
    picture(QStringLiteral("01_start"));
    if (!step(click(QStringLiteral("oneTaskChoice")) && waitForVisible(QStringLiteral("whatField")), "no setup screen") ||
        !step(type(QStringLiteral("whatField"), QStringLiteral("Linear algebra")) &&
                  type(QStringLiteral("finishField"), QStringLiteral("Chapter 3 exercises done")) &&
                  type(QStringLiteral("whyField"), QStringLiteral("The exam is on Friday")),
              "could not type into the fields"))
        return false;
    // The dial runs from 5 to 180 minutes across its width.
    if (!step(clickAt(QStringLiteral("durationDial"), double(minutes - 5) / 175.0) &&
                  waitFor([&] { return text(QStringLiteral("minutesLabel")).contains(QString::number(minutes)); }),
              "the dial did not take the minutes"))
        return false;
    if (!step(click(QStringLiteral("extrasButton")) && waitForVisible(QStringLiteral("pairingCodeChip")),
              "no add-on card"))
        return false;
    _pairingCode = text(QStringLiteral("pairingCodeChip")).remove(QRegularExpression(QStringLiteral("\\D")));
    picture(QStringLiteral("02_setup"));
    if (!step(click(QStringLiteral("nextButton")) && waitForVisible(QStringLiteral("anchorCard")), "no anchor step"))
        return false;
    for (int half = 0; half < anchorSteps; ++half) {
        if (!step(click(QStringLiteral("anchorLess")), "the anchor would not go down"))
            return false;
    }
    picture(QStringLiteral("03_anchor"));
    return step(click(QStringLiteral("nextButton")) && waitForVisible(QStringLiteral("lockIn")), "no ready screen");
}

bool ProgramDriver::cardShowing()
{
    for (const auto& window : windows()) {
        // The card is told from other windows by its exact size and flags, so a change to the
        // card's size has to be made here too. A missing field falls back to a value that does not
        // match.
        if (window.value("width", 0) == 230 && window.value("height", 0) == 270 && window.value("onTop", false) &&
            window.value("frameless", false))
            return true;
    }
    return false;
}
