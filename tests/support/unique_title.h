#pragma once

#include <QLatin1Char>
#include <QString>
#include <QUuid>

// A window title no other window on the desktop has, so a test finds its own
// windows among whatever else is open.
inline QString uniqueTitle(const QString& what)
{
    return what + QLatin1Char(' ') + QUuid::createUuid().toString(QUuid::Id128).left(8);
}

inline QString uniqueTitle(const char* what)
{
    return uniqueTitle(QString::fromLatin1(what));
}
