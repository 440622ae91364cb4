#pragma once

#include "support/temp_folder.h"

#include <QList>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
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
    // A clock `aheadMs` ahead of the real one now (and running twice as fast).
    static QString clockAhead(qint64 aheadMs);

    // One more variable for the program's environment at the next start.
    void addEnvironment(const QString& name, const QString& value) { _extraEnvironment.insert(name, value); }
    bool start();
    void kill();                 // SIGKILL, as a crash or a power cut would
    int waitForExit(int timeoutMs);
    bool running() const;
    qint64 processId() const { return _pid; }
    // What the program printed so far, with whatever the programs and
    // guardians started from it printed.
    QString output() const;

    // The live process that holds the data folder's single-instance lock, or 0.
    qint64 lockHolder() const;
    // Takes over the program another process started after `formerPid`
    // ended: once it holds the lock, it is the one driven.
    bool adoptRestarted(qint64 formerPid, int timeoutMs = 20000);
    // Live processes of the program file run on this data home, by role.
    QList<qint64> guardians() const;
    // Waits until a guardian watches the program (it holds a pidfd on it): a
    // guardian still starting cannot bring a killed program back.
    bool waitForGuardian(int timeoutMs = 20000);
    QList<qint64> programs() const;
    // Ends every process of this data home at once: stopped first, so none
    // can start another, then killed.
    void killAll();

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
    // the add-on's pairing code read off its card, which stays in view. False
    // with `problem()` set when a step could not be done; `shot` is called
    // with a name after each screen.
    bool fillInSetup(int minutes, const std::function<void(const QString&)>& shot = {});
    // From the filled-in setup screen: `anchorSteps` half hours off today's
    // minimum → the ready screen.
    bool continueToReady(int anchorSteps, const std::function<void(const QString&)>& shot = {});
    // Both of the above.
    bool setUpSession(int minutes, int anchorSteps, const std::function<void(const QString&)>& shot = {});
    // setUpSession, then "Lock it in" until the card shows.
    bool lockIn(int minutes);
    // The session screen's "End session early", the excuse, and "No, I'm done";
    // `shot` is called with "11_quit_gate" on the gate's offer screen.
    bool leaveThroughQuitGate(const QString& excuse, const std::function<void(const QString&)>& shot = {});
    // Starts the program once more on this data home, as a person would while
    // it runs; its exit code, with what it printed.
    int startAgain(QString* printed);
    const QString& pairingCode() const { return _pairingCode; }
    const QString& problem() const { return _problem; }
    // The companion card: frameless, on top, 230 × 270.
    bool cardShowing();

private:
    // Where the program's control channel listens for this data home: a
    // socket file in it, or on Windows a named pipe named after it.
    static QString _controlChannel(const QString& dataHome);
    // Makes dataFolder() this data home's: on Windows, where the folder is
    // the profile's one, whatever another data home left there goes.
    void _takeDataFolder() const;
    bool _connect(int timeoutMs);
    // `done`, setting `problem()` to `what` and the program's output when false.
    bool _step(bool done, const char* what);
    QProcessEnvironment _environment() const;
    QList<qint64> _processes(bool guardians) const;

    QString _dataHome;
    QString _clock;
    quint16 _port;
    QString _socketPath;
    QString _outputPath;
    std::unique_ptr<QProcess> _process;
    qint64 _pid = 0;
    bool _ownChild = false;
    std::unique_ptr<QLocalSocket> _control;
    QString _pairingCode;
    QString _problem;
    QProcessEnvironment _extraEnvironment;
};
