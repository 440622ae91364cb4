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

    bool start();
    void kill();                 // SIGKILL, as a crash or a power cut would
    int waitForExit(int timeoutMs);
    bool running() const;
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

    // Polls (through the event loop) until the predicate holds.
    bool waitFor(const std::function<bool()>& predicate, int timeoutMs = 15000);
    bool waitForVisible(const QString& name, int timeoutMs = 15000);

    QString dataFolder() const;

private:
    bool _connect(int timeoutMs);

    QString _dataHome;
    QString _clock;
    quint16 _port;
    QString _socketPath;
    std::unique_ptr<QProcess> _process;
    std::unique_ptr<QLocalSocket> _control;
    QByteArray _printed;
};
