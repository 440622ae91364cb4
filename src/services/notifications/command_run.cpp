#include "services/notifications/command_run.h"

#include <QProcess>
#include <QTimer>

#include <memory>

void runCommand(const QString& program, const QStringList& arguments, std::chrono::milliseconds timeout,
                std::function<void(std::optional<QString> output)> done)
{
    auto* process = new QProcess;
    auto answered = std::make_shared<bool>(false);
    auto answer = [process, answered, done](std::optional<QString> output) {
        if (*answered)
            return;
        *answered = true;
        process->deleteLater();
        done(std::move(output));
    };
    QObject::connect(process, &QProcess::errorOccurred, process, [process, answer](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            answer(std::nullopt);
        else if (error == QProcess::Crashed && process->state() == QProcess::NotRunning)
            answer(std::nullopt);
    });
    QObject::connect(process, &QProcess::finished, process, [process, answer](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0)
            answer(std::nullopt);
        else
            answer(QString::fromUtf8(process->readAllStandardOutput()));
    });
    QTimer::singleShot(timeout, process, [process, answer] {
        process->kill();
        answer(std::nullopt);
    });
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(program, arguments);
}
