#include "core/app_paths.h"

#include "support/temp_folder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Makes a chain of nested folders a/b/c/… under root and returns the deepest.
QString nestedFolder(const QString& root, int depth)
{
    QString path = root;
    for (int i = 0; i < depth; ++i)
        path += QStringLiteral("/d") + QString::number(i);
    QDir().mkpath(path);
    return path;
}

void touch(const QString& path)
{
    // The parent folders must exist first, since QFile creates none. A failed ASSERT leaves this
    // helper, not the test that called it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

}  // namespace

TEST(FindProjectFile, ClimbsSevenAncestorsButNotEight)
{
    TempFolder tmp;
    // The deepest folder is d0/d1/…/d7 under the temporary one. Seven steps up end in d0, eight in
    // the temporary folder itself.
    const QString deep = nestedFolder(tmp.path(), 8);
    QDir up(deep);
    for (int i = 0; i < 7; ++i)
        up.cdUp();
    touch(up.filePath(QStringLiteral("extension/manifest.json")));
    const ProjectFileSearch search{deep, deep};
    EXPECT_EQ(findExtensionFolder(search), QDir::toNativeSeparators(up.filePath(QStringLiteral("extension"))));

    QDir eight(deep);
    for (int i = 0; i < 8; ++i)
        eight.cdUp();
    touch(eight.filePath(QStringLiteral("python_sidecar/detector.py")));
    EXPECT_FALSE(findSidecarScript(search));
    // A working folder closer to it finds it.
    EXPECT_TRUE(findSidecarScript({deep, up.absolutePath()}));
}

TEST(FindProjectFile, ExecutableBesideWinsOverNestedDistAndDirectoriesDoNotCount)
{
    TempFolder tmp;
    // The detector program is named as its system names programs.
#ifdef Q_OS_WIN
    const QString detectorFile = QStringLiteral("detector.exe");
#else
    const QString detectorFile = QStringLiteral("detector");
#endif
    touch(tmp.file(QStringLiteral("python_sidecar/dist/detector/") + detectorFile));
    const ProjectFileSearch search{tmp.path(), tmp.path()};
    EXPECT_EQ(findSidecarExe(search), QDir::toNativeSeparators(tmp.file(QStringLiteral("python_sidecar/dist/detector/") + detectorFile)));

    touch(tmp.file(QStringLiteral("detector/") + detectorFile));
    EXPECT_EQ(findSidecarExe(search), QDir::toNativeSeparators(tmp.file(QStringLiteral("detector/") + detectorFile)));

    QDir().mkpath(tmp.file(QStringLiteral("python_sidecar/detector.py")));
    EXPECT_FALSE(findSidecarScript(search));
}

TEST(FindProjectFile, NothingFoundIsNothing)
{
    TempFolder tmp;
    EXPECT_FALSE(findProjectFile(QStringLiteral("no/such/file"), {tmp.path(), tmp.path()}));
}
