#pragma once

#include <QDir>
#include <QString>

// Which browsers on this machine got the add-on from Quorvel's package and
// load it by themselves: Debian's Chromium from its extensions folder, and
// Debian's Firefox from its system folder (Debian's builds take an unsigned
// add-on there). Firefox builds from Mozilla, Chrome, Edge and Brave read
// neither.
struct PackagedAddons {
    bool chromium = false;
    bool firefox = false;
};

// Looks at the files under `root` (the machine's root; a test's folder).
PackagedAddons findPackagedAddons(const QString& root = QDir::rootPath());
