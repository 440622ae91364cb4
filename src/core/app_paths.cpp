/*
 * Finds the program's companion files by walking up from the executable's folder and then from the
 * working folder. The same lookup therefore works for an installed program and for one started
 * deep inside a build tree. The other finders only choose a relative path and leave the search to
 * findProjectFile.
 */
#include "core/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
constexpr int foldersPerStart = 8;  // the start folder and up to 7 ancestors

#ifdef Q_OS_WIN
const QString detectorExeName = QStringLiteral("detector.exe");
#else
const QString detectorExeName = QStringLiteral("detector");
#endif
}  // namespace

ProjectFileSearch ProjectFileSearch::current()
{
    QString exeFolder;
    // applicationDirPath() needs an application object; before there is one, the link to the
    // running executable is resolved instead.
    if (QCoreApplication::instance()) {
        exeFolder = QCoreApplication::applicationDirPath();
    } else {
        exeFolder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        exeFolder = QFileInfo(exeFolder).absolutePath();
    }
    return {exeFolder, QDir::currentPath()};
}

QString joinPath(std::initializer_list<QString> segments)
{
    QStringList parts(segments);
    return QDir::toNativeSeparators(parts.join(QLatin1Char('/')));
}

std::optional<QString> findProjectFile(const QString& relativePath, const ProjectFileSearch& from)
{
    QStringList starts;
    for (const QString& start : {from.executableFolder, from.workingFolder}) {
        if (start.isEmpty())
            continue;
        const QString clean = QDir::cleanPath(QDir(start).absolutePath());
        // Both starts are often the same folder, which need not be searched twice.
        if (!starts.contains(clean))
            starts.append(clean);
    }
    const QString relative = QDir::fromNativeSeparators(relativePath);
    // The nearest folder wins, and the executable's ancestors all come before the working folder.
    // From /a/b/c the tries are /a/b/c, /a/b, /a and /, where the walk ends early.
    for (const QString& start : starts) {
        QDir folder(start);
        for (int i = 0; i < foldersPerStart; ++i) {
            const QFileInfo candidate(folder.filePath(relative));
            if (candidate.isFile())
                return QDir::toNativeSeparators(candidate.absoluteFilePath());
            const QString here = folder.absolutePath();
            if (!folder.cdUp() || folder.absolutePath() == here)
                break;
        }
    }
    return std::nullopt;
}

std::optional<QString> findSidecarScript(const ProjectFileSearch& from)
{
    return findProjectFile(joinPath({QStringLiteral("python_sidecar"), QStringLiteral("detector.py")}), from);
}

std::optional<QString> findSidecarExe(const ProjectFileSearch& from)
{
    // This layout is tried in every folder before the next one, so a match in a distant ancestor
    // still beats a nearby python_sidecar/dist.
    if (auto beside = findProjectFile(joinPath({QStringLiteral("detector"), detectorExeName}), from))
        return beside;
    return findProjectFile(joinPath({QStringLiteral("python_sidecar"), QStringLiteral("dist"),
                                     QStringLiteral("detector"), detectorExeName}),
                           from);
}

std::optional<QString> findExtensionFolder(const ProjectFileSearch& from)
{
    // The search accepts only files, so the manifest stands for its folder; an "extension" folder
    // without one is passed over.
    const auto manifest = findProjectFile(joinPath({QStringLiteral("extension"), QStringLiteral("manifest.json")}), from);
    if (!manifest)
        return std::nullopt;
    return QDir::toNativeSeparators(QFileInfo(*manifest).absolutePath());
}
