#pragma once

#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUuid>

// A real program of the desktop with a window, as the user might open one;
// ended when the test is done with it.
class ForeignProgram {
public:
    // An xmessage window with a title of its own, that no session has on its list.
    explicit ForeignProgram(QPoint position = {200, 200})
        : title(QStringLiteral("Not on the list ") + QUuid::createUuid().toString(QUuid::Id128).left(8))
    {
        _process.start(QStringLiteral("xmessage"),
                       {QStringLiteral("-title"), title, QStringLiteral("-geometry"),
                        QStringLiteral("320x200+%1+%2").arg(position.x()).arg(position.y()),
                        QStringLiteral("Something else entirely")});
    }
    ForeignProgram(const QString& program, const QStringList& arguments)
    {
        _process.start(program, arguments);
        _process.waitForStarted(5000);
    }
    ~ForeignProgram()
    {
        _process.kill();
        _process.waitForFinished(3000);
    }
    ForeignProgram(const ForeignProgram&) = delete;
    ForeignProgram& operator=(const ForeignProgram&) = delete;

    qint64 pid() const { return _process.processId(); }

    const QString title;

private:
    QProcess _process;
};
