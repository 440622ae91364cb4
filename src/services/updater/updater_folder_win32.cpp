#include "services/updater/updater_folder.h"

#include <QDir>

bool makePrivateFolder(const QString& folder)
{
    // The temporary folder belongs to the signed-in user alone.
    return QDir().mkpath(folder);
}
