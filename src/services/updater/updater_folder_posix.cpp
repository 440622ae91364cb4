#include "services/updater/updater_folder.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

bool makePrivateFolder(const QString& folder)
{
    // The temporary folder is shared by every user here, so the name may have
    // been taken first: by a folder of someone else's, or by a link they could
    // re-point at any moment.
    if (!QDir().mkpath(folder))
        return false;
    const QByteArray path = QFile::encodeName(folder);
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    return (info.st_mode & 077) == 0 || ::chmod(path.constData(), 0700) == 0;
}
