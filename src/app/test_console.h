#pragma once

#include <QObject>
#include <QString>

class NativeHost;

// A test run's way into the running program (only with QUORVEL_TEST=true):
// lines on standard input act as the host would ("exitRequested",
// "openRequested", "objectives", "pause"), and the program reports moments a
// test waits for as lines on standard output.
class TestConsole : public QObject {
    Q_OBJECT
public:
    explicit TestConsole(NativeHost& host, QObject* parent = nullptr);

    void say(const QString& line);

private:
    void _run(const QString& command);

    NativeHost& _host;
};
