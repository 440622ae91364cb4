/*
 * Formats windows for logs and reduces program paths to lowercase file names.
 */
#include "services/monitor/window_tracker.h"

QString WindowInfo::toString() const
{
    return QStringLiteral("\"%1\" (%2)").arg(title, process.isEmpty() ? QStringLiteral("unknown program") : process);
}

QString programFileName(const QString& path, QChar separator)
{
    // Without a separator, lastIndexOf gives -1, so mid(0) keeps the whole path.
    return path.mid(path.lastIndexOf(separator) + 1).toLower();
}
