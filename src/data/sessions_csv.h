#pragma once

#include "data/store.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// Every session as comma-separated values (RFC 4180: CRLF between records,
// fields holding a comma, a quote or a line break quoted with their quotes
// doubled), UTF-8, with a header row.
QByteArray sessionsCsv(const std::vector<StoredSession>& sessions, const QDateTime& now);

// Writes every session in the store to `path` in one go: the file is either
// the whole export or left as it was. Returns the failure text, or none.
std::optional<QString> saveSessionsCsv(Store& store, const QString& path);
