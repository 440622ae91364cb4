#pragma once

#include "services/monitor/window_tracker.h"
#include "support/event_loop.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <map>
#include <optional>

// The window tracker's helper (window_helper.cpp) as a child process, a
// program of its own with windows of one kind, for the tracker's tests and
// the guard's on the real desktop.
class Helper {
  public:
    explicit Helper(const QStringList& arguments)
    {
        _process.setProgram(QStringLiteral(WINDOW_TRACKER_HELPER));
        _process.setArguments(arguments);
        _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _process.start();
    }

    ~Helper()
    {
        _process.closeWriteChannel();
        if (!_process.waitForFinished(3000))
            _process.kill();
        _process.waitForFinished(3000);
    }

    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    // Waits until the window manager lists every window of the helper.
    bool ready()
    {
        return waitUntil(
                   [this] {
                       _readLines();
                       return _ready || _process.state() == QProcess::NotRunning;
                   },
                   15000) &&
               _ready;
    }

    // How long a window given a lifetime was up, once the helper has taken it down.
    std::optional<qint64> upFor()
    {
        waitUntil(
            [this] {
                _readLines();
                return _upFor.has_value() || _process.state() == QProcess::NotRunning;
            },
            15000);
        return _upFor;
    }

    WindowHandle window(const QString& role = QStringLiteral("main")) const { return _windows.at(role); }
    bool hasWindow(const QString& role) const { return _windows.contains(role); }
    QProcess& process() { return _process; }

  private:
    void _readLines()
    {
        while (_process.canReadLine()) {
            const QList<QByteArray> words = _process.readLine().trimmed().split(' ');
            if (words.value(0) == "ready")
                _ready = true;
            else if (words.value(0) == "gone" && words.size() == 2)
                _upFor = words[1].toLongLong();
            else if (words.size() == 2)
                _windows[QString::fromUtf8(words[0])] = words[1].toULongLong();
        }
    }

    QProcess _process;
    std::optional<qint64> _upFor;
    std::map<QString, WindowHandle> _windows;
    bool _ready = false;
};

inline QString helperPath()
{
    return QFileInfo(QStringLiteral(WINDOW_TRACKER_HELPER)).canonicalFilePath();
}
