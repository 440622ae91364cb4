#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

// Starts a verified installer and ends this program so the installer can
// replace it. Both outside operations can be replaced; the program uses the
// real ones.
class InstallerHandoff {
public:
    // Starts program with arguments, detached, without a shell; false when it
    // could not be started.
    using StartDetached = std::function<bool(const QString& program, const QStringList& arguments)>;
    using EndProgram = std::function<void(int exitCode)>;

    explicit InstallerHandoff(StartDetached startDetached = startDetachedProgram, EndProgram endProgram = endThisProgram,
                              std::chrono::milliseconds exitDelay = std::chrono::milliseconds(900));

    // A failure text, or nothing when the installer started: the program then
    // ends with code 0 after the exit delay.
    std::optional<QString> run(const QString& file) const;

    static bool startDetachedProgram(const QString& program, const QStringList& arguments);
    // Leaves the event loop, so main returns the code and the store closes normally.
    static void endThisProgram(int exitCode);

private:
    StartDetached _startDetached;
    EndProgram _endProgram;
    std::chrono::milliseconds _exitDelay;
};
