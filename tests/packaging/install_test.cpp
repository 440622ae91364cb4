#include "core/app_paths.h"
#include "support/staged_install.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

QJsonObject manifestIn(const QString& folder)
{
    QFile file(QDir(folder).filePath(QStringLiteral("manifest.json")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << folder.toStdString();
    return QJsonDocument::fromJson(file.readAll()).object();
}

const QString chromiumAddon = QStringLiteral("usr/share/chromium/extensions/quorvel");
const QString firefoxAddon =
    QStringLiteral("usr/share/mozilla/extensions/{ec8030f7-c20a-464f-9b0e-13a3a9e97384}/tabs@quorvel.app.xpi");

// One installation into a fresh prefix, shared by the cases below.
class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        _prefix = new TempFolder;
        _log = installBuild(_prefix->path());
    }
    static void TearDownTestSuite()
    {
        delete _prefix;
        _prefix = nullptr;
    }
    static QString at(const QString& relative) { return QDir(_prefix->path()).filePath(relative); }

    static inline TempFolder* _prefix = nullptr;
    static inline QString _log;
};

} // namespace

TEST_F(Installed, TheProgramLivesWithItsAddOnAndIsOnThePath)
{
    const QFileInfo program(at(QStringLiteral("lib/quorvel/quorvel")));
    EXPECT_TRUE(program.isFile() && program.isExecutable());
    const QFileInfo link(at(QStringLiteral("bin/quorvel")));
    ASSERT_TRUE(link.isSymLink());
    EXPECT_EQ(link.canonicalFilePath(), program.canonicalFilePath());
    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("lib/quorvel/extension/manifest.json"))));
    // GNOME Shell's window watch, one variant per kind of shell, as the program copies it.
    for (const char* variant : {"43", "45"})
        for (const char* file : {"metadata.json", "extension.js"})
            EXPECT_TRUE(QFileInfo::exists(
                at(QStringLiteral("lib/quorvel/gnome-extension/%1/window-watch@quorvel.app/%2").arg(variant, file))))
                << variant << " " << file;
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("lib/quorvel/gnome-extension/CMakeFiles"))));
}

TEST_F(Installed, TheProgramFindsWhatWasInstalledBesideIt)
{
    // The search starts from the resolved executable, which is what the link points at.
    const ProjectFileSearch from{QFileInfo(at(QStringLiteral("bin/quorvel"))).canonicalPath(), QDir::rootPath()};
    const auto folder = findExtensionFolder(from);
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(QFileInfo(*folder).canonicalFilePath(),
              QFileInfo(at(QStringLiteral("lib/quorvel/extension"))).canonicalFilePath());
#ifdef QUORVEL_HAS_DETECTOR
    EXPECT_TRUE(findSidecarExe(from).has_value());
#endif
}

TEST_F(Installed, TheAddOnIsBuiltForChromiumBesideTheProgramAndZippedForFirefox)
{
    const QJsonObject chromium = manifestIn(at(QStringLiteral("lib/quorvel/extension")));
    EXPECT_EQ(chromium.value(QStringLiteral("manifest_version")).toInt(), 3);
    EXPECT_FALSE(chromium.value(QStringLiteral("key")).toString().isEmpty());
    EXPECT_FALSE(chromium.contains(QStringLiteral("browser_specific_settings")));
    EXPECT_EQ(chromium.value(QStringLiteral("background")).toObject().keys(),
              QStringList({QStringLiteral("service_worker"), QStringLiteral("type")}));
    EXPECT_GT(QFileInfo(at(QStringLiteral("lib/quorvel/firefox/tabs@quorvel.app.xpi"))).size(), 0);
}

// The browsers read their folders only under /usr: another prefix leaves
// them out and says so, rather than write into the machine's /usr.
TEST_F(Installed, AnotherPrefixSaysItLeftTheBrowsersFoldersOut)
{
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("share/chromium"))));
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("share/mozilla"))));
    EXPECT_TRUE(_log.contains(QStringLiteral("Not installed: /") + chromiumAddon + QStringLiteral(" and /") +
                              firefoxAddon))
        << _log.toStdString();
}

TEST(InstalledIntoUsr, TheBrowsersFindTheAddOnWhereTheyLook)
{
    const TempFolder root;
    const QString log = installBuild(QStringLiteral("/usr"), root.path());
    EXPECT_FALSE(log.contains(QStringLiteral("Not installed"))) << log.toStdString();
    const QDir at(root.path());
    // A folder (through a link into the program's own), never a file there.
    const QFileInfo chromium(at.filePath(chromiumAddon));
    ASSERT_TRUE(chromium.isSymLink());
    EXPECT_EQ(chromium.symLinkTarget(), QFileInfo(at.filePath(QStringLiteral("usr/lib/quorvel/extension"))).absoluteFilePath());
    EXPECT_TRUE(chromium.isDir());
    EXPECT_EQ(QDir(chromium.absolutePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("quorvel")});
    EXPECT_EQ(manifestIn(chromium.filePath()).value(QStringLiteral("manifest_version")).toInt(), 3);
    const QFileInfo firefox(at.filePath(firefoxAddon));
    EXPECT_TRUE(firefox.isFile() && !firefox.isSymLink());
    EXPECT_GT(firefox.size(), 0);
}

TEST_F(Installed, TheMenuEntryAndItsIconsAreThere)
{
    const QString entry = at(QStringLiteral("share/applications/app.quorvel.Quorvel.desktop"));
    ASSERT_TRUE(QFileInfo::exists(entry));
    for (const int side : {16, 32, 48, 128, 256}) {
        const QImage icon(at(QStringLiteral("share/icons/hicolor/%1x%1/apps/quorvel.png").arg(side)));
        ASSERT_FALSE(icon.isNull()) << side;
        EXPECT_EQ(icon.size(), QSize(side, side));
        EXPECT_TRUE(icon.hasAlphaChannel());
    }
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(validator, {entry});
    ASSERT_TRUE(validate.waitForFinished(30000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
}
