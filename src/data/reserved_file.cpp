#include "data/reserved_file.h"

#include <QFile>

namespace {

// Blank is what a fresh file holds and what pads a write, so a shorter text
// written over a longer one leaves nothing of it behind.
constexpr char blank = ' ';

} // namespace

bool ReservedFile::reserve()
{
    QFile file(_path);
    if (file.exists() && file.size() == _size)
        return true;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    const bool written = file.write(QByteArray(_size, blank)) == _size;
    file.close();
    if (!written)
        QFile::remove(_path);
    return written;
}

bool ReservedFile::write(const QByteArray& content)
{
    QFile file(_path);
    if (content.size() > _size || !file.exists() || file.size() != _size)
        return false;
    // Over the bytes already there: no truncation, no growth.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return false;
    QByteArray page = content;
    page.append(QByteArray(_size - content.size(), blank));
    return file.write(page) == _size;
}

QByteArray ReservedFile::read() const
{
    QFile file(_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().trimmed();
}

void ReservedFile::remove()
{
    QFile::remove(_path);
}
