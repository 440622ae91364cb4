#pragma once

#include <QString>

// The objectName of one row's control: the same control in every row, told
// apart by the row's key, so a window never holds two of one name.
inline QString keyedName(QLatin1String control, const QString& key)
{
    return control + QLatin1Char(':') + key;
}
