#include "services/browser/packaged_addons.h"

#include "services/browser/addon_identity.h"

#include <QFileInfo>

namespace {

bool isFile(const QDir& root, const QString& path)
{
    return QFileInfo(root.filePath(path)).isFile();
}

// Debian's Firefox ESR, or Debian's own build of the rapid release (which
// carries Debian's changelog; Mozilla's package of the same path does not).
bool debiansFirefox(const QDir& root)
{
    return isFile(root, QStringLiteral("usr/lib/firefox-esr/firefox-esr")) ||
           (isFile(root, QStringLiteral("usr/lib/firefox/firefox")) &&
            isFile(root, QStringLiteral("usr/share/doc/firefox/changelog.Debian.gz")));
}

} // namespace

PackagedAddons findPackagedAddons(const QString& root)
{
    const QDir at(root);
    PackagedAddons found;
    found.chromium = isFile(at, QStringLiteral("usr/lib/chromium/chromium")) &&
                     isFile(at, QStringLiteral("usr/share/chromium/extensions/quorvel/manifest.json"));
    found.firefox = debiansFirefox(at) &&
                    isFile(at, QStringLiteral("usr/share/mozilla/extensions/{ec8030f7-c20a-464f-9b0e-13a3a9e97384}/") +
                                   AddonIdentity::geckoId + QStringLiteral(".xpi"));
    return found;
}
