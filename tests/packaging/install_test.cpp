#include "core/app_paths.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// One installation into a fresh prefix, shared by the cases below.
class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        _prefix = new TempFolder;
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral("cmake"), {QStringLiteral("--install"), QStringLiteral(QUORVEL_BINARY_DIR),
                                                QStringLiteral("--prefix"), _prefix->path()});
        ASSERT_TRUE(install.waitForFinished(120000));
        _log = QString::fromUtf8(install.readAll());
        ASSERT_EQ(install.exitCode(), 0) << _log.toStdString();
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
