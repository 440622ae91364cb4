#include "support/desktop/session_client.h"

qint64 startSessionClient(std::vector<std::unique_ptr<QProcess>>& clients, const QString& program,
                          const QStringList& arguments, const QProcessEnvironment& environment)
{
    auto client = std::make_unique<QProcess>();
    client->setProcessEnvironment(environment);
    client->setStandardOutputFile(QProcess::nullDevice());
    client->setStandardErrorFile(QProcess::nullDevice());
    client->start(program, arguments);
    client->waitForStarted(5000);
    const qint64 pid = client->processId();
    clients.push_back(std::move(client));
    return pid;
}
