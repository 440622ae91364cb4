#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Starts a program of a test in a compositor session's environment, its
// output dropped, and keeps it among the session's clients (ended with the
// session). Its process number; 0 when it did not start.
qint64 startSessionClient(std::vector<std::unique_ptr<QProcess>>& clients, const QString& program,
                          const QStringList& arguments, const QProcessEnvironment& environment);
