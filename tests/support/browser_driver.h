#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <initializer_list>
#include <utility>

// Debian's Chromium (the add-on loaded unpacked) or Firefox ESR (the add-on
// installed temporarily), through the driver script
// tests/support/browser/browser_driver.js as a child process, spoken to one JSON
// line at a time. The test decides what happens; the script only acts.
class BrowserDriver {
public:
    // Folders put in place of the system's add-on folders for the browsers
    // this driver starts, and only for them (a mount namespace of their own).
    struct SystemFolders {
        QString chromiumShare;      // stands for /usr/share/chromium
        QString mozillaExtensions;  // stands for /usr/share/mozilla/extensions
    };

    BrowserDriver();
    explicit BrowserDriver(const SystemFolders& folders);
    ~BrowserDriver();

    // Whether this machine lets a test give its browsers folders of their own
    // in place of the system's; the reason when it does not.
    static QString whyNoPrivateMounts();

    // One command and its answer; a command that fails or gets no answer in
    // time is a test failure, and its answer lacks "ok". The script bounds
    // each of its steps; the default outlasts the longest (loading the
    // popup, up to a minute, and pairing), so a late answer is never taken
    // for the next command's.
    QJsonObject call(const QJsonObject& command, int timeoutMs = 120000);

    // Where the script and its node_modules live.
    static QString folder();

private:
    static QStringList _arguments();

    QProcess _process;
};

// {"cmd": name, field: value...}
QJsonObject browserCommand(const char* name, std::initializer_list<std::pair<QString, QString>> fields = {});
