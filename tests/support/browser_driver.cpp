#include "support/browser_driver.h"

#include "support/event_loop.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

QString BrowserDriver::folder()
{
    return QStringLiteral(QUORVEL_SOURCE_DIR "/tests/support/browser");
}

BrowserDriver::BrowserDriver()
{
    _process.setWorkingDirectory(folder());
    _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _process.start(QStringLiteral("node"),
                   {folder() + QStringLiteral("/browser_driver.js"), QStringLiteral(QUORVEL_BINARY_DIR "/extension"),
                    QStringLiteral(QUORVEL_BINARY_DIR "/extension-firefox")});
}

BrowserDriver::~BrowserDriver()
{
    if (_process.state() == QProcess::NotRunning)
        return;
    call(browserCommand("quit"));
    if (!waitUntil([this] { return _process.state() == QProcess::NotRunning; }, 10000))
        _process.kill();
    _process.waitForFinished(5000);
}

QJsonObject BrowserDriver::call(const QJsonObject& command, int timeoutMs)
{
    _process.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    QByteArray line;
    waitUntil(
        [&] {
            if (_process.canReadLine())
                line = _process.readLine();
            return !line.isEmpty() || _process.state() == QProcess::NotRunning;
        },
        timeoutMs);
    const QJsonObject answer = QJsonDocument::fromJson(line).object();
    EXPECT_TRUE(answer.value(QStringLiteral("ok")).toBool())
        << command.value(QStringLiteral("cmd")).toString().toStdString() << ": "
        << (line.isEmpty() ? std::string("no answer") : line.toStdString());
    return answer;
}

QJsonObject browserCommand(const char* name, std::initializer_list<std::pair<QString, QString>> fields)
{
    QJsonObject object{{QStringLiteral("cmd"), QString::fromLatin1(name)}};
    for (const auto& [key, value] : fields)
        object.insert(key, value);
    return object;
}
