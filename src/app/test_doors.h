#pragma once

#include <QtGlobal>

#include <memory>
#include <optional>

class Clock;
class NativeHost;
class QObject;
class SplashScreen;

// The ways a whole-program test reaches into the running program: a faster
// clock, another add-on port, a console on standard input and a control
// socket. Only the test build has them; every other build answers "none" and
// reads no variable, so nothing a user can set weakens a session.
struct TestDoors {
    std::unique_ptr<Clock> clock;           // empty: the real clock
    std::optional<quint16> extensionPort;  // empty: the add-on's own port
    // A benchmark's add-on is the benchmark itself, no browser: it is let in.
    bool anyAddonPeer = false;

    static TestDoors fromEnvironment();

    // Opens the console and the control socket once the program's window and
    // tray exist; whatever keeps them open lives in the returned object.
    static std::unique_ptr<QObject> openChannels(NativeHost& host, SplashScreen& splash);
};
