#include "support/small_disk.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <sys/mount.h>

namespace {

QString fillerPath(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral(".filler"));
}

} // namespace

SmallDisk::SmallDisk(QString folder, int megabytes) : _folder(std::move(folder))
{
    const QByteArray options = "size=" + QByteArray::number(megabytes) + "m,mode=0755";
    _mounted = ::mount("tmpfs", QFile::encodeName(_folder).constData(), "tmpfs", 0, options.constData()) == 0;
}

SmallDisk::~SmallDisk()
{
    if (_mounted)
        ::umount2(QFile::encodeName(_folder).constData(), MNT_DETACH);
}

void SmallDisk::fill()
{
    QFile filler(fillerPath(path()));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return;
    // Big pieces first, then single bytes for the last partial page.
    for (qint64 piece : {qint64(1) << 20, qint64(4096), qint64(1)}) {
        const QByteArray block(piece, '\0');
        while (filler.write(block) == piece) {
        }
    }
}

void SmallDisk::free()
{
    QFile::remove(fillerPath(path()));
}
