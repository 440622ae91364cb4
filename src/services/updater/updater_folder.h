#pragma once

#include <QString>

// Makes the download folder when missing and answers whether an installer can
// safely be kept in it: a real folder of this user's that no one else can
// write into, so a verified installer cannot be swapped before it runs.
bool makePrivateFolder(const QString& folder);
