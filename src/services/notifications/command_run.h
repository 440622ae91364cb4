#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

// Runs `program` with a fixed list of arguments (never through a shell) and
// hands what it printed to `done`, or nothing when it could not start, failed
// or took longer than `timeout`.
void runCommand(const QString& program, const QStringList& arguments, std::chrono::milliseconds timeout,
                std::function<void(std::optional<QString> output)> done);
