#pragma once

#include "support/temp_folder.h"

#include <QLocalSocket>
#include <QProcess>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

// The real built program as a child process on the test desktop, with its own
// data folder, driven through its test-only control channel the way a person
// drives it: press, type, read.
class ProgramDriver {
public:
    using Json = nlohmann::ordered_json;

    // `dataHome` outlives restarts, so a restarted program sees the same store.
    // `clock` is "origin-ms:factor" for a faster clock shared by every start.
    ProgramDriver(const QString& dataHome, const QString& clock, quint16 extensionPort);
    ~ProgramDriver();

    // A port nobody listens on now.
    static quint16 freePort();
    // A session clock that runs `factor` times as fast from now, for `clock`.
    static QString fasterClock(double factor);

    // One more variable for the program's environment at the next start.
    void addEnvironment(const QString& name, const QString& value) { _extraEnvironment.insert(name, value); }
    bool start();
    void kill();                 // SIGKILL, as a crash or a power cut would
    int waitForExit(int timeoutMs);
    bool running() const;
    qint64 processId() const { return _process ? _process->processId() : 0; }
    QString output() const;      // what the program printed so far

    Json send(const Json& request);
    bool click(const QString& name);
    bool clickAt(const QString& name, double shareOfWidth);
    bool type(const QString& name, const QString& text);
    bool key(const QString& sequence);
    QString text(const QString& name);
    QStringList texts(const QString& name);
    bool visible(const QString& name);
    bool enabled(const QString& name);
    Json windows();
    bool grab(const QString& path);
    // The program's window as a test artefact: <build>/e2e/<name>.png.
    bool keepScreenshot(const QString& name);

    // Polls (through the event loop) until the predicate holds.
    bool waitFor(const std::function<bool()>& predicate, int timeoutMs = 15000);
    bool waitForVisible(const QString& name, int timeoutMs = 15000);

    QString dataFolder() const;

    // Start screen → one task → what, finish line, why, `minutes` on the dial →
    // the add-on's pairing code read off its card → `anchorSteps` half hours
    // off today's minimum → the ready screen. False with `problem()` set when a
    // step could not be done; `shot` is called with a name after each screen.
    bool setUpSession(int minutes, int anchorSteps, const std::function<void(const QString&)>& shot = {});
    const QString& pairingCode() const { return _pairingCode; }
    const QString& problem() const { return _problem; }
    // The companion card: frameless, on top, 230 × 270.
    bool cardShowing();

private:
    bool _connect(int timeoutMs);

    QString _dataHome;
    QString _clock;
    quint16 _port;
    QString _socketPath;
    std::unique_ptr<QProcess> _process;
    std::unique_ptr<QLocalSocket> _control;
    QByteArray _printed;
    QString _pairingCode;
    QString _problem;
    QProcessEnvironment _extraEnvironment;
};
