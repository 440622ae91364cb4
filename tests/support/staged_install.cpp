#include "support/staged_install.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

QString installBuild(const QString& prefix, const QString& destdir)
{
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    if (!destdir.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DESTDIR"), destdir);
        install.setProcessEnvironment(environment);
    }
    install.start(QStringLiteral("cmake"),
                  {QStringLiteral("--install"), QStringLiteral(QUORVEL_BINARY_DIR), QStringLiteral("--prefix"), prefix});
    EXPECT_TRUE(install.waitForFinished(120000));
    const QString log = QString::fromUtf8(install.readAll());
    EXPECT_EQ(install.exitCode(), 0) << log.toStdString();
    return log;
}
