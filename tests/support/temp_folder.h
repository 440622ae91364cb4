#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh folder per test, removed afterwards; tests never touch real user data.
class TempFolder {
public:
    TempFolder() { _dir.setAutoRemove(true); }
    QString path() const { return _dir.path(); }
    QString file(const QString& name) const { return _dir.filePath(name); }

private:
    QTemporaryDir _dir;
};
