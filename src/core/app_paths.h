#pragma once

#include <QString>

#include <optional>

// Files shipped beside the program (the webcam detector, the browser add-on)
// are found by climbing from the program's folder, then from the working folder.
struct ProjectFileSearch {
    QString executableFolder;  // the folder of the resolved executable
    QString workingFolder;     // the current working folder
    static ProjectFileSearch current();
};

// The full path of the first existing file (not directory) at relativePath,
// searching each start folder and up to 7 of its ancestors.
std::optional<QString> findProjectFile(const QString& relativePath,
                                       const ProjectFileSearch& from = ProjectFileSearch::current());

std::optional<QString> findSidecarScript(const ProjectFileSearch& from = ProjectFileSearch::current());
std::optional<QString> findSidecarExe(const ProjectFileSearch& from = ProjectFileSearch::current());
std::optional<QString> findExtensionFolder(const ProjectFileSearch& from = ProjectFileSearch::current());

// Joins path segments with the platform's separator.
QString joinPath(std::initializer_list<QString> segments);
