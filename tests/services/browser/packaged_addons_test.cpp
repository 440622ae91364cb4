#include "services/browser/packaged_addons.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

const char* const chromiumProgram = "usr/lib/chromium/chromium";
const char* const chromiumAddon = "usr/share/chromium/extensions/quorvel/manifest.json";
const char* const firefoxEsr = "usr/lib/firefox-esr/firefox-esr";
const char* const firefoxRapid = "usr/lib/firefox/firefox";
const char* const debiansChangelog = "usr/share/doc/firefox/changelog.Debian.gz";
const char* const firefoxAddon = "usr/share/mozilla/extensions/{ec8030f7-c20a-464f-9b0e-13a3a9e97384}/tabs@quorvel.app.xpi";

// A browser counts only when it is Debian's own and the package's file is
// where that browser reads it.
TEST(PackagedAddons, NeedTheBrowserAndTheAddOnWhereItLooks)
{
    struct Case {
        const char* what;
        std::vector<const char*> files;
        bool chromium;
        bool firefox;
    };
    const Case cases[] = {
        {"nothing installed", {}, false, false},
        {"the package without the browsers", {chromiumAddon, firefoxAddon}, false, false},
        {"the browsers without the package", {chromiumProgram, firefoxEsr}, false, false},
        {"Debian's Chromium and Firefox ESR", {chromiumProgram, chromiumAddon, firefoxEsr, firefoxAddon}, true, true},
        {"Debian's rapid-release Firefox", {firefoxRapid, debiansChangelog, firefoxAddon}, false, true},
        {"Mozilla's Firefox package in the same place", {firefoxRapid, firefoxAddon}, false, false},
    };
    for (const Case& c : cases) {
        const TempFolder root;
        for (const char* file : c.files) {
            const QString path = root.file(QLatin1String(file));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile made(path);
            ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        }
        const PackagedAddons found = findPackagedAddons(root.path());
        EXPECT_EQ(found.chromium, c.chromium) << c.what;
        EXPECT_EQ(found.firefox, c.firefox) << c.what;
    }
}

} // namespace
